#pragma once

// The game scenes: "Ludo" (a table) and "Tournament" (a contest table). Both hold the board with
// its four seats, the room component and the seating, turn and result components, the waiting
// screen, the exit panel, the connection banners and the reconnecting panel, the result screen,
// the missed-turn notice, the tournament clock and the admin dice panel. They differ only in the
// title and in the clock, which a contest shows from the start of its game.

namespace scenes {

inline constexpr const char* kLudoScene = "Ludo";

enum class GameSceneKind { Table, Contest };

// The scene "Ludo".
void BuildLudoScene();
// What both game scenes build.
void BuildGameScene(GameSceneKind kind);

}  // namespace scenes
