#pragma once

// A zone: its logged-in users, its rooms and room groups, and the broadcasts that keep every client's view
// of them current (wire ops 4 to 12 and the events they cause). Lives on the network thread.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"
#include "server/net/Entities.h"
#include "server/net/RoomExtension.h"
#include "server/net/Session.h"
#include "server/net/ZoneExtension.h"

namespace server::net {

class Server;

class Zone {
  public:
    Zone(Server& server, std::string name, std::vector<std::string> groups);
    ~Zone();
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;

    const std::string& Name() const { return name_; }
    Server& GetServer() { return server_; }
    ZoneExtension* Extension() const { return extension_.get(); }
    void SetExtension(std::unique_ptr<ZoneExtension> extension) { extension_ = std::move(extension); }
    // Rooms of the group created from now on get an extension from the factory.
    void RegisterRoomExtension(const std::string& group, RoomExtensionFactory factory);
    bool HasGroup(const std::string& group) const;

    // ---- Users ----
    std::shared_ptr<User> AddUser(Session& session, const LoginDecision& decision);
    // Takes the user out of its rooms and groups and out of the zone (logout, disconnect, takeover).
    void RemoveUser(User& user);
    User* FindUser(int32_t id) const;
    // The owning pointer of a user of this zone (for coroutines that outlive a call).
    std::shared_ptr<User> SharedUser(const User& user) const;
    User* FindUserByName(const std::string& name) const;
    size_t UserCount() const { return users_.size(); }
    Session* SessionOf(const User& user) const { return user.session_; }

    // extension_response {"c", "r", "p"} to one user.
    void SendExtensionResponse(const User& user, const std::string& cmd, const gs::Params& params,
                               int32_t roomId = gs::kZoneRoomId);
    void SendTo(const User& user, const SharedBytes& bytes);

    // ---- Rooms ----
    // Creates the room (names are unique in the zone: null when taken) and tells the group's subscribers.
    Room* CreateRoom(RoomSpec spec);
    // Members get user_exit_room, subscribers room_removed. Deferred when called from inside the room's
    // extension.
    void RemoveRoom(int32_t roomId);
    // Always deferred to a later turn of the network thread (safe from an extension's own coroutine).
    void RemoveRoomLater(int32_t roomId);
    Room* FindRoom(int32_t id) const;
    Room* FindRoomByName(const std::string& name) const;
    std::vector<Room*> RoomsOfGroup(const std::string& group) const;
    // Keeps a player seat for the user for `hold`; joining as a player uses it up.
    void HoldSeat(Room& room, const std::string& userName, Clock::duration hold);
    void ReleaseSeat(Room& room, const std::string& userName);
    void SetRoomOpen(Room& room, bool open) { room.open_ = open; }

    // ---- Figures of other nodes (a cluster) ----
    // Shows the group's subscribers one listed-only room with these variables and `players`, standing for
    // the players at such tables on the other nodes of a cluster: added, counted and removed (players 0)
    // as a room is, so that a lobby's sums over the group's rooms count every node; it is never joined
    // here (no room has its name). `key` names the figure from one call to the next.
    void ShowFigure(const std::string& key, const std::string& group, const gs::Params& variables, int players);

    // ---- Client requests (the server has checked login and privileges) ----
    void Join(User& user, const gs::Params& params);
    void Leave(User& user, int32_t roomId);
    void SetUserVariablesFromClient(User& user, const gs::Params& params);
    void PublicMessage(User& user, const gs::Params& params);
    void RoomRequest(User& user, int32_t roomId, const std::string& cmd, const gs::Params& params);
    void Subscribe(User& user, const std::string& group);
    void Unsubscribe(User& user, const std::string& group);
    void ChangeRole(User& user, int32_t roomId, bool toPlayer);

    // ---- Changes made by the server ----
    // Applies and broadcasts; `notify` says whether room extensions hear of it (false for their own changes).
    void SetUserVariables(User& user, const gs::Params& vars, bool notify);
    void SetRoomVariables(Room& room, const gs::Params& vars);
    void RemoveFromRoom(User& user, Room& room);

    // The room tick is cut into this many phases; each room is ticked in the phase of its id, so that the
    // rooms' timers (and the frames they send) spread over the tick instead of firing all at once.
    static constexpr int kTickPhases = 25;
    // One phase of the room tick: extension ticks, expired seat holds and removal of empty rooms for the
    // rooms of that phase, then the batched count changes of all rooms.
    void Tick(Clock::time_point now, int phase);
    // Sends the batched user_count_change frames now.
    void FlushCounts();

  private:
    friend class RoomContextImpl;
    struct Group {
        std::vector<User*> subscribers;
        RoomExtensionFactory factory;
    };

    void JoinRoom(User& user, Room& room, bool asPlayer);
    void DoRemoveRoom(int32_t roomId);
    void MarkCountChanged(Room& room);
    void SendToRoom(const Room& room, const SharedBytes& bytes, const User* except = nullptr);
    void SendToGroup(const std::string& group, const SharedBytes& bytes, const Room* alsoMembersOf);
    void RemoveIfAbandoned(Room& room, Clock::time_point now);
    bool IsInsideExtension(const Room& room) const;
    struct Figure {
        int32_t id = 0;
        std::string group;
        gs::Params variables;
        int players = 0;
    };
    static gs::Params FigureToWire(const Figure& figure);

    Server& server_;
    std::string name_;
    std::unique_ptr<ZoneExtension> extension_;
    std::unordered_map<int32_t, std::shared_ptr<User>> users_;
    std::unordered_map<std::string, User*> usersByName_;
    std::unordered_map<int32_t, std::unique_ptr<Room>> rooms_;
    std::unordered_map<std::string, Room*> roomsByName_;
    std::unordered_map<std::string, Group> groups_;
    std::vector<int32_t> phaseRooms_[kTickPhases];  // room ids by tick phase (id % kTickPhases)
    std::vector<int32_t> dirtyCounts_;
    std::vector<User*> recipients_;  // SetUserVariables' readers (sending never calls back into the zone)
    std::vector<int32_t> pendingRemovals_;
    const Room* insideExtension_ = nullptr;  // the room whose extension is being called, if any
    bool flushScheduled_ = false;
    std::unordered_map<std::string, Figure> figures_;  // key -> figure shown for the other nodes
};

}  // namespace server::net
