#pragma once

// Events the client raises from Pump() on the owner's thread. Each carries everything its frame said,
// resolved to the client's room and user objects, and can describe itself for logs.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"
#include "platform/gameserver/Signal.h"

namespace gs {

// Dump(): "\nType: <type>\nParams: " followed by "\n<name> <value text>" for each field. Parameter
// objects inside are dumped with the default redaction.

struct ConnectionEvent {
    bool success = false;
    std::string errorMessage;  // empty on success
    std::string Dump() const;
};

struct ConnectionLostEvent {
    // "manual" (Disconnect was called), "unknown" (the socket ended without a disconnect frame), "protocol"
    // (a malformed frame) or the reason of the server's disconnect frame.
    std::string reason;
    std::string detail;  // what went wrong, for logs: the socket error or the decoder's reason
    std::string Dump() const;
};

struct LoginEvent {
    std::string zone;
    UserPtr user;  // the client's own user
    Params data;   // the server's extra data
    std::string Dump() const;
};

struct LoginErrorEvent {
    std::string errorMessage;
    int32_t errorCode = 0;
    std::string Dump() const;
};

struct LogoutEvent {
    std::string zone;
    std::string Dump() const;
};

struct RoomJoinEvent {
    RoomPtr room;
    std::string Dump() const;
};

struct RoomJoinErrorEvent {
    std::string errorMessage;  // "Room <name> already joined" for a room already joined
    int32_t errorCode = 0;
    std::string userName;  // the user the error concerns, when the server names one
    std::string Dump() const;
};

struct UserEnterRoomEvent {
    UserPtr user;
    RoomPtr room;
    std::string Dump() const;
};

struct UserExitRoomEvent {
    UserPtr user;  // when it is the client's own user, the client has left the room
    RoomPtr room;
    std::string Dump() const;
};

struct UserVariablesUpdateEvent {
    UserPtr user;
    std::vector<std::string> changedVars;  // names of the changed or deleted variables
    std::string Dump() const;
};

struct RoomVariablesUpdateEvent {
    RoomPtr room;
    std::vector<std::string> changedVars;
    std::string Dump() const;
};

struct RoomAddEvent {
    RoomPtr room;
    std::string Dump() const;
};

struct RoomRemoveEvent {
    RoomPtr room;  // no longer in the client's room list
    std::string Dump() const;
};

struct UserCountChangeEvent {
    RoomPtr room;
    int32_t userCount = 0;
    int32_t spectatorCount = 0;
    std::string Dump() const;
};

struct PublicMessageEvent {
    UserPtr sender;
    RoomPtr room;
    std::string message;
    Params data;
    std::string Dump() const;
};

struct ExtensionResponseEvent {
    std::string cmd;
    Params params;
    int32_t roomId = -1;  // -1: from the zone's extension
    RoomPtr room;         // the room of roomId when the client knows it, else null
    std::string Dump() const;
};

struct RoomGroupSubscribeEvent {
    std::string groupId;
    std::vector<RoomPtr> newRooms;  // every room of the group now known
    std::string Dump() const;
};

struct RoomGroupUnsubscribeEvent {
    std::string groupId;
    std::string Dump() const;
};

// The server answers a failed subscribe and a failed unsubscribe alike.
struct RoomGroupErrorEvent {
    std::string groupId;
    std::string errorMessage;
    std::string Dump() const;
};

struct PingPongEvent {
    int32_t lagValue = 0;   // mean round trip of the samples in the window, in whole milliseconds
    int32_t roundTrip = 0;  // the latest sample, in milliseconds
    std::string Dump() const;
};

// Which role switch a request asked for.
enum class RoleRequest { SpectatorToPlayer, PlayerToSpectator, Unknown };

struct RoleChangeEvent {
    RoomPtr room;
    UserPtr user;
    bool isPlayer = false;  // true: spectator to player; false: player to spectator
    std::string Dump() const;
};

struct RoleChangeErrorEvent {
    int32_t roomId = 0;
    RoomPtr room;  // null when the client does not know the room
    std::string errorMessage;
    RoleRequest request = RoleRequest::Unknown;  // the last switch this client asked for in that room
    std::string Dump() const;
};

// The server refused a request (op 123): a request before login, a room not joined, a rate limit.
struct ServerErrorEvent {
    int32_t op = 0;
    std::string errorMessage;
    std::string Dump() const;
};

struct ClientEvents {
    Signal<ConnectionEvent> connection;
    Signal<ConnectionLostEvent> connectionLost;
    Signal<LoginEvent> login;
    Signal<LoginErrorEvent> loginError;
    Signal<LogoutEvent> logout;
    Signal<RoomJoinEvent> roomJoin;
    Signal<RoomJoinErrorEvent> roomJoinError;
    Signal<UserEnterRoomEvent> userEnterRoom;
    Signal<UserExitRoomEvent> userExitRoom;
    Signal<UserVariablesUpdateEvent> userVariablesUpdate;
    Signal<RoomVariablesUpdateEvent> roomVariablesUpdate;
    Signal<RoomAddEvent> roomAdd;
    Signal<RoomRemoveEvent> roomRemove;
    Signal<UserCountChangeEvent> userCountChange;
    Signal<PublicMessageEvent> publicMessage;
    Signal<ExtensionResponseEvent> extensionResponse;
    Signal<RoomGroupSubscribeEvent> roomGroupSubscribe;
    Signal<RoomGroupUnsubscribeEvent> roomGroupUnsubscribe;
    Signal<RoomGroupErrorEvent> roomGroupError;
    Signal<PingPongEvent> pingPong;
    Signal<RoleChangeEvent> roleChange;
    Signal<RoleChangeErrorEvent> roleChangeError;
    Signal<ServerErrorEvent> serverError;

    // Removes every handler of every event.
    void RemoveAll();
};

}  // namespace gs
