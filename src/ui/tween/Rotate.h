#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

// Spins the object about its y axis at 100 degrees per second (game time), from the world
// Euler angles it had when it started.
class Rotate : public engine::Component {
    LUDO_COMPONENT(Rotate)
  public:
    static constexpr float kDegreesPerSecond = 100;

  protected:
    void Start() override;
    void Update() override;

  private:
    engine::Vec3 angles_;
};
