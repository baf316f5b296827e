#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

// Hands each dice result to the panel of the player who rolled, which animates the die and marks
// the playable tokens.
class DiceNumberData : public engine::Component {
    LUDO_COMPONENT(DiceNumberData)
  public:
    // Subscribed to GameRoom::OnGetDice: plays "diceMove" and animates the roller's panel.
    void OnGetDice();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> listener_;
};
