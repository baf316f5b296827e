#pragma once

#include "game/board/PlayerProfile.h"

// The panel of the server game: a tap on the dice asks the server for a roll ("dd"), the admin
// panel asks for a given face ("dnu"), and the turn goes back to the server when the roll allows
// no move. Only the local player's own seat sends anything; every client animates every roll.
class PlayerProfile_Multiplayer : public PlayerProfile {
    LUDO_COMPONENT(PlayerProfile_Multiplayer)
  public:
    // On the local player's own turn: indicators hidden, buttons off, "dd" asked.
    void OnDiceClick() override;
    // Sets "turnId", "turnOver" and "turnOverPlayer" for the local player's own seat, unless paused.
    void OnShiftTurn() override;
    // Sets the user variable "dd" to the local user name.
    void GetDiceNumber();
    // The admin dice panel: asks for the face `getDice` on the local player's own turn.
    void GetTestDiceNumber(int getDice);
};
