#pragma once

#include <memory>

#include "platform/engine/Component.h"

namespace engine {
class GameObject;
}
namespace Delayed {
class ActionBase;
}

// Small actions on its own object for buttons and events set up in the scene.
class ObjectExt : public engine::Component {
    LUDO_COMPONENT(ObjectExt)
  public:
    // Flips the object's own active state.
    void ToggleActive();
    // Takes the reference's local position with x negated.
    void CopyPositionInvertedX(const engine::GameObject* reference);
    void ResetLocalPosition();
    // ResetLocalPosition 0.1 s (game time) later.
    void ResetLocalPositionDelayed();

  private:
    std::shared_ptr<Delayed::ActionBase> pending_;
};
