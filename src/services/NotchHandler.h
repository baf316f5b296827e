#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}

// Fits its own object to the display's safe area: when it wakes and in every frame in which
// the safe area changed (a rotation, a new window size), the object's anchors are set to the
// safe area as fractions of the screen.
class NotchHandler : public engine::Component {
    LUDO_COMPONENT(NotchHandler)
  public:
    engine::GameObject* Panel = nullptr;  // its own object
    engine::Rect LastSafeArea;            // the safe area last applied

    void VisitRefs(const engine::RefVisitor& v) override { v(Panel); }

  protected:
    void Awake() override;
    void Update() override;

  private:
    void Refresh();
    void ApplySafeArea(const engine::Rect& area);
};
