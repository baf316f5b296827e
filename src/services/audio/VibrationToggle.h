#pragma once

#include "platform/engine/Component.h"

namespace engine {
class Toggle;
}

// Binds the toggle on its object to the vibration switch.
class VibrationToggle : public engine::Component {
    LUDO_COMPONENT(VibrationToggle)
  public:
    void VisitRefs(const engine::RefVisitor& v) override { v(toggle_); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Toggle* toggle_ = nullptr;
    int listener_ = 0;
};
