#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// Turns the object's world Euler angles by `speed` every frame (game time).
class AutoRotate : public engine::Component {
    LUDO_COMPONENT(AutoRotate)
  public:
    engine::Vec3 speed;  // degrees per second, per axis

  protected:
    void Update() override;
};
