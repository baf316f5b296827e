#pragma once

// The reconnection routine that every screen needing the game server runs to repair the
// connection, since the server link never reconnects by itself. One shape for all of them:
//
//   1. the reachability probe; a failure ends the routine;
//   2. the server link's host object ("ServerLink") is destroyed, which drops the old client, so
//      the next connect uses a fresh client with its handlers registered;
//   3. a wait of one second (game time);
//   4. ServerLink::Connect(GameStats::zone);
//   5. ServerLink::InitCrypto, then ServerLink::Login(loginName, password, GameStats::zone).
//
// The screen awaits it inside its own routine and reacts to the outcome itself (its continuation,
// its popup or its retry):
//
//     engine::Routine LobbyManager::Reconnect() {
//         auto outcome = std::make_shared<ConnectionWatchdog::Outcome>();
//         co_await ConnectionWatchdog::Reconnect(UserStats::userDetail->username,
//                                                SessionToken::Current(), outcome);
//         if (outcome->ok) ... ask for "ud" ... else ... start again ...
//     }
//     reconnect_.Restart(this, Reconnect());   // stops a running one first
//
// Because destroying the host object leaves the link's connected flag set, step 4 usually reports
// success at once after disconnecting, and the real connection is made inside step 5's Login.

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Routine.h"

namespace engine {
class Component;
}

class ConnectionWatchdog {
  public:
    // The step at which a reconnection stopped.
    enum class Step { Probe, Connect, InitCrypto, Login, Done };

    struct Outcome {
        bool done = false;        // the routine ended (success or a failed step)
        bool ok = false;          // logged in again
        Step step = Step::Probe;  // the failed step, or Done
        std::string error;        // the probe's or the link's failure text
        // The server refused the login (step Login) with this code (gs::login_error); nothing when
        // the login failed on the way or did not fail.
        std::optional<int> refusal;
    };

    // What a screen's reconnection does after a loss or a failed attempt.
    enum class Verdict {
        Retry,         // the connection went or a step failed on the way: try again
        TakenOver,     // the account signed in on another device: stop, retry nothing
        TokenRefused,  // the session token is no longer valid: clear it and sign in again
        Refused,       // any other refusal of the login: show the server's text, stop
    };
    // The verdict on a lost connection's reason ("duplicate_login": the session was taken over).
    static Verdict OnLoss(const std::string& reason);
    // The verdict on a finished attempt (Retry also for one that succeeded). A server that could not
    // decide (its own error) is tried again; so is a login the link refused for its own state.
    static Verdict OnAttempt(const Outcome& outcome);
    // The verdict on a failed login with the server's refusal code (ServerLink::lastLoginRefusal()).
    static Verdict OnRefusal(std::optional<int> refusal);

    // Seconds of game time between destroying the host object and connecting again.
    static constexpr double kHostTeardownSeconds = 1;

    // Runs the steps above for a zone login under `loginName` with `password` (the session token
    // for account logins, empty for the anonymous device-id login) and fills `outcome` when it
    // ends. `probeUrl` empty: the settings' probe address.
    static engine::Routine Reconnect(std::string loginName, std::string password, std::shared_ptr<Outcome> outcome,
                                     std::string probeUrl = "");

    // Destroys the server link's host object when one exists (at the end of the frame inside a
    // frame). True when there was one.
    static bool DestroyServerLinkHost();

    static const char* StepName(Step step);
};

// A routine slot of a component that is restarted, never queued: starting it stops the running
// instance first. Screens keep their reconnection routine (and similar ones) in one.
// A copy starts empty: it belongs to the copied component, not to the routine of the original.
class RestartableRoutine {
  public:
    RestartableRoutine() = default;
    RestartableRoutine(const RestartableRoutine&) {}
    RestartableRoutine& operator=(const RestartableRoutine&) = delete;

    // Stops the running instance, then starts `routine` owned by `owner`.
    void Restart(engine::Component* owner, engine::Routine routine);
    void Stop();
    bool running() const;

  private:
    engine::RoutineHandle handle_;
};
