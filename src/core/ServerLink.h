#pragma once

// The client's one connection to the game server, behind a static facade.
//
//     ServerLink::Connect("", [] { ... }, [](const std::string& error) { ... });
//     ServerLink::Login(name, sessionToken, GameStats::zone, onLoggedIn, onFailed);
//     ServerLink::JoinRoom(GameStats::roomToJoin, [](const gs::RoomPtr& room) { ... }, onFailed);
//     ServerLink::SendExtensionRequest("ud", params);   // the current room, or the zone without one
//
//     // A screen that owns some answers, subscribed while it is enabled:
//     void OnEnable() override {
//         responses_ = ServerLink::ExtensionResponseReceived.AddListener(
//             [this](const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room) { ... });
//     }
//     void OnDisable() override { ServerLink::ExtensionResponseReceived.RemoveListener(responses_); }
//
// The link owns one game-server client. Its events are dispatched once per frame by the host
// component (an object named "ServerLink" that survives scene loads), so every callback and event
// below runs on the main thread inside a frame. Each operation keeps at most one pending callback
// per slot: a second call before the first completes replaces the callbacks, and only the last
// caller hears the result. Nothing is retried, queued or timed out here.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"
#include "platform/gameserver/Entities.h"
#include "platform/gameserver/Params.h"

namespace engine {
class Engine;
}
namespace gs {
class Client;
}

// Where the game server is.
struct ServerConfig {
    std::string name;
    std::string serverAddress;
    int serverPort = 0;
    std::string databaseAddress;  // carried for completeness; nothing reads it

    ServerConfig() = default;
    ServerConfig(std::string name, std::string serverAddress, int serverPort, std::string databaseAddress)
        : name(std::move(name)),
          serverAddress(std::move(serverAddress)),
          serverPort(serverPort),
          databaseAddress(std::move(databaseAddress)) {}
};

class ServerLink : public engine::Component {
    LUDO_COMPONENT(ServerLink)
  public:
    using Action = std::function<void()>;
    using FailureAction = std::function<void(const std::string&)>;
    using RoomAction = std::function<void(const gs::RoomPtr&)>;

    // The name of the host object; other code finds it by this name and destroys it to force a
    // fresh client before it connects again.
    static constexpr const char* kHostObjectName = "ServerLink";

    ServerLink() = default;
    // A copy is a host of its own, with no handlers registered yet.
    ServerLink(const ServerLink& other) : Component(other) {}
    ~ServerLink() override;

    // ---- Properties ----

    // Connected to the server as far as the link knows (destroying the host leaves it set).
    static bool connected();
    // A user is logged in to a zone as far as the link knows (any extension response sets it).
    static bool loggedIn();
    // The code ("ec") with which the server refused the last login request (see gs::login_error;
    // 0 when it gave none); nothing while that login is pending, after it succeeded, or when it
    // failed on the way (no connection) rather than by the server's refusal.
    static std::optional<int> lastLoginRefusal();
    // The signed-in user (the first known user), or null.
    static gs::UserPtr user();
    // The signed-in user's name, or empty.
    static std::string loggedInUsername();
    // The zone logged in to, or empty.
    static std::string currentZone();
    // Joined rooms in join order (empty without a client).
    static const std::vector<gs::RoomPtr>& joinedRooms();
    // The last joined room, or null.
    static gs::RoomPtr currentRoom();
    // Built from the deployment settings the first time it is used; Connect reads the address and port.
    static ServerConfig& configuration();

    // ---- Connection and zone ----

    // Opens the connection; `zoneName` is not used. While the link believes it is connected, it
    // disconnects instead and reports success at once: the next Login opens a new connection.
    static void Connect(const std::string& zoneName, Action success = {}, FailureAction failure = {});
    // Closes the connection. `success` runs at once, and again when the library reports the loss.
    static void Disconnect(Action success = {});
    // There is no transport encryption to start: `success` runs at once, `failure` never.
    static void InitCrypto(Action success = {}, FailureAction failure = {});
    // Logs in to `zone`, connecting first when needed. Account logins pass the session token as
    // `password`; it is sent as given and never logged.
    static void Login(const std::string& username, const std::string& password, const std::string& zone,
                      Action success = {}, FailureAction failure = {});
    static void Logout(Action success = {}, FailureAction failure = {});
    // Logs out and in again to `zone` as the same user, with the password of the last login.
    static void SwitchZone(const std::string& zone, Action success = {}, FailureAction failure = {});

    // ---- Rooms ----

    // Joins as a player, keeping every room already joined. A room already joined succeeds at once.
    static void JoinRoom(const std::string& roomName, RoomAction success = {}, FailureAction failure = {});
    // Leaves a joined room (the lag monitor stops either way). `success` runs when the server
    // reports the signed-in user left a room.
    static void LeaveRoom(const gs::RoomPtr& room, Action success = {}, FailureAction failure = {});
    // Starts the lag monitor (a pong every 4 seconds, mean of 10) when connected; else does nothing.
    static void EnableLagMonitor();
    // Sets variables of the signed-in user (bool, int, double, utf_string; null deletes). An empty
    // object sends nothing.
    static void UpdateUserVariable(const gs::Params& variables);
    static void SendRoomSubscriptionToRoom(const std::string& groupName);
    static void SendRoomUnSubscriptionToRoom(const std::string& groupName);
    // Rooms of a group, known only while the group is subscribed.
    static std::vector<gs::RoomPtr> GetGroupRooms(const std::string& groupName);
    // A public message to the current room / to `room` (nothing is sent without a room).
    static void SendNewPublicMessage(const std::string& msg);
    static void SendNewPublicMessage(const std::string& msg, const gs::RoomPtr& room);
    // Role switches of the signed-in user in the named joined room; results are only logged.
    static void SpectatorToPlayer(const std::string& roomName);
    static void PlayerToSpectator(const std::string& roomName);

    // ---- Extension commands (sent and forgotten; answers come as ExtensionResponseReceived) ----

    // To the current room, or to the zone while no room is joined.
    static void SendExtensionRequest(const std::string& cmd, const gs::Params& parameters);
    // To `room`; null addresses the zone.
    static void SendExtensionRequest(const std::string& cmd, const gs::Params& parameters, const gs::RoomPtr& room);
    static void SendExtensionRequestOnZone(const std::string& cmd, const gs::Params& parameters);
    // What the three above run. `failure` hears "No user logged in"; `success` is never called.
    static void CallExtension(const std::string& cmd, const gs::Params& parameters, const gs::RoomPtr& room,
                              Action success, FailureAction failure);
    static void CallExtension(const std::string& cmd, const gs::Params& parameters, Action success,
                              FailureAction failure);
    // Logs a response, raises ExtensionResponseReceived and counts it for bursts, as for a server
    // answer, without touching the logged-in flag. The host's dispatcher ends here; local test
    // responders (DummyServerResponse) call it directly.
    static void RaiseExtensionResponse(const std::string& cmd, const gs::Params& params, const gs::RoomPtr& room);

    // ---- Events (subscribe in OnEnable, unsubscribe in OnDisable) ----

    // Every extension response: command name, parameters, room (null: from the zone).
    static inline engine::Event<const std::string&, const gs::Params&, const gs::RoomPtr&> ExtensionResponseReceived;
    // More than 10 responses in a row, each within 0.1 s of the one before.
    static inline engine::Event<> BulkResponsesReceived;
    // The connection was lost; the library's reason ("manual" after Disconnect).
    static inline engine::Event<const std::string&> ConnectionToServerLost;
    // Sender name, message text, room.
    static inline engine::Event<const std::string&, const std::string&, const gs::RoomPtr&> PublicMessageReceived;
    // User and the names of the variables that changed.
    static inline engine::Event<const gs::UserPtr&, const std::vector<std::string>&> MyUserVariableUpdate;
    static inline engine::Event<const gs::UserPtr&, const std::vector<std::string>&> OtherUserVariableUpdate;
    // A user entered or left a room, or switched between player and spectator.
    static inline engine::Event<const gs::RoomPtr&> RoomPlayersUpdated;
    // Each lag-monitor pong: the mean round trip in milliseconds.
    static inline engine::Event<int> OnPongRecievedAction;
    static inline engine::Event<> OnServerGroupSubscribed;
    static inline engine::Event<> OnServerRoomRemoved;
    static inline engine::Event<> OnServerUserCountChange;
    // The server refused a request: the request's operation code and the server's reason.
    static inline engine::Event<int, const std::string&> RequestRefused;

    // ---- Diagnostics and tests ----

    // The library client, or null; read-only (all traffic goes through the operations above).
    static const gs::Client* clientInstance();
    static bool IsLagMonitorRunning();
    // Blocks until the client has queued network events or the time-out passes; for loops without
    // real frames (tests, tools). False without a client.
    static bool WaitForNetwork(std::chrono::milliseconds timeout);
    // Destroys the host object, drops the client and forgets every flag, pending callback,
    // subscriber and the configuration.
    static void ResetForTests();

    // True while this host's handlers are registered on the current client.
    bool listenersAssigned() const { return listenersAssigned_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    friend struct ServerLinkAccess;

    // Whether this host is the one the link uses (or whose handlers are on the client).
    bool OwnsClient() const;
    void ReleaseClient();
    void WatchSceneLoads(bool on);

    bool listenersAssigned_ = false;
    engine::Engine* watchedEngine_ = nullptr;
    std::uint64_t sceneWatchId_ = 0;
};
