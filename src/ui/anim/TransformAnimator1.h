#pragma once

#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "ui/anim/ComponentAnimator.h"

// Which coordinates a transform animator writes.
enum class Space { None = 0, Local = 1, Global = 2 };

struct TransformAnimatorState1 : ComponentAnimatorState {
    engine::Vec3 position;
    engine::Vec3 eulerAngles;
    engine::Vec3 scale{1, 1, 1};
};

struct TransformAnimatorProperties1 : ComponentAnimatorProperties<TransformAnimatorState1> {
    Space position = Space::None;
    Space rotation = Space::None;
    Space scale = Space::Local;
};

// Moves, turns and scales objects between stored states: world or local position, world or local
// Euler angles (component by component), and local scale (a global scale is not animated).
class TransformAnimator1
    : public ComponentAnimator<engine::GameObject, TransformAnimatorState1, TransformAnimatorProperties1> {
    LUDO_COMPONENT(TransformAnimator1)
  protected:
    void AnimateComponent(engine::GameObject* target, const TransformAnimatorState1& s1,
                          const TransformAnimatorState1& s2, float f) override;
};
