#pragma once

// Op numbers of the frames, both directions.

#include <cstdint>

namespace gs {

enum class ClientOp : uint32_t {
    Handshake = 1,
    Login = 2,
    Logout = 3,
    JoinRoom = 4,
    LeaveRoom = 5,
    SetUserVars = 6,
    PublicMessage = 7,
    Extension = 8,
    SubscribeGroup = 9,
    UnsubscribeGroup = 10,
    SpectatorToPlayer = 11,
    PlayerToSpectator = 12,
    Ping = 13,
};

enum class ServerOp : uint32_t {
    HandshakeOk = 101,
    LoginOk = 102,
    LoginError = 103,
    LogoutOk = 104,
    RoomJoin = 105,
    RoomJoinError = 106,
    UserEnterRoom = 107,
    UserExitRoom = 108,
    UserVarsUpdate = 109,
    RoomVarsUpdate = 110,
    PublicMessage = 111,
    ExtensionResponse = 112,
    GroupSubscribed = 113,
    GroupUnsubscribed = 114,
    GroupError = 115,
    RoomAdded = 116,
    RoomRemoved = 117,
    UserCountChange = 118,
    Pong = 119,
    RoleChange = 120,
    RoleChangeError = 121,
    Disconnect = 122,
    Error = 123,
};

constexpr uint32_t ToWire(ClientOp op) { return static_cast<uint32_t>(op); }
constexpr uint32_t ToWire(ServerOp op) { return static_cast<uint32_t>(op); }

// login_error "ec" codes, so that a client can react to why a login was refused without reading its text.
namespace login_error {
inline constexpr int32_t kBadRequest = 1;       // a malformed login or an unknown zone
inline constexpr int32_t kRefused = 2;          // the zone's extension refused it (e.g. a blocked account)
inline constexpr int32_t kAlreadyLoggedIn = 3;  // this connection is logged in already
inline constexpr int32_t kServerError = 4;      // the server could not decide now; a later try may pass
inline constexpr int32_t kBadName = 5;          // the user name is not acceptable
inline constexpr int32_t kTokenRefused = 6;     // the session token is unknown, expired or revoked
}  // namespace login_error

// The protocol version this library speaks in its handshake.
inline constexpr const char* kProtocolVersion = "1";
// Room id that addresses the zone instead of a room in extension requests and answers.
inline constexpr int32_t kZoneRoomId = -1;

}  // namespace gs
