#pragma once

// Users and rooms as the client knows them. The client creates and updates them while it pumps events;
// owners read them (and may keep the shared pointers) but cannot change them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gameserver/Params.h"

namespace gs {

namespace detail {
class ClientCore;
}

class User {
  public:
    int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // True for the user this client is logged in as.
    bool IsItMe() const { return isItMe_; }
    // User variables: name to value (bool, int, double or utf_string).
    const Params& Variables() const { return variables_; }
    // Whether the user is in the room with that id as a player, or as a spectator.
    bool IsPlayerInRoom(int32_t roomId) const;
    bool IsSpectatorInRoom(int32_t roomId) const;

  private:
    friend class detail::ClientCore;

    int32_t id_ = 0;
    std::string name_;
    bool isItMe_ = false;
    Params variables_;
    std::vector<std::pair<int32_t, bool>> roles_;  // room id, player (false: spectator)
};

using UserPtr = std::shared_ptr<User>;

class Room {
  public:
    int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    const std::string& GroupId() const { return groupId_; }
    bool IsGame() const { return isGame_; }
    int32_t MaxUsers() const { return maxUsers_; }
    // Counts as the server last reported them.
    int32_t UserCount() const { return userCount_; }
    int32_t SpectatorCount() const { return spectatorCount_; }
    // Room variables: name to value.
    const Params& Variables() const { return variables_; }
    // True while this client is in the room.
    bool IsJoined() const { return isJoined_; }
    // Users in the room, known only for joined rooms, in the order they became known.
    const std::vector<UserPtr>& UserList() const { return users_; }
    std::vector<UserPtr> PlayerList() const;
    std::vector<UserPtr> SpectatorList() const;
    // Null when no such user is in the room.
    UserPtr GetUserById(int32_t id) const;
    UserPtr GetUserByName(std::string_view name) const;

  private:
    friend class detail::ClientCore;

    int32_t id_ = 0;
    std::string name_;
    std::string groupId_;
    bool isGame_ = false;
    int32_t maxUsers_ = 0;
    int32_t userCount_ = 0;
    int32_t spectatorCount_ = 0;
    Params variables_;
    bool isJoined_ = false;
    std::vector<UserPtr> users_;
};

using RoomPtr = std::shared_ptr<Room>;

// One-line descriptions for logs, e.g. "[Room: r3, Id: 3, Group: default]" and "[User: ann, Id: 5]".
std::string Describe(const Room& room);
std::string Describe(const User& user);

}  // namespace gs
