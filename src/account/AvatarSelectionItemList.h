#pragma once

#include "game/session/Subscription.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/Event.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

// One choice of the avatar catalogue: marks itself while it is the user's avatar, and its button
// raises OnUpdate with its id (AvatarSelection sends it).
class AvatarSelectionItemList : public engine::Component {
    LUDO_COMPONENT(AvatarSelectionItemList)
  public:
    int id = 0;
    engine::GameObject* selectIcon = nullptr;
    engine::Button* button = nullptr;

    static inline engine::Event<int> OnUpdate;

    // Shows selectIcon exactly when id is the user's avatar.
    void ShowSelection();

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription<> dataUpdated_;
    int clickListener_ = 0;
};
