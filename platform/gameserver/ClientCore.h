#pragma once

// The owner-side state of the client and the handlers of the server's messages. Runs on the owner's
// thread only, inside Client::Pump(). Internal to the library.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gameserver/Codec.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Events.h"

namespace gs::detail {

class ClientCore {
  public:
    ClientCore(ClientEvents& events, std::function<void(std::string_view)> log);

    // Applies one server message after the handshake and raises its event. The event is the last thing
    // each handler does, so that a handler of the owner may destroy the client.
    void Handle(Frame& frame);
    // Forgets the zone, users, rooms and groups (logout, end of the connection).
    void Reset();
    void NoteRoleRequest(int32_t roomId, RoleRequest request);

    const std::string& Zone() const { return zone_; }
    const UserPtr& MySelf() const { return mySelf_; }
    const std::vector<UserPtr>& Users() const { return users_; }
    const std::vector<RoomPtr>& Rooms() const { return rooms_; }
    const std::vector<RoomPtr>& Joined() const { return joined_; }
    const std::vector<std::string>& Groups() const { return groups_; }
    UserPtr FindUser(int32_t id) const;
    UserPtr FindUser(std::string_view name) const;
    RoomPtr FindRoom(int32_t id) const;
    RoomPtr FindRoom(std::string_view name) const;

  private:
    void OnLoginOk(Frame& frame);
    void OnLoginError(Frame& frame);
    void OnLogoutOk(Frame& frame);
    void OnRoomJoin(Frame& frame);
    void OnRoomJoinError(Frame& frame);
    void OnUserEnterRoom(Frame& frame);
    void OnUserExitRoom(Frame& frame);
    void OnUserVarsUpdate(Frame& frame);
    void OnRoomVarsUpdate(Frame& frame);
    void OnPublicMessage(Frame& frame);
    void OnExtensionResponse(Frame& frame);
    void OnGroupSubscribed(Frame& frame);
    void OnGroupUnsubscribed(Frame& frame);
    void OnGroupError(Frame& frame);
    void OnRoomAdded(Frame& frame);
    void OnRoomRemoved(Frame& frame);
    void OnUserCountChange(Frame& frame);
    void OnRoleChange(Frame& frame);
    void OnRoleChangeError(Frame& frame);
    void OnError(Frame& frame);

    // Adds or updates a room from its wire object; null (and a log line) when the object is malformed.
    RoomPtr UpsertRoom(const Params& object);
    // Adds or updates a user of a joined room from its wire object; null when malformed.
    UserPtr UpsertUser(const Params& object, Room& room);
    void LeaveLocally(Room& room);
    void ForgetRoom(const RoomPtr& room);
    // Drops users that share no joined room with the client any more (never the client's own user).
    void PruneUsers();
    static void SetRole(User& user, int32_t roomId, bool isPlayer);
    static void ClearRole(User& user, int32_t roomId);
    static std::vector<std::string> ApplyVariables(Params& target, const Params& changes);
    void Ignore(uint32_t op, std::string_view why);

    ClientEvents& events_;
    std::function<void(std::string_view)> log_;
    std::string zone_;
    UserPtr mySelf_;
    std::vector<UserPtr> users_;
    std::vector<RoomPtr> rooms_;
    std::vector<RoomPtr> joined_;
    std::vector<std::string> groups_;
    std::vector<std::pair<int32_t, RoleRequest>> roleRequests_;
};

}  // namespace gs::detail
