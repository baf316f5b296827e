#pragma once

// The process-wide state behind ServerLink and the helpers its source files share. Not for other
// code: everything outside the link goes through ServerLink.h.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ServerLink.h"
#include "platform/gameserver/Client.h"

namespace serverlink {

struct State {
    std::optional<ServerConfig> configuration;
    // The server address in use: 0 is the configuration's, 1.. the settings' fallbacks. A failed
    // connection moves on to the next (`attemptsLeft` of this connection request remain); a working one
    // stays in use for later connections.
    size_t addressIndex = 0;
    size_t attemptsLeft = 0;

    // The library client; created on first use, dropped after a failed connection and when the
    // host goes away. A client dropped while it is pumping waits in `retired` until the pump ends.
    std::unique_ptr<gs::Client> client;
    std::vector<std::unique_ptr<gs::Client>> retired;
    bool pumping = false;
    // The host component the link uses, and the host whose handlers are on `client` (null: none).
    ServerLink* host = nullptr;
    ServerLink* handlersOwner = nullptr;

    bool connectedToServer = false;
    bool userLoggedIn = false;
    std::optional<int> lastLoginRefusal;
    std::string rememberUsername;
    // The password (session token) of the last login request, for the re-login of a zone switch.
    // Kept in memory only, never logged.
    std::string lastLoginPassword;
    std::string rememberPassword;

    // Disconnect asked the library to close; until the library reports it closed, a new connection
    // request waits (connectPending) and is sent from the next pump.
    bool windingDown = false;
    bool connectPending = false;

    ServerLink::Action connectionSuccessAction;
    ServerLink::FailureAction connectionFailureAction;
    ServerLink::Action disconnectSuccessAction;
    ServerLink::Action loginSuccessAction;
    ServerLink::FailureAction loginFailureAction;
    ServerLink::Action logoutAction;
    ServerLink::RoomAction joinRoomSuccessAction;
    ServerLink::FailureAction joinRoomFailureAction;
    ServerLink::Action leaveRoomSuccessAction;

    // Burst accounting, in real seconds since start-up.
    double lastResponseTime = 0;
    int responsesReceivedLastSec = 0;
    // Real time at which the current scene was loaded.
    double sceneLoadTime = 0;
};

State& GetState();

// The client, created when there is none (without handlers: only an enabled host registers them).
gs::Client& ClientInstance();
// Drops the client (at the end of the current pump when one runs); its handlers go with it.
void DropClient();
// Removes the handlers from the client and clears the owner's listenersAssigned.
void RemoveHandlers();
void RegisterHandlers(gs::Client& client);
void StopLagMonitor();
// Finds the live host among the loaded objects, or makes one; null only without an engine.
ServerLink* InstanceCheck();
// Asks the client to connect to the configured server (or waits for the previous connection to
// close). Failure to start goes to the connection failure slot as "Connection error".
void StartConnect();
// After a failed attempt: starts one to the next server address and returns true, or returns false when
// every address was tried for this request.
bool TryNextAddress();
// Called by the host after each pump: sends a connection request that waited for a close.
void AfterPump();

// Parameter-object dump with secrets masked; `scope` names the object (the command name).
std::string DumpParams(const gs::Params& params, std::string_view scope = {});
// Writes a line to the engine's debug log.
void Debug(const std::string& text);
// Writes a line to the app log file when an app-log component exists.
void AppLog(const std::string& text);
std::string RoomName(const gs::RoomPtr& room);

// Takes a callback out of its slot, leaving the slot empty.
template <class F>
F Take(F& slot) {
    F taken = std::move(slot);
    slot = nullptr;
    return taken;
}

}  // namespace serverlink

// Lets the link's source files reach the host's private flag.
struct ServerLinkAccess {
    static void SetListenersAssigned(ServerLink& host, bool on) { host.listenersAssigned_ = on; }
};
