#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"

// Curves that code without a scene reference can use.
struct CurvesCollection {
    // The straight line from (0, 0) to (1, 1).
    static const engine::AnimationCurve linear;
};

// Carries a linear curve set in the scene and publishes it as Curves::linear when it is created,
// so that static code uses the scene's version.
class Curves : public engine::Component {
    LUDO_COMPONENT(Curves)
  public:
    engine::AnimationCurve m_linear = engine::AnimationCurve::Linear(0, 0, 1, 1);

    // The last published curve; the straight line from (0, 0) to (1, 1) until a Curves wakes up.
    static engine::AnimationCurve linear;

  protected:
    void Awake() override { linear = m_linear; }
};
