#pragma once

// Small helpers the board's components share: who the local user is, names compared the way the
// board compares them, the app log, sounds, analytics and the picture look-ups behind BoardHooks.

#include <string>
#include <string_view>

#include "core/SessionRecords.h"
#include "platform/device/Analytics.h"

namespace board_support {

// The signed-in user's name; empty before sign-in.
std::string LocalUserName();
// Equal ignoring the case of ASCII letters.
bool SameNameIgnoreCase(std::string_view a, std::string_view b);
// The local date and time as log lines show it ("2024-05-01 10:20:30").
std::string NowText();
// A line for the app's log file (and the debug log).
void AppLog(const std::string& line);
void PlaySfx(const std::string& name);
// A short buzz of the device (when vibration is on): the player's turn, a capture, the result.
void Vibrate();
// A design event; "name" and "room" are added.
void DesignEvent(const std::string& name, double value, const device::Analytics::Fields& extra = {});

// The look-ups of BoardHooks, with the built-in tables while a hook is empty.
std::string DiceSprite(int face, int colour);
std::string AnimDiceSprite(int frame, int colour);
int AnimDiceLength();
std::string TokenAnimSprite(TokenColor colour);

// The avatar picture of an avatar number.
std::string AvatarSprite(int avatar);

}  // namespace board_support
