// The link's handlers of the library's events. They run inside the host's per-frame pump.

#include <exception>
#include <string>
#include <vector>

#include "core/ServerLinkState.h"
#include "platform/engine/Log.h"

namespace serverlink {

namespace {

// Enter and exit events may carry no user; the log line then reads "null" instead of dereferencing
// a null pointer.
std::string UserName(const gs::UserPtr& user) { return user ? user->Name() : std::string("null"); }

// Scans the joined rooms in join order and returns the first whose name matches exactly. Null
// entries are skipped, and null means that no joined room has the name.
gs::RoomPtr FindJoinedRoom(const std::string& name) {
    for (const gs::RoomPtr& room : ServerLink::joinedRooms())
        if (room && room->Name() == name) return room;
    return nullptr;
}

// Splits at every single space, keeping empty words (two spaces in a row give an empty word).
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    // Starting with one empty word keeps back() valid from the first character on, so the result
    // is never empty: "" gives one empty word and "a b" gives "a" and "b".
    std::vector<std::string> words(1);
    for (char c : text) {
        if (c == ' ') {
            words.emplace_back();
        } else {
            words.back() += c;
        }
    }
    return words;
}

// Both slots are emptied before anything is called, so a callback that connects again can store
// new callbacks without this handler wiping them. On success the failure callback is simply
// discarded with the local.
void OnConnection(const gs::ConnectionEvent& e) {
    State& st = GetState();
    auto success = Take(st.connectionSuccessAction);
    auto failure = Take(st.connectionFailureAction);
    if (e.success) {
        st.connectedToServer = true;
        Debug("Connected to Server\n" + e.Dump());
        if (success) success();
        return;
    }
    st.connectedToServer = false;
    StopLagMonitor();
    // The handlers come off while the client still exists, because DropClient takes it out of use.
    // This runs inside the pump, so the client is only set aside until the pump ends.
    RemoveHandlers();
    DropClient();
    Debug("Could not connect to server.\n" + e.Dump() + "      " + e.errorMessage);
    // Another server of the list may answer; the callbacks then wait for that attempt.
    st.connectionSuccessAction = std::move(success);
    st.connectionFailureAction = std::move(failure);
    // True means that another attempt has started and its own connection event will answer the
    // callbacks. Only when the address list is exhausted does the caller hear of the failure, with
    // the message of the last attempt.
    if (TryNextAddress()) return;
    // The local was moved into the slot above, so the callback has to be taken out again. The
    // success slot is cleared before the call, so a callback that connects again keeps its new
    // pair.
    failure = Take(st.connectionFailureAction);
    st.connectionSuccessAction = nullptr;
    if (failure) failure(e.errorMessage);
}

// Both flags are cleared before any callback runs, so code that asks connected() or loggedIn()
// from one sees the loss. A waiting Disconnect callback runs before the subscribers of
// ConnectionToServerLost.
void OnConnectionLost(const gs::ConnectionLostEvent& e) {
    State& st = GetState();
    Debug("Connection to Server lost");
    st.connectedToServer = false;
    st.userLoggedIn = false;
    StopLagMonitor();
    if (auto disconnected = Take(st.disconnectSuccessAction)) disconnected();
    ServerLink::ConnectionToServerLost.Invoke(e.reason);
}

// The flag is set and both login slots are emptied before the callback runs, so it can send
// requests as a logged-in user or store callbacks for another login.
void OnLogin(const gs::LoginEvent& e) {
    State& st = GetState();
    Debug("logged In" + e.Dump());
    st.userLoggedIn = true;
    auto success = Take(st.loginSuccessAction);
    st.loginFailureAction = nullptr;
    if (success) success();
}

void OnLoginError(const gs::LoginErrorEvent& e) {
    State& st = GetState();
    Debug("log In Failed\n" + e.Dump());
    st.userLoggedIn = false;
    // Stored before the failure callback, which can therefore read lastLoginRefusal() to choose
    // its message. A code of 0 still counts as a refusal, because the optional then holds a value.
    st.lastLoginRefusal = e.errorCode;
    auto failure = Take(st.loginFailureAction);
    st.loginSuccessAction = nullptr;
    if (failure) failure(e.errorMessage);
}

// The login flag is already false and the slot empty when the callback runs, so the callback can
// log in again straight away.
void OnLogout(const gs::LogoutEvent& e) {
    State& st = GetState();
    Debug("logged Out" + e.Dump());
    st.userLoggedIn = false;
    if (auto loggedOut = Take(st.logoutAction)) loggedOut();
}

void OnRoomJoin(const gs::RoomJoinEvent& e) {
    State& st = GetState();
    Debug("Room joined" + e.Dump());
    auto success = Take(st.joinRoomSuccessAction);
    st.joinRoomFailureAction = nullptr;
    if (success) success(e.room);
}

// Ends in one of three ways: an error naming another user drops the pending callbacks unheard,
// "already joined" counts as success if the room can be found, and anything else goes to the
// failure callback. An error without a user name is treated as the signed-in user's own.
void OnRoomJoinError(const gs::RoomJoinErrorEvent& e) {
    State& st = GetState();
    if (!e.userName.empty() && e.userName != ServerLink::loggedInUsername()) {
        st.joinRoomSuccessAction = nullptr;
        st.joinRoomFailureAction = nullptr;
        return;
    }
    if (e.errorMessage.find("already joined") != std::string::npos) {
        const std::vector<std::string> words = SplitAtSpaces(e.errorMessage);
        // The room name is taken as the second word of the message: "Room Lobby already joined"
        // gives words[1] = "Lobby". If there is no second word or no joined room of that name,
        // both callbacks are dropped without being called.
        const gs::RoomPtr room = words.size() > 1 ? FindJoinedRoom(words[1]) : nullptr;
        if (!room) {
            st.joinRoomSuccessAction = nullptr;
            st.joinRoomFailureAction = nullptr;
            return;
        }
        // The slots stay set: the pending join is answered, yet a later join event finds them too.
        Debug("Already joined the room." + e.Dump());
        // Runs a copy rather than the slot itself, so a callback that starts another join can
        // overwrite the slot while it is still executing.
        if (auto success = st.joinRoomSuccessAction) success(room);
        return;
    }
    Debug("Failed to Join the room" + e.Dump());
    auto failure = Take(st.joinRoomFailureAction);
    st.joinRoomSuccessAction = nullptr;
    if (failure) failure(e.errorMessage);
}

void OnUserEnterRoom(const gs::UserEnterRoomEvent& e) {
    Debug(UserName(e.user) + " entered the room: " + RoomName(e.room));
    ServerLink::RoomPlayersUpdated.Invoke(e.room);
}

// Only the signed-in user's own exit, matched by name, answers a pending LeaveRoom, and it does so
// before RoomPlayersUpdated is raised. Exits of others, or without a user, just raise the event.
void OnUserExitRoom(const gs::UserExitRoomEvent& e) {
    State& st = GetState();
    Debug(UserName(e.user) + " exited the room: " + RoomName(e.room));
    if (e.user && e.user->Name() == ServerLink::loggedInUsername()) {
        if (auto left = Take(st.leaveRoomSuccessAction)) left();
    }
    ServerLink::RoomPlayersUpdated.Invoke(e.room);
}

void OnRoleChange(const gs::RoleChangeEvent& e) {
    Debug(e.isPlayer ? "SpectatorToPlayer Recieved" + e.Dump() : "OnPlayerToSpectator Recieved " + e.Dump());
    ServerLink::RoomPlayersUpdated.Invoke(e.room);
}

void OnRoleChangeError(const gs::RoleChangeErrorEvent& e) {
    Debug(e.request == gs::RoleRequest::PlayerToSpectator ? "OnPlayerToSpectator Error " + e.Dump()
                                                          : "SpectatorToPlayer Error" + e.Dump());
}

// The flag is set before the response is passed on, so subscribers already see loggedIn() as true.
void OnExtensionResponse(const gs::ExtensionResponseEvent& e) {
    // Any answer proves that a user is logged in.
    GetState().userLoggedIn = true;
    Debug(e.Dump());
    ServerLink::RaiseExtensionResponse(e.cmd, e.params, e.room);
}

void OnPublicMessage(const gs::PublicMessageEvent& e) {
    Debug("New Message Received" + e.Dump());
    ServerLink::PublicMessageReceived.Invoke(e.sender ? e.sender->Name() : std::string(), e.message, e.room);
}

// An update without a user goes to OtherUserVariableUpdate, so subscribers there must expect a
// null user.
void OnUserVariablesUpdate(const gs::UserVariablesUpdateEvent& e) {
    if (e.user && e.user->IsItMe()) {
        ServerLink::MyUserVariableUpdate.Invoke(e.user, e.changedVars);
    } else {
        ServerLink::OtherUserVariableUpdate.Invoke(e.user, e.changedVars);
    }
}

// Registered for both subscribing and unsubscribing, so OnServerGroupSubscribed tells listeners
// only that the set of groups changed, not in which direction.
template <class Event>
void OnGroupChanged(const Event& e) {
    ServerLink::OnServerGroupSubscribed.Invoke();
    Debug("Group subscribed. The following rooms are now accessible: " + e.Dump());
}

void OnGroupError(const gs::RoomGroupErrorEvent& e) { Debug("Group subscribed Error:" + e.Dump()); }

void OnRoomRemove(const gs::RoomRemoveEvent& e) {
    ServerLink::OnServerRoomRemoved.Invoke();
    Debug("Room Removed: " + e.Dump());
}

void OnUserCountChange(const gs::UserCountChangeEvent& e) {
    ServerLink::OnServerUserCountChange.Invoke();
    Debug("User count change: " + e.Dump());
}

void OnPingPong(const gs::PingPongEvent& e) { ServerLink::OnPongRecievedAction.Invoke(e.lagValue); }

// Refusals of requests (before login, a room not joined, a rate limit) have no caller to report to: they
// are logged, and the screens that can say something about one listen to RequestRefused.
void OnServerError(const gs::ServerErrorEvent& e) {
    engine::Log::Warning("Server refused a request" + e.Dump());
    ServerLink::RequestRefused.Invoke(e.op, e.errorMessage);
}

// Nothing thrown by a callback or subscriber may cross the library's pump: it is logged and the
// pump goes on with the next event.
template <class Event>
void Listen(gs::Signal<Event>& signal, void (*handler)(const Event&)) {
    // An exception ends the handler at the point of the throw, and whatever follows in it is
    // skipped for that event. State that must be right afterwards therefore has to be set before a
    // callback is called.
    signal.Add([handler](const Event& e) {
        try {
            handler(e);
        } catch (const std::exception& error) {
            engine::Log::Error(std::string("ServerLink: a handler threw: ") + error.what());
        } catch (...) {
            engine::Log::Error("ServerLink: a handler threw");
        }
    });
}

}  // namespace

// Does not check for handlers already present and leaves listenersAssigned and handlersOwner
// alone; that bookkeeping is the caller's. A newly created client has no handlers until this is
// called for it.
void RegisterHandlers(gs::Client& client) {
    gs::ClientEvents& ev = client.events;
    Listen(ev.connection, &OnConnection);
    Listen(ev.connectionLost, &OnConnectionLost);
    Listen(ev.login, &OnLogin);
    Listen(ev.loginError, &OnLoginError);
    Listen(ev.logout, &OnLogout);
    Listen(ev.roomJoin, &OnRoomJoin);
    Listen(ev.roomJoinError, &OnRoomJoinError);
    Listen(ev.userEnterRoom, &OnUserEnterRoom);
    Listen(ev.userExitRoom, &OnUserExitRoom);
    Listen(ev.roleChange, &OnRoleChange);
    Listen(ev.roleChangeError, &OnRoleChangeError);
    Listen(ev.extensionResponse, &OnExtensionResponse);
    Listen(ev.publicMessage, &OnPublicMessage);
    Listen(ev.userVariablesUpdate, &OnUserVariablesUpdate);
    Listen(ev.roomGroupSubscribe, &OnGroupChanged<gs::RoomGroupSubscribeEvent>);
    Listen(ev.roomGroupUnsubscribe, &OnGroupChanged<gs::RoomGroupUnsubscribeEvent>);
    Listen(ev.roomGroupError, &OnGroupError);
    Listen(ev.roomRemove, &OnRoomRemove);
    Listen(ev.userCountChange, &OnUserCountChange);
    Listen(ev.pingPong, &OnPingPong);
    Listen(ev.serverError, &OnServerError);
}

}  // namespace serverlink
