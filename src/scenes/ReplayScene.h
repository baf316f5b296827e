#pragma once

// "Replay": a finished online game played again on the board from the server's record, with its
// controls (pause, step, 1x / 2x / 4x), the result at the end and the check of the game's dice.

namespace scenes {

inline constexpr const char* kReplayScene = "Replay";

void BuildReplayScene();

}  // namespace scenes
