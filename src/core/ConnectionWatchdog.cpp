/*
 * Repairs a lost game server connection as one linear routine and turns its result into a decision
 * for the screen. The link answers through callbacks, so each link step shares a small result
 * object with its two callbacks and waits until one of them has reported. The first step that
 * fails goes through Finish, which records where and why it stopped, and the routine ends there.
 * Screens then pass the filled outcome to the verdict functions and keep the running routine in a
 * restartable slot.
 */
#include "core/ConnectionWatchdog.h"

#include "core/Reachability.h"
#include "core/ServerLink.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/gameserver/Ops.h"
#include "util/SessionRecords.h"

namespace {

// What one link operation reported through its callbacks.
struct LinkResult {
    // Kept apart from `ok` so that "no answer yet" differs from "failed"; the waits look at this
    // flag.
    bool reported = false;
    bool ok = false;
    std::string error;
};

// The callback holds its own share of the result, so one that fires after the routine was stopped
// still writes to live memory.
ServerLink::Action Succeeded(const std::shared_ptr<LinkResult>& result) {
    return [result] {
        result->reported = true;
        result->ok = true;
    };
}

ServerLink::FailureAction Failed(const std::shared_ptr<LinkResult>& result) {
    return [result](const std::string& error) {
        result->reported = true;
        result->ok = false;
        result->error = error;
    };
}

void Finish(ConnectionWatchdog::Outcome& outcome, ConnectionWatchdog::Step step, std::string error) {
    outcome.done = true;
    // The refusal belongs to the latest login, so it is read for a failure at that step alone; a
    // failed probe or connect leaves it empty.
    if (step == ConnectionWatchdog::Step::Login) outcome.refusal = ServerLink::lastLoginRefusal();
    outcome.ok = step == ConnectionWatchdog::Step::Done;
    outcome.step = step;
    outcome.error = std::move(error);
    if (!outcome.ok) {
        engine::Log::Debug(std::string("reconnection stopped at ") + ConnectionWatchdog::StepName(step) + ": " +
                           outcome.error);
    }
}

}  // namespace

ConnectionWatchdog::Verdict ConnectionWatchdog::OnLoss(const std::string& reason) {
    return reason == "duplicate_login" ? Verdict::TakenOver : Verdict::Retry;
}

ConnectionWatchdog::Verdict ConnectionWatchdog::OnAttempt(const Outcome& outcome) {
    // An unfinished attempt, a success and a failure before the login all give Retry, so callers
    // check `ok` before acting on the verdict.
    if (!outcome.done || outcome.ok || outcome.step != Step::Login) return Verdict::Retry;
    return OnRefusal(outcome.refusal);
}

ConnectionWatchdog::Verdict ConnectionWatchdog::OnRefusal(std::optional<int> refusal) {
    // No code means the server did not refuse the login, for example because the connection failed
    // on the way.
    if (!refusal) return Verdict::Retry;
    switch (*refusal) {
        case gs::login_error::kTokenRefused:
            return Verdict::TokenRefused;
        case gs::login_error::kServerError:
        case gs::login_error::kAlreadyLoggedIn:
            return Verdict::Retry;
        // A code not listed above stops the retries, so a new code that should be retried needs
        // its own case.
        default:
            return Verdict::Refused;
    }
}

const char* ConnectionWatchdog::StepName(Step step) {
    switch (step) {
        case Step::Probe:
            return "the reachability probe";
        case Step::Connect:
            return "connect";
        case Step::InitCrypto:
            return "crypto start-up";
        case Step::Login:
            return "login";
        case Step::Done:
            break;
    }
    return "done";
}

bool ConnectionWatchdog::DestroyServerLinkHost() {
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return false;
    engine::GameObject* host = engine->FindObject(ServerLink::kHostObjectName, true);
    // A host already marked destroyed counts as none, so it is not destroyed a second time.
    if (!host || host->destroyed()) return false;
    engine->Destroy(host);
    return true;
}

// The strings and the shared outcome are taken by value because the routine outlives the call that
// made it. The outcome is reset first, so a reused one cannot show an earlier attempt's result.
engine::Routine ConnectionWatchdog::Reconnect(std::string loginName, std::string password,
                                              std::shared_ptr<Outcome> outcome, std::string probeUrl) {
    *outcome = Outcome{};
    auto probe = std::make_shared<Reachability::Result>();
    co_await Reachability::Probe(probe, probeUrl);
    if (!probe->reachable) {
        Finish(*outcome, Step::Probe, probe->error.empty() ? "not reachable" : probe->error);
        co_return;
    }

    DestroyServerLinkHost();
    co_await engine::WaitForSeconds(kHostTeardownSeconds);

    auto connect = std::make_shared<LinkResult>();
    ServerLink::Connect(GameStats::zone, Succeeded(connect), Failed(connect));
    auto connected = engine::WaitUntil([connect] { return connect->reported; });
    // The callback may run inside Connect itself, as it does when the link's connected flag is
    // still set; awaiting only when nothing is reported avoids a needless suspension.
    if (!connect->reported) co_await connected;
    if (!connect->ok) {
        Finish(*outcome, Step::Connect, connect->error);
        co_return;
    }

    auto crypto = std::make_shared<LinkResult>();
    ServerLink::InitCrypto(Succeeded(crypto), Failed(crypto));
    auto cryptoReady = engine::WaitUntil([crypto] { return crypto->reported; });
    if (!crypto->reported) co_await cryptoReady;
    if (!crypto->ok) {
        Finish(*outcome, Step::InitCrypto, crypto->error);
        co_return;
    }

    auto login = std::make_shared<LinkResult>();
    ServerLink::Login(loginName, password, GameStats::zone, Succeeded(login), Failed(login));
    auto loggedIn = engine::WaitUntil([login] { return login->reported; });
    if (!login->reported) co_await loggedIn;
    if (!login->ok) {
        Finish(*outcome, Step::Login, login->error);
        co_return;
    }
    Finish(*outcome, Step::Done, "");
}

void RestartableRoutine::Restart(engine::Component* owner, engine::Routine routine) {
    Stop();
    // A null owner still stops the old routine and leaves the slot empty.
    handle_ = owner ? owner->StartCoroutine(std::move(routine)) : engine::RoutineHandle{};
}

void RestartableRoutine::Stop() {
    // Handles are never reused, so stopping one that already ended does nothing.
    if (engine::Engine* engine = engine::Engine::Current(); engine && handle_) engine->scheduler().Stop(handle_);
    handle_ = {};
}

bool RestartableRoutine::running() const {
    engine::Engine* engine = engine::Engine::Current();
    return engine && handle_ && engine->scheduler().IsRunning(handle_);
}
