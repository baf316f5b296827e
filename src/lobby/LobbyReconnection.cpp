/*
 * Runs one login attempt as a chain of steps: probe the network, tear down the old server link,
 * connect, set up encryption, log in. Each step writes into its own StepResult through callbacks
 * while the coroutine waits for `reported`, and the first failure ends the attempt. The caller
 * reads the shared Outcome, whose error text begins with the name of the failed step.
 */
#include "lobby/LobbyReconnection.h"

#include "app/Settings.h"
#include "core/ServerLink.h"
#include "core/SessionRecords.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyValueStore.h"
#include "platform/engine/Log.h"
#include "platform/engine/web/WebRequest.h"

namespace LobbyReconnection {
namespace {

// What one asynchronous step reported.
struct StepResult {
    // Turns true on either result; `ok` stays false after a failure.
    bool reported = false;
    bool ok = false;
    std::string error;
};

ServerLink::Action Succeeded(const std::shared_ptr<StepResult>& result) {
    return [result] {
        result->reported = true;
        result->ok = true;
    };
}

ServerLink::FailureAction Failed(const std::shared_ptr<StepResult>& result) {
    return [result](const std::string& error) {
        result->reported = true;
        result->error = error;
    };
}

// Disposes the probe's request when the routine ends early.
struct RequestGuard {
    std::shared_ptr<engine::WebRequest> request;
    ~RequestGuard() {
        if (request) request->Dispose();
    }
};

void Finish(Outcome& outcome, bool ok, std::string error) {
    outcome.done = true;
    outcome.ok = ok;
    outcome.error = std::move(error);
    if (!ok) engine::Log::Debug("lobby reconnection failed: " + outcome.error);
}

void DestroyServerLinkHost() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return;
    engine::GameObject* host = engine->FindObject(ServerLink::kHostObjectName, true);
    if (host && !host->destroyed()) engine->Destroy(host);
}

}  // namespace

std::string CurrentSessionToken() { return engine::KeyValueStore::Instance().GetString(StoreKeys::kSessionToken); }

// The arguments are taken by value because the coroutine outlives the call and reads them after
// its pauses.
engine::Routine Attempt(std::string loginName, std::string password, std::shared_ptr<Outcome> outcome) {
    *outcome = Outcome{};

    // The reachability probe: any answer without a transport or HTTP error.
    auto probe = std::make_shared<StepResult>();
    RequestGuard guard{engine::WebRequest::Get(app::Settings::Current().probeUrl)};
    guard.request->onCompleted = [probe](engine::WebRequest& request) {
        probe->reported = true;
        probe->ok = request.error().empty();
        probe->error = request.error();
    };
    guard.request->Send();
    auto probed = engine::WaitUntil([probe] { return probe->reported; });
    co_await probed;
    // The answer is in; with no request held, the guard has nothing left to dispose.
    guard.request.reset();
    if (!probe->ok) {
        Finish(*outcome, false, "probe: " + probe->error);
        co_return;
    }

    // The old link goes only after the probe succeeded, so an unreachable network leaves it
    // untouched. The pause gives the teardown time before Connect starts anew.
    DestroyServerLinkHost();
    co_await engine::WaitForSeconds(kHostTeardownSeconds);

    auto connect = std::make_shared<StepResult>();
    ServerLink::Connect(GameStats::zone, Succeeded(connect), Failed(connect));
    auto connected = engine::WaitUntil([connect] { return connect->reported; });
    // The callback may already have run inside Connect; then there is nothing to wait for.
    if (!connect->reported) co_await connected;
    if (!connect->ok) {
        Finish(*outcome, false, "connect: " + connect->error);
        co_return;
    }

    auto crypto = std::make_shared<StepResult>();
    ServerLink::InitCrypto(Succeeded(crypto), Failed(crypto));
    auto cryptoReady = engine::WaitUntil([crypto] { return crypto->reported; });
    if (!crypto->reported) co_await cryptoReady;
    if (!crypto->ok) {
        Finish(*outcome, false, "crypto: " + crypto->error);
        co_return;
    }

    auto login = std::make_shared<StepResult>();
    ServerLink::Login(loginName, password, GameStats::zone, Succeeded(login), Failed(login));
    auto loggedIn = engine::WaitUntil([login] { return login->reported; });
    if (!login->reported) co_await loggedIn;
    // A login refused with the error "denied" leaves done true, ok false and the text "login:
    // denied".
    Finish(*outcome, login->ok, login->ok ? "" : "login: " + login->error);
}

}  // namespace LobbyReconnection
