/*
 * Owns the single game server client and runs connect, login, logout and zone changes on it.
 * Static calls store their callbacks in one shared state, start a request and return; the answers
 * come in while the host component pumps the client in Update. A host is found or made on demand,
 * registers the event handlers and takes the client with it when it is disabled or destroyed.
 * Connecting walks through the configured address and its fallbacks, and waits while an earlier
 * connection is still closing. Login connects first when needed, and a zone change is a logout
 * followed by a login.
 */
#include "core/ServerLink.h"

#include <algorithm>

#include "core/ServerLinkState.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "services/AppLogsManager.h"
#include "util/Settings.h"

namespace serverlink {

namespace {

// Walks up to the root because an object goes away with its parents even when its own flag is not
// set yet.
bool InDestroyedTree(const engine::GameObject* object) {
    for (const engine::GameObject* o = object; o; o = o->parent())
        if (o->destroyed()) return true;
    return false;
}

// A host that can pump: not going away, enabled, on an active object. A host made during a scene
// build counts although it wakes only when the build ends.
bool IsLive(const ServerLink* host) {
    if (!host || host->destroyed() || !host->enabled()) return false;
    const engine::GameObject* object = host->gameObject();
    return object && !InDestroyedTree(object) && object->activeInHierarchy();
}

// Marks the load of a scene for the response log's scene clock. Told apart from other listeners
// of the engine by its id, so that its host can remove exactly this entry.
struct SceneLoadWatch {
    std::uint64_t id = 0;
    void operator()(const std::string& /*scene*/) const { GetState().sceneLoadTime = engine::Time().unscaledTime; }
};

std::uint64_t g_nextWatchId = 1;

}  // namespace

// Created on first use, so static calls work before a host exists, and kept when hosts come and
// go.
State& GetState() {
    static State state;
    return state;
}

void Debug(const std::string& text) { engine::Log::Debug(text); }

void AppLog(const std::string& text) {
    if (AppLogsManager* logs = AppLogsManager::instance()) logs->OnSetLogs(text);
}

std::string RoomName(const gs::RoomPtr& room) { return room ? room->Name() : std::string(); }

// Makes the client on first use and again after DropClient. The two flags describe the old
// client's closing connection, so they are cleared for the new one.
gs::Client& ClientInstance() {
    State& st = GetState();
    if (!st.client) {
        gs::ClientSettings settings;
        settings.log = [](std::string_view text) { engine::Log::Warning(text); };
        st.client = std::make_unique<gs::Client>(std::move(settings));
        st.windingDown = false;
        st.connectPending = false;
    }
    return *st.client;
}

// Lets go of the client and its handlers but leaves connectedToServer and userLoggedIn as they
// are. That is why Connect still takes its already-connected branch after the host was destroyed.
void DropClient() {
    State& st = GetState();
    if (!st.client) return;
    RemoveHandlers();
    st.windingDown = false;
    st.connectPending = false;
    // Moving the pointer out empties the slot at once, so a handler that connects again gets a new
    // client while the old one is still on the call stack.
    if (st.pumping) {
        // The client is inside its own Pump(): it may only go once that returns.
        st.retired.push_back(std::move(st.client));
    } else {
        st.client.reset();
    }
}

void RemoveHandlers() {
    State& st = GetState();
    if (st.client) st.client->events.RemoveAll();
    // Resetting the owner's flag lets its OnEnable register handlers again; with the flag left set
    // it would return early.
    if (st.handlersOwner) ServerLinkAccess::SetListenersAssigned(*st.handlersOwner, false);
    st.handlersOwner = nullptr;
}

void StopLagMonitor() {
    State& st = GetState();
    if (st.client) st.client->StopLagMonitor();
}

// Returns the live host, adopting an existing one before making a new one. The result is null when
// no engine runs.
ServerLink* InstanceCheck() {
    State& st = GetState();
    if (IsLive(st.host)) return st.host;
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) {
        engine::Log::Error("ServerLink: no engine runs, the host object cannot be made");
        return nullptr;
    }
    for (ServerLink* found : engine->FindObjectsOfType<ServerLink>()) {
        if (IsLive(found)) {
            st.host = found;
            return found;
        }
    }
    Debug("Creating the ServerLink host object");
    engine::GameObject* object = engine->CreateObject(ServerLink::kHostObjectName);
    // The host must outlive scene changes, since destroying it releases the client.
    engine->DontDestroyOnLoad(object);
    st.host = object->AddComponent<ServerLink>();
    return st.host;
}

// The configuration's address, then the fallbacks of the settings.
size_t AddressCount() { return 1 + app::Settings::Current().serverFallbacks.size(); }

// With two fallbacks, index 0 is the configured address and 1 and 2 are the fallbacks; an index
// past the end gives the configured address again. Fields other than address and port come from
// the configuration.
ServerConfig AddressAt(size_t index) {
    const ServerConfig& primary = ServerLink::configuration();
    const auto& fallbacks = app::Settings::Current().serverFallbacks;
    if (index == 0 || index > fallbacks.size()) return primary;
    ServerConfig config = primary;
    config.serverAddress = fallbacks[index - 1].first;
    config.serverPort = fallbacks[index - 1].second;
    return config;
}

// Moves on to the next address, or returns false when the attempts are used up. With two fallbacks
// Connect sets three attempts: starting at index 0, two calls move to 1 and 2, and the third
// returns false. The index stays at the last address tried, so the next Connect starts there.
bool TryNextAddress() {
    State& st = GetState();
    if (st.attemptsLeft <= 1) {
        st.attemptsLeft = 0;
        return false;
    }
    --st.attemptsLeft;
    st.addressIndex = (st.addressIndex + 1) % AddressCount();
    const ServerConfig next = AddressAt(st.addressIndex);
    Debug("Trying the next server " + next.serverAddress + " " + std::to_string(next.serverPort));
    // The failed attempt's client went with its handlers: the fresh one reports to the same host.
    if (IsLive(st.host) && st.handlersOwner == nullptr) {
        RegisterHandlers(ClientInstance());
        st.handlersOwner = st.host;
        ServerLinkAccess::SetListenersAssigned(*st.host, true);
    }
    StartConnect();
    return true;
}

void StartConnect() {
    State& st = GetState();
    gs::Client& client = ClientInstance();
    // The fallback list is read anew on each call and may have become shorter than the stored
    // index.
    if (st.addressIndex >= AddressCount()) st.addressIndex = 0;
    const ServerConfig config = AddressAt(st.addressIndex);
    const std::string sent =
        "Connection request sent " + config.serverAddress + " " + std::to_string(config.serverPort);
    if (client.IsConnecting()) {
        // An attempt is already on its way; it reports to the callbacks just stored.
        Debug(sent);
        return;
    }
    if (client.IsConnected() && st.windingDown) {
        // The old connection is still closing, so the request is only noted here; AfterPump starts
        // it once the client is no longer connected.
        st.connectPending = true;
        Debug(sent);
        return;
    }
    std::string reason;
    // Checked before the cast to 16 bits, which would turn 70000 into 4464 and try a different
    // port.
    if (config.serverPort <= 0 || config.serverPort > 65535) {
        reason = "port out of range";
    } else if (auto started = client.Connect(config.serverAddress, static_cast<uint16_t>(config.serverPort));
               !started) {
        reason = started.Error();
    }
    if (!reason.empty()) {
        Debug("Connection request failed: " + reason);
        // TryNextAddress calls StartConnect again, so addresses that fail at once are worked
        // through by recursion, bounded by the attempts left. The caller hears of a failure after
        // the last one.
        if (TryNextAddress()) return;
        auto failure = Take(st.connectionFailureAction);
        // Cleared before the failure callback runs, so that callback may call Connect and store
        // new callbacks without losing them here.
        st.connectionSuccessAction = nullptr;
        if (failure) failure("Connection error");
        return;
    }
    Debug(sent);
}

// Runs after the pump flag is cleared: it frees the clients dropped during the pump, then starts a
// connect that was waiting for the old connection to close.
void AfterPump() {
    State& st = GetState();
    st.retired.clear();
    if (!st.client) return;
    if (st.windingDown && !st.client->IsConnected()) {
        st.windingDown = false;
        if (st.connectPending) {
            st.connectPending = false;
            StartConnect();
        }
    }
}

}  // namespace serverlink

using namespace serverlink;

// ---- Host component ----

ServerLink::~ServerLink() {
    // The engine's teardown destroys objects without hooks: let go of the client here too.
    if (OwnsClient()) ReleaseClient();
    // The shared state outlives the component, so its pointers to this host must go or later calls
    // would use a dead object.
    State& st = GetState();
    if (st.host == this) st.host = nullptr;
    if (st.handlersOwner == this) st.handlersOwner = nullptr;
    WatchSceneLoads(false);
}

// Being either the current host or the owner of the handlers counts, because the two can differ
// while one host replaces another.
bool ServerLink::OwnsClient() const {
    const State& st = GetState();
    return st.host == this || st.handlersOwner == this;
}

void ServerLink::ReleaseClient() {
    StopLagMonitor();
    DropClient();
}

void ServerLink::WatchSceneLoads(bool on) {
    if (on) {
        if (watchedEngine_) return;
        watchedEngine_ = engine::Engine::Current();
        if (!watchedEngine_) return;
        sceneWatchId_ = g_nextWatchId++;
        watchedEngine_->sceneLoaded.push_back(SceneLoadWatch{sceneWatchId_});
        return;
    }
    if (!watchedEngine_) return;
    const std::uint64_t id = sceneWatchId_;
    std::erase_if(watchedEngine_->sceneLoaded, [id](const std::function<void(const std::string&)>& fn) {
        // std::function objects cannot be compared, so the entry is recognised by its stored type
        // and then by its id; listeners of other types give null here and stay.
        const auto* watch = fn.target<SceneLoadWatch>();
        return watch && watch->id == id;
    });
    watchedEngine_ = nullptr;
}

void ServerLink::Awake() { WatchSceneLoads(true); }

void ServerLink::OnEnable() {
    State& st = GetState();
    // A live host that is already registered keeps its place, and this component then stays idle.
    if (!IsLive(st.host)) st.host = this;
    if (listenersAssigned_ || st.host != this) return;
    // A client whose handlers belong to a host on its way out goes with that host: this one
    // starts from a fresh client.
    if (st.handlersOwner && st.handlersOwner != this) DropClient();
    RegisterHandlers(ClientInstance());
    st.handlersOwner = this;
    listenersAssigned_ = true;
}

void ServerLink::OnDisable() {
    if (OwnsClient()) {
        // Called explicitly because DropClient returns early when there is no client, which would
        // leave this host recorded as the handlers' owner.
        RemoveHandlers();
        ReleaseClient();
    }
    listenersAssigned_ = false;
}

void ServerLink::OnDestroy() {
    if (OwnsClient()) ReleaseClient();
    State& st = GetState();
    if (st.host == this) st.host = nullptr;
    WatchSceneLoads(false);
}

void ServerLink::Update() {
    State& st = GetState();
    // Pumping is left to the current host, so a spare component does not process the same client
    // twice in a frame.
    if (st.host != this || !st.client) return;
    // Handlers may drop the client while it pumps; it then stays alive until Pump() returns.
    struct PumpScope {
        State& st;
        explicit PumpScope(State& s) : st(s) { st.pumping = true; }
        // The flag is cleared before AfterPump because a connect started there may drop the
        // client, which can then be destroyed directly.
        ~PumpScope() {
            st.pumping = false;
            AfterPump();
        }
    } scope(st);
    st.client->Pump();
}

// ---- Properties ----

bool ServerLink::connected() { return GetState().connectedToServer; }
bool ServerLink::loggedIn() { return GetState().userLoggedIn; }

std::optional<int> ServerLink::lastLoginRefusal() { return GetState().lastLoginRefusal; }

gs::UserPtr ServerLink::user() {
    const State& st = GetState();
    if (!st.client || st.client->UserList().empty()) return nullptr;
    // Relies on the client listing the own user first.
    return st.client->UserList().front();
}

std::string ServerLink::loggedInUsername() {
    const gs::UserPtr me = user();
    return me ? me->Name() : std::string();
}

std::string ServerLink::currentZone() {
    const State& st = GetState();
    return st.client ? st.client->CurrentZone() : std::string();
}

const std::vector<gs::RoomPtr>& ServerLink::joinedRooms() {
    // Static, so the returned reference stays valid when there is no client.
    static const std::vector<gs::RoomPtr> kNone;
    const State& st = GetState();
    return st.client ? st.client->JoinedRooms() : kNone;
}

gs::RoomPtr ServerLink::currentRoom() {
    const auto& rooms = joinedRooms();
    return rooms.empty() ? nullptr : rooms.back();
}

// Filled from the settings on first use and then kept. Changes made through the returned reference
// apply from the next connection attempt.
ServerConfig& ServerLink::configuration() {
    State& st = GetState();
    if (!st.configuration) {
        const app::Settings& settings = app::Settings::Current();
        st.configuration = ServerConfig("Config 3", settings.serverHost, settings.serverPort, "");
    }
    return *st.configuration;
}

const gs::Client* ServerLink::clientInstance() { return GetState().client.get(); }

bool ServerLink::IsLagMonitorRunning() {
    const State& st = GetState();
    return st.client && st.client->IsLagMonitorRunning();
}

bool ServerLink::WaitForNetwork(std::chrono::milliseconds timeout) {
    State& st = GetState();
    return st.client && st.client->WaitForEvents(timeout);
}

void ServerLink::ResetForTests() {
    State& st = GetState();
    // A host left behind would keep no handlers: it goes too, so the next use makes a fresh one.
    if (IsLive(st.host)) {
        if (engine::Engine* engine = engine::Engine::Current()) engine->Destroy(st.host->gameObject());
    }
    // Comes before the state is replaced, while the handlers' owner is still known and can have
    // its flag reset.
    DropClient();
    st.retired.clear();
    st = State();
    ExtensionResponseReceived.RemoveAllListeners();
    BulkResponsesReceived.RemoveAllListeners();
    ConnectionToServerLost.RemoveAllListeners();
    PublicMessageReceived.RemoveAllListeners();
    MyUserVariableUpdate.RemoveAllListeners();
    OtherUserVariableUpdate.RemoveAllListeners();
    RoomPlayersUpdated.RemoveAllListeners();
    OnPongRecievedAction.RemoveAllListeners();
    OnServerGroupSubscribed.RemoveAllListeners();
    OnServerRoomRemoved.RemoveAllListeners();
    OnServerUserCountChange.RemoveAllListeners();
    RequestRefused.RemoveAllListeners();
}

// ---- Connection and zone ----

void ServerLink::Connect(const std::string& /*zoneName*/, Action success, FailureAction failure) {
    State& st = GetState();
    Debug("Connecting");
    // With the flag set, this closes the old connection and runs `success` before returning, so
    // callers must expect the callback during the call. No new connection is requested here; a
    // following Login finds the flag clear and makes one.
    if (st.connectedToServer) {
        Disconnect({});
        Debug("Skipping, already connected.");
        if (success) success();
        return;
    }
    InstanceCheck();
    // Stored before StartConnect, which can fail at once and then needs the failure callback. A
    // second Connect during an attempt replaces both callbacks and renews the number of attempts.
    st.connectionSuccessAction = std::move(success);
    st.connectionFailureAction = std::move(failure);
    st.attemptsLeft = AddressCount();
    StartConnect();
}

void ServerLink::Disconnect(Action success) {
    State& st = GetState();
    if (!st.connectedToServer) {
        Debug("Skipping, already disconnected.");
        if (success) success();
        return;
    }
    Debug("Disconnecting");
    // The flags drop at once, although the client may need more pumps to close; windingDown covers
    // that time and holds back a new connect.
    st.connectedToServer = false;
    st.userLoggedIn = false;
    if (st.client && st.client->IsConnected()) {
        st.client->Disconnect();
        st.windingDown = true;
    }
    st.disconnectSuccessAction = success;
    if (success) success();
    Debug("Disconnected");
}

void ServerLink::InitCrypto(Action success, FailureAction /*failure*/) {
    Debug("Encrypting...");
    if (success) success();
}

void ServerLink::Login(const std::string& username, const std::string& password, const std::string& zone,
                       Action success, FailureAction failure) {
    State& st = GetState();
    Debug("Logging in as: " + username);
    // Cleared first, so a code read afterwards belongs to this login and not to an earlier one.
    st.lastLoginRefusal.reset();
    if (!st.connectedToServer) {
        // Connects first and then calls Login again with copies of the arguments, since the
        // references may be gone by the time the connection stands. A failed connection is
        // reported as this login's failure.
        Connect(
            zone, [username, password, zone, success, failure] { Login(username, password, zone, success, failure); },
            [failure](const std::string& error) {
                if (failure) failure(error);
            });
        return;
    }
    if (!st.userLoggedIn) {
        st.loginSuccessAction = std::move(success);
        st.loginFailureAction = std::move(failure);
        InstanceCheck();
        // Kept for SwitchZone, which has to log in again without asking the caller for the
        // password.
        st.lastLoginPassword = password;
        const gs::SendStatus status = ClientInstance().Login(zone, username, password);
        if (status != gs::SendStatus::Sent) Debug("Login request not sent: the client is not connected");
        return;
    }
    // A user logged in to zone "A" gets success at once for "A" and a failure for "B"; another
    // name fails in both. Nothing is sent in these cases.
    if (username == loggedInUsername()) {
        if (zone == currentZone()) {
            Debug("Skipped login attempt, already logged in same zone.");
            if (success) success();
        } else {
            Debug("Aborting login attempt, already logged in in different zone. Call SwitchZone instead.");
            if (failure) failure("already logged in in different zone");
        }
        return;
    }
    Debug("Aborting login attempt, already logged in with different user. Call Logout first.");
    if (failure) failure("already logged in with different user");
}

void ServerLink::Logout(Action success, FailureAction failure) {
    State& st = GetState();
    Debug("Logging out");
    if (!st.connectedToServer) {
        Debug("Skipping, Not connected to server");
        // Without a connection there can be no login, so the flag is corrected even though the
        // call reports failure.
        st.userLoggedIn = false;
        if (failure) failure("Not Connected");
        return;
    }
    if (st.userLoggedIn) {
        // Shares the slot that Login uses for its failure callback, so a logout replaces the one
        // stored there.
        st.loginFailureAction = std::move(failure);
        st.logoutAction = std::move(success);
        InstanceCheck();
        if (ClientInstance().Logout() != gs::SendStatus::Sent) {
            Debug("Logout request not sent: the client is not connected");
        }
        return;
    }
    Debug("Skipping, Already Logged out / not logged in");
    if (success) success();
}

void ServerLink::SwitchZone(const std::string& zone, Action success, FailureAction failure) {
    State& st = GetState();
    InstanceCheck();
    Debug("Changing Zone: " + zone);
    if (!st.userLoggedIn) {
        Debug("Aborted. No user logged in, unable to change zone." + zone);
        if (failure) failure("No user logged in");
        return;
    }
    if (zone != currentZone()) {
        // The name must be saved before Logout, because it is read from the client's user list,
        // which belongs to the current login.
        st.rememberUsername = loggedInUsername();
        st.rememberPassword = st.lastLoginPassword;
        // The login to the new zone runs from the logout's success callback. A failure of either
        // step goes to the same `failure`, and when the login fails the user is left logged out of
        // the old zone.
        Logout(
            [zone, success, failure] {
                const State& now = GetState();
                Login(now.rememberUsername, now.rememberPassword, zone, success, failure);
            },
            failure);
        return;
    }
    Debug("Skipping, already logged in same zone." + zone);
    if (success) success();
}
