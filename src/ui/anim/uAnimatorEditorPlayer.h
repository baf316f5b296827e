#pragma once

#include "ui/anim/uAnimatorExt.h"

// A scrub handle for an animator: whatever sets `value` (a slider of a tuning screen, a tool through the
// automation interface) sees the animator at that point on the next frame. Only a changed value is
// applied, so the animator's own players run undisturbed while nobody scrubs.
class uAnimatorEditorPlayer : public uAnimatorExt {
    LUDO_COMPONENT(uAnimatorEditorPlayer)
  public:
    float value = 0;
    // The value applied last; below 0 until the first frame, so that the first frame applies `value`.
    float lastValue = -1;

  protected:
    void Update() override {
        if (value == lastValue) return;
        if (uAnimator* a = anim()) {
            a->SetValue(value);
            lastValue = value;
        }
    }
};
