#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

// The lobby's private-table and tournament screens: two buttons at the foot of the home page and
// the panels they open ("privateTablePanel" with its "privateCodePanel", "tournamentPanel" with its
// join dialog "joinNowObject"). Call after the lobby's other panels, before the dialogs.
void BuildContestEntries(engine::GameObject* canvas, engine::GameObject* homePage);

}  // namespace scenes
