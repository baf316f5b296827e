#pragma once

// The lobby's reconnection attempt: the reachability probe, a fresh server-link host, then
// Connect, InitCrypto and the account login with the session token. The lobby awaits it inside its
// own retry loop.
//
//     auto outcome = std::make_shared<LobbyReconnection::Outcome>();
//     co_await LobbyReconnection::Attempt(name, token, outcome);
//     if (outcome->ok) ... else ... try again ...

#include <memory>
#include <string>

#include "platform/engine/Routine.h"

namespace LobbyReconnection {

struct Outcome {
    bool done = false;
    bool ok = false;
    std::string error;  // what failed, for the log
};

// Seconds of game time between dropping the old host object and connecting again.
inline constexpr double kHostTeardownSeconds = 1;

// One attempt; fills `outcome` when it ends. Stopping the routine drops the attempt.
engine::Routine Attempt(std::string loginName, std::string password, std::shared_ptr<Outcome> outcome);

// The session token of the signed-in account (empty when there is none).
std::string CurrentSessionToken();

}  // namespace LobbyReconnection
