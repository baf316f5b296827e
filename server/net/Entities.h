#pragma once

// Users and rooms of a zone as the network core keeps them. Both live on the network thread and are owned
// by their Zone; extensions receive references that are valid for the duration of the call and should keep
// ids or names, not references, beyond it.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gameserver/Params.h"
#include "server/net/Limits.h"

namespace server::net {

using Clock = std::chrono::steady_clock;

class Session;
class Room;
class RoomExtension;
class RoomContextImpl;
class Zone;

class User {
  public:
    int32_t Id() const { return id_; }
    const std::string& Name() const { return name_; }
    // True for an anonymous session (a device id), which may call only the sign-in commands.
    bool IsGuest() const { return guest_; }
    // The account behind the login, 0 for a guest.
    int64_t AccountId() const { return accountId_; }
    const gs::Params& Variables() const { return vars_; }
    const std::vector<int32_t>& JoinedRoomIds() const { return joined_; }
    bool HasJoined(int32_t roomId) const;
    Zone& GetZone() const { return *zone_; }
    // False once the user logged out, disconnected or was taken over; a coroutine that suspended while
    // holding the user checks this before acting for it.
    bool IsOnline() const { return online_; }

  private:
    friend class Zone;
    friend class Server;
    int32_t id_ = 0;
    std::string name_;
    bool guest_ = true;
    int64_t accountId_ = 0;
    gs::Params vars_;
    std::vector<int32_t> joined_;
    std::vector<std::string> groups_;  // subscribed room groups
    Session* session_ = nullptr;
    Zone* zone_ = nullptr;
    bool online_ = true;
    PublishBudget published_;  // variables and public messages this user sent to others
    PublishBudget messages_;   // public messages this user sent, counted one each
};

// A user inside one room: the user and whether it plays (false: spectates).
struct Member {
    User* user = nullptr;
    bool player = true;
};

// How a room is made: by the settings, or by an extension (quick tables).
struct RoomSpec {
    std::string name;
    std::string group = "default";
    bool isGame = true;
    int maxUsers = 4;  // players
    int maxSpectators = 0;
    std::string password;  // empty: none
    gs::Params variables;  // initial room variables
    // Removed once empty and without held seats (rooms made at run time); settings' rooms stay.
    bool removeWhenEmpty = true;
    // Handed to the group's extension factory: what the room is for (e.g. a table's fee and mode).
    gs::Params config;
};

class Room {
  public:
    Room();
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    int32_t Id() const { return id_; }
    const std::string& Name() const { return spec_.name; }
    const std::string& Group() const { return spec_.group; }
    bool IsGame() const { return spec_.isGame; }
    int MaxUsers() const { return spec_.maxUsers; }
    int MaxSpectators() const { return spec_.maxSpectators; }
    const gs::Params& Variables() const { return vars_; }
    const gs::Params& Config() const { return spec_.config; }
    const std::vector<Member>& Members() const { return members_; }
    int PlayerCount() const;
    int SpectatorCount() const;
    // Seats held for users who were placed here and have not joined yet (unexpired holds only).
    int HeldSeats(Clock::time_point now) const;
    bool HoldsSeatFor(const std::string& userName, Clock::time_point now) const;
    // Open rooms take new players from matchmaking; an extension closes its room when its game starts.
    bool IsOpen() const { return open_; }
    const Member* FindMember(int32_t userId) const;
    RoomExtension* Extension() const { return extension_.get(); }

    // The room as room objects travel on the wire.
    gs::Params ToWire() const;

  private:
    friend class Zone;
    int32_t id_ = 0;
    RoomSpec spec_;
    gs::Params vars_;
    std::vector<Member> members_;
    std::unordered_map<std::string, Clock::time_point> holds_;  // user name → hold expiry
    bool open_ = true;
    bool countDirty_ = false;
    // The context outlives the extension that uses it: members are destroyed in reverse order.
    std::unique_ptr<RoomContextImpl> context_;
    std::unique_ptr<RoomExtension> extension_;
};

// A user as user objects travel on the wire, with its role in the given room.
gs::Params UserToWire(const User& user, bool player);

}  // namespace server::net
