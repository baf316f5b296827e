#pragma once

// The game on one device: "Main" (friends pass the device round) and "MultiplayerBot" (against the
// computer). Both hold the board of the local rules seated from the session record's player
// count, colour and names, the bar above it with the way out, and the result screen.

namespace scenes {

inline constexpr const char* kLocalGameScene = "Main";
inline constexpr const char* kComputerGameScene = "MultiplayerBot";

void BuildLocalGameScene();
void BuildComputerGameScene();

}  // namespace scenes
