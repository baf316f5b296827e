#pragma once

#include "game/board/Player.h"

// A seat of the server game: every client that moves a token reports where it stopped (naming
// the token's owner), and the capture and turn check goes to the game session.
class Player_Multiplayer : public Player {
    LUDO_COMPONENT(Player_Multiplayer)
  public:
    // Sets "count", "userToken" and "TokenValue" on the local user, in this order.
    void UpdateTokenValue(int tokenValue, int count, const std::string& owner) override;
    void SetMoveParent(Tokens* /*token*/) override {}
    // Hands the stopped token's place number to the session's capture check.
    void CheckPlayerPoint(bool reachedHome) override;

  protected:
    void OnEnable() override { Player::OnEnable(); }
};
