#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

class GameRoom;

// A trigger of the game scene: a pong whose lag is weak shows the room's weak-connection banners,
// a poor one its poor-connection banners (each at most once per 10 seconds).
class LagBanners : public engine::Component {
    LUDO_COMPONENT(LagBanners)
  public:
    GameRoom* room = nullptr;

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<int> pongs_;
};
