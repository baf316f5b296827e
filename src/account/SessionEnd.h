#pragma once

// The end of a session that a silent reconnection must not try to repair: the account signed in on
// another device, its session token is no longer valid, or the server refused the login for another
// reason. The lobby and the game room hand every loss and every failed attempt to React and stop
// retrying when it returns true:
//
//     if (SessionEnd::React(ConnectionWatchdog::OnAttempt(*outcome), outcome->error)) co_return;
//
// Each reaction tells the player once and leads to the sign-in screen; none logs in again by itself.
#include <string>

#include "core/ConnectionWatchdog.h"

class SessionEnd {
  public:
    static constexpr const char* kTakenOverText = "You signed in on another device.";
    static constexpr const char* kExpiredText = "Your session has expired. Please sign in again.";

    // Retry: nothing, false. TakenOver: a popup with kTakenOverText and one button back to the
    // sign-in screen. TokenRefused: the stored session is cleared and the sign-in screen opens with
    // kExpiredText. Refused: a popup with the server's text and one button back to the sign-in screen.
    static bool React(ConnectionWatchdog::Verdict verdict, const std::string& serverText);

    // The notice the sign-in screen shows when it opens, taken once (empty: none).
    static std::string TakePendingNotice();

    // Drops the account from the device (its name and token) and from memory.
    static void ForgetStoredSession();
};
