/*
 * Gives ComponentAnimator its canvas-group case: a state of one alpha and the step that blends two
 * such states.
 */
#pragma once

#include "platform/engine/ui/CanvasGroup.h"
#include "ui/anim/ComponentAnimator.h"

struct GroupAlphaAnimatorState : ComponentAnimatorState {
    float alpha = 1;
};

// Fades groups between the alphas of two states.
class GroupAlphaAnimator : public ComponentAnimator<engine::CanvasGroup, GroupAlphaAnimatorState> {
    LUDO_COMPONENT(GroupAlphaAnimator)
  protected:
    void AnimateComponent(engine::CanvasGroup* group, const GroupAlphaAnimatorState& s1,
                          const GroupAlphaAnimatorState& s2, float f) override {
        // Not clamped here; alphas 1 and 0.4 at f 0.5 give 0.7.
        group->alpha = s1.alpha + (s2.alpha - s1.alpha) * f;
    }
};
