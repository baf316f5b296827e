#pragma once

// How a game-room extension plugs into the network core.
//
// A zone keeps one extension factory per room group (Zone::RegisterRoomExtension). Whenever a room of that
// group is created (for example by the quick-table matchmaking), the factory is called once with the room's
// RoomContext and returns the extension that owns the room's behaviour until the room is removed. Everything
// runs on the network thread, so an extension needs no locks; it must not block (store work goes through
// Context().Executor() as a coroutine, see Spawn()).
//
// What it receives (each call after the core has done its own part and sent its own frames):
//   OnUserJoin         a user joined the room (room_join and user_enter_room are already out)
//   OnUserLeave        a user left: left on request, logged out, disconnected or was taken over by a second
//                      login (user_exit_room is already out); the user is no longer a member
//   OnRequest          an extension request (op 8) with this room's id from a member of the room
//   OnUserVarsChanged  a member's user variables changed, by the member or by the server; `names` lists the
//                      changed keys (user_vars_update is already out to everyone sharing a room with them)
//   OnTick             every room tick (settings: server.room_tick_milliseconds), with the steady clock's time;
//                      the rooms take turns over the tick (by room id), so their timers do not all fire at once
//   OnRoomRemoved      the room is going away; the context must not be used after this returns
//
// How it acts: through its RoomContext. Send and SendToRoom deliver extension_response frames whose "r" is
// the room's id; SetUserVariables changes a member's variables as if the member had set them (broadcast to
// everyone sharing a room with the member, and OnUserVarsChanged is not called back for the server's own
// change); SetRoomVariables updates the room's variables (room_vars_update to members and subscribers of
// the group); SetOpen(false) stops matchmaking from placing players here; RemoveUser takes a user out of
// the room; Remove() deletes the room (members get user_exit_room, subscribers room_removed).

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gameserver/Params.h"
#include "server/net/Entities.h"

namespace server::net {

class RoomContext {
  public:
    virtual ~RoomContext() = default;

    virtual Room& GetRoom() = 0;
    virtual Zone& GetZone() = 0;
    virtual Clock::time_point Now() const = 0;
    virtual asio::any_io_executor Executor() = 0;
    // Runs a coroutine on the network thread (e.g. one that awaits the store); exceptions are logged.
    virtual void Spawn(asio::awaitable<void> routine) = 0;

    // Finds a member of this room; null when the id is not a member.
    virtual User* FindMember(int32_t userId) = 0;
    virtual User* FindMemberByName(const std::string& name) = 0;

    // extension_response {"c": cmd, "r": room id, "p": params} to one member, to all members, or to all
    // members but one.
    virtual void Send(const User& to, const std::string& cmd, const gs::Params& params) = 0;
    virtual void SendToRoom(const std::string& cmd, const gs::Params& params) = 0;
    virtual void SendToRoomExcept(const User& except, const std::string& cmd, const gs::Params& params) = 0;

    // Null values delete variables. Only bool, int, double and utf_string values are allowed; others are
    // dropped with a log line.
    virtual void SetUserVariables(User& user, const gs::Params& vars) = 0;
    virtual void SetRoomVariables(const gs::Params& vars) = 0;

    virtual void SetOpen(bool open) = 0;
    // Releases a seat held for a user who has not joined (e.g. when the game starts without them).
    virtual void ReleaseSeat(const std::string& userName) = 0;
    virtual void RemoveUser(User& user) = 0;
    // Deletes the room after the current call returns.
    virtual void Remove() = 0;
};

class RoomExtension {
  public:
    virtual ~RoomExtension() = default;
    virtual void OnUserJoin(User& /*user*/) {}
    virtual void OnUserLeave(User& /*user*/) {}
    virtual void OnRequest(User& /*user*/, const std::string& /*cmd*/, const gs::Params& /*params*/) {}
    virtual void OnUserVarsChanged(User& /*user*/, const std::vector<std::string>& /*names*/) {}
    virtual void OnTick(Clock::time_point /*now*/) {}
    virtual void OnRoomRemoved() {}
};

// Makes the extension of a new room. The context outlives the extension.
using RoomExtensionFactory = std::function<std::unique_ptr<RoomExtension>(RoomContext& context)>;

}  // namespace server::net
