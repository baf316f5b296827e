#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"

namespace engine {
class CanvasGroup;
}

// Fades a fade group in or out over a time (game time), by a curve, ending on the target alpha.
class GroupFade : public engine::Component {
    LUDO_COMPONENT(GroupFade)
  public:
    enum class WhenEnabled { DoNothing = 0, FadeIn = 1, FadeOut = 2 };

    engine::CanvasGroup* group = nullptr;  // the one on this object when not set
    float duration = 0.3f;
    engine::AnimationCurve curve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    WhenEnabled whenEnabled = WhenEnabled::DoNothing;

    // Alpha 0 -> 1 over `seconds` (`duration` when -1). Only with the object shown and a group.
    void FadeIn(float seconds = -1);
    // Alpha 1 -> 0 likewise.
    void FadeOut(float seconds = -1);
    bool running() const;

    void VisitRefs(const engine::RefVisitor& v) override { v(group); }

  protected:
    void OnEnable() override;

  private:
    void Fade(float from, float to, float seconds);
    static engine::Routine Run(GroupFade* self, float from, float to, float seconds);
    engine::RoutineHandle running_;
};
