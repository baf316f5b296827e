#pragma once

#include <vector>

#include "ui/anim/uAnimator.h"

// Drives several animators with one value.
class uAnimatorGroup : public uAnimator {
    LUDO_COMPONENT(uAnimatorGroup)
  public:
    std::vector<uAnimator*> animators;

    void VisitRefs(const engine::RefVisitor& v) override {
        for (auto*& a : animators) v(a);
    }

  protected:
    // Sets the value on every entry that is set.
    void Animate(float value) override {
        for (uAnimator* a : animators)
            if (a) a->SetValue(value);
    }
};
