#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/ui/LayoutElement.h"
#include "ui/tween/OwnedRoutine.h"

// Tweens the preferred width and height of a layout element in game time. A size of -1 leaves
// that size alone: a target of -1 is never written, and a start of -1 starts from the
// element's current size (0 when that is unset too).
class LayoutElementTween : public engine::Component {
    LUDO_COMPONENT(LayoutElementTween)
  public:
    static constexpr float kLeave = -1;

    engine::LayoutElement* layoutElement = nullptr;  // the one on this object when not set
    bool beginOnEnable = false;
    float duration = 1;  // seconds
    float widthFrom = kLeave;
    float widthTo = kLeave;
    float heightFrom = kLeave;
    float heightTo = kLeave;
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);

    // Runs from the "from" sizes to the "to" sizes (the other way round when `reverse`) over
    // `tweenDuration` seconds (-1: `duration`). Does nothing when every size with a target is
    // already there; sets the targets at once when the duration is 0 or the object is hidden.
    void StartTween(bool reverse = false, float tweenDuration = -1);
    void Stop();

    void VisitRefs(const engine::RefVisitor& visit) override { visit(layoutElement); }

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    struct Span {
        float from;
        float to;
    };
    engine::Routine Run(Span width, Span height, float seconds);
    void Apply(Span width, Span height, float k);

    OwnedRoutine cr_;
};
