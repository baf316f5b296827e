#pragma once

#include "platform/engine/Component.h"

// An animation reduced to one number: setting `value` (0 at the start, 1 at the end) calls
// Animate, which turns it into positions, scales, colours, … of whatever the kind animates.
// Players (uAnimatorPlayer) run the value over time; a group passes it on to several animators.
class uAnimator : public engine::Component {
  public:
    float m_value = 0;

    float value() const { return m_value; }
    // Stores the value, then applies it.
    void SetValue(float v) {
        m_value = v;
        Animate(v);
    }

  protected:
    virtual void Animate(float value) = 0;
};
