#pragma once

#include "platform/engine/GameObject.h"
#include "ui/anim/uAnimator.h"

// A component beside an animator that works on it (players, previews).
class uAnimatorExt : public engine::Component {
  public:
    uAnimator* m_anim = nullptr;

    // The set animator or, while none is set, the animator on the same object (looked up each
    // time, so that an animator added later is found); null when there is neither.
    uAnimator* anim() const {
        if (m_anim) return m_anim;
        return gameObject() ? gameObject()->GetComponent<uAnimator>() : nullptr;
    }
    void SetAnim(uAnimator* a) { m_anim = a; }

    void VisitRefs(const engine::RefVisitor& v) override { v(m_anim); }
};
