#pragma once

// The game-server client: one connection to a game server (wire protocol version 1), its zone login,
// rooms, room groups, users and variables, messages, extension requests and the lag monitor.
//
// Threads: a network thread of the client's own connects, reads and writes; it only queues what
// arrives. Everything else happens on the owner's thread: requests are encoded there and handed to the
// network thread without blocking, and Pump() (once per frame) applies the queued server messages to the
// client's state and raises the events. State read through the accessors changes only inside Pump().
// All member functions are for the owner's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Events.h"
#include "platform/gameserver/Expected.h"
#include "platform/gameserver/Ops.h"
#include "platform/gameserver/Params.h"

namespace gs {

struct ClientSettings {
    // Sent in the handshake as "cl": the client's name and version.
    std::string clientName = "gs-client 1.0";
    // Longest wait from Connect() to handshake_ok before the connection fails.
    std::chrono::milliseconds handshakeTimeout{10000};
    // Millisecond clock stamped on pings ("t") and read when their pongs arrive; called on the network
    // thread. Empty: the steady clock.
    std::function<int64_t()> clock;
    // Diagnostics of the client (server messages it ignored as malformed); called on the owner's thread.
    std::function<void(std::string_view)> log;
};

enum class JoinAs { Player, Spectator };

enum class SendStatus {
    Sent,              // handed to the network thread
    NotConnected,      // nothing sent: no connection (or it is still connecting)
    InvalidArguments,  // nothing sent: the request does not encode (bad key or text, too large, bad type)
};

class Client {
  public:
    explicit Client(ClientSettings settings = {});
    // Closes the connection without raising events and stops the network thread.
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Handlers run inside Pump(), on the owner's thread.
    ClientEvents events;

    // ---- Connection ----

    // Opens a TCP connection and performs the handshake. The result arrives as events.connection: success
    // once handshake_ok is in; failure with a message on a TCP error, a refused handshake or no answer
    // within the handshake time-out. Refused (nothing happens) unless disconnected.
    Expected<void, std::string> Connect(const std::string& host, uint16_t port);
    // Closes the connection: events.connectionLost with reason "manual" follows (or, while still
    // connecting, events.connection with failure "Connection cancelled"). Does nothing when disconnected.
    void Disconnect();
    // True from the successful connection event until the connection-lost event.
    bool IsConnected() const;
    // True between Connect() and its connection event.
    bool IsConnecting() const;
    // What handshake_ok said: the server's name and version, and the largest frame body it accepts.
    const std::string& ServerName() const;
    uint32_t ServerMaxFrameLength() const;

    // Dispatches everything queued by the network thread: updates the state and raises the events, in the
    // order the server sent them. Returns the number of server messages handled.
    size_t Pump();
    // Blocks until the network thread has queued something for Pump() or the time-out passes; returns
    // whether something is queued. For owners without a frame loop (tools, tests).
    bool WaitForEvents(std::chrono::milliseconds timeout);

    // ---- Requests: each returns at once; the answer comes as events. ----

    // events.login or events.loginError. `extra` travels as "p".
    SendStatus Login(const std::string& zone, const std::string& userName, const std::string& password,
                     const Params& extra = {});
    // events.logout.
    SendStatus Logout();
    // events.roomJoin or events.roomJoinError. roomIdToLeave: a joined room to leave at the same time, or -1.
    SendStatus JoinRoom(const std::string& name, const std::string& password = {}, int32_t roomIdToLeave = -1,
                        JoinAs as = JoinAs::Player);
    // events.userExitRoom for the client's own user.
    SendStatus LeaveRoom(int32_t roomId);
    // Sets variables of the client's own user: bool, int, double or utf_string values; null deletes.
    // Other types give InvalidArguments. The server answers everyone in the user's rooms (the user
    // included) with events.userVariablesUpdate; the local copy changes only then.
    SendStatus SetUserVariables(const Params& variables);
    // events.publicMessage reaches everyone in the room, the sender included.
    SendStatus SendPublicMessage(int32_t roomId, const std::string& message, const Params& data = {});
    // To the extension of the room, or of the zone with kZoneRoomId; answers come as events.extensionResponse.
    SendStatus SendExtensionRequest(const std::string& cmd, const Params& params, int32_t roomId = kZoneRoomId);
    // events.roomGroupSubscribe / roomGroupUnsubscribe, or events.roomGroupError.
    SendStatus SubscribeRoomGroup(const std::string& groupId);
    SendStatus UnsubscribeRoomGroup(const std::string& groupId);
    // events.roleChange or events.roleChangeError.
    SendStatus SpectatorToPlayer(int32_t roomId);
    SendStatus PlayerToSpectator(int32_t roomId);

    // ---- Lag monitor ----

    // Pings every `interval` (the first at once) and raises events.pingPong on each pong with the mean
    // round trip of the last `window` samples. Restarting replaces the interval and clears the samples.
    // Refused while not connected, and for a non-positive interval or window. Stops with the connection.
    Expected<void, std::string> StartLagMonitor(std::chrono::milliseconds interval, int window);
    void StopLagMonitor();
    bool IsLagMonitorRunning() const;

    // ---- State (changes only inside Pump) ----

    // The zone logged in to, or empty.
    const std::string& CurrentZone() const;
    // The client's own user while logged in, else null.
    UserPtr MySelf() const;
    // Every known user: the client's own user first, then the users of the joined rooms.
    const std::vector<UserPtr>& UserList() const;
    UserPtr GetUserById(int32_t id) const;
    UserPtr GetUserByName(std::string_view name) const;
    // Joined rooms in join order; LastJoinedRoom() is the last of them, or null.
    const std::vector<RoomPtr>& JoinedRooms() const;
    RoomPtr LastJoinedRoom() const;
    // Every known room: those of the subscribed groups and the joined ones.
    const std::vector<RoomPtr>& RoomList() const;
    std::vector<RoomPtr> GetRoomListFromGroup(std::string_view groupId) const;
    RoomPtr GetRoomById(int32_t id) const;
    RoomPtr GetRoomByName(std::string_view name) const;
    const std::vector<std::string>& SubscribedGroups() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace gs
