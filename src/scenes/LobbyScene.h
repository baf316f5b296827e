#pragma once

namespace scenes {

// The lobby scene "Lobby": the header with the player's name, number and balance; the pages of
// the MenuManager (home with the mode buttons, wallet, more) and its menu bar; the table list
// with its player-count buttons and mode information; the deposit, daily-bonus and rating
// panels; and the scene's dialogs. Objects are named after the component fields that hold them.
void BuildLobbyScene();

}  // namespace scenes
