#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}

// Shows the player-wait screen when the scene starts and closes it when the entry fees are taken.
class CollectBootData : public engine::Component {
    LUDO_COMPONENT(CollectBootData)
  public:
    engine::GameObject* playerWaitScreen = nullptr;

    // Subscribed to GameRoom::OnCollectBoot.
    void OnCollectBoot();

    void VisitRefs(const engine::RefVisitor& v) override { v(playerWaitScreen); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    Subscription<> listener_;
};
