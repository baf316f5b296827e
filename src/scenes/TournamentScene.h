#pragma once

namespace scenes {

inline constexpr const char* kTournamentScene = "Tournament";

// The scene "Tournament": the game scene of a contest table (see LudoScene.h).
void BuildTournamentScene();

}  // namespace scenes
