#pragma once

#include "platform/engine/GameObject.h"
#include "ui/anim/ComponentAnimator.h"
#include "ui/anim/TransformAnimator1.h"

struct TransformAnimatorState : ComponentAnimatorState {
    engine::GameObject* source = nullptr;  // the reference object whose place this state takes
};

struct TransformAnimatorProperties : ComponentAnimatorProperties<TransformAnimatorState> {
    Space position = Space::None;
    Space rotation = Space::None;
    Space scale = Space::Local;
};

// Moves, turns and scales objects between the places of reference objects: world or local
// position, world or local rotation (normalised linear interpolation of the turn, not clamped,
// so values past 0–1 overshoot), and local scale (a global scale is not animated).
class TransformAnimator
    : public ComponentAnimator<engine::GameObject, TransformAnimatorState, TransformAnimatorProperties> {
    LUDO_COMPONENT(TransformAnimator)
  public:
    // The angle in degrees of the normalised linear blend of two turns about the screen's axis.
    static float NlerpAngle(float fromDegrees, float toDegrees, float f);

    void VisitRefs(const engine::RefVisitor& v) override;

  protected:
    void AnimateComponent(engine::GameObject* target, const TransformAnimatorState& s1,
                          const TransformAnimatorState& s2, float f) override;
};
