#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

// Hands each missed-turn count to the player's panel (its five chance marks).
class MissCountData : public engine::Component {
    LUDO_COMPONENT(MissCountData)
  public:
    // Subscribed to GameRoom::OnMissCountLoaded.
    void OnMissCountLoaded();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> listener_;
};
