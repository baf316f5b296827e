#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "ui/panels/AnimationBase.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine
class Panel;

// The simple panel animation: opening fades in from alpha 0 while growing from `startScale`;
// closing fades out while shrinking to `endScale`; `d` seconds of game time either way. It plays
// only while its object is shown and a fade group exists.
class PanelAnim : public AnimationBase {
    LUDO_COMPONENT(PanelAnim)
  public:
    Panel* panel = nullptr;                         // the Panel on this object when not set
    engine::CanvasGroup* group = nullptr;           // the fade group on this object when not set
    engine::GameObject* targetTransform = nullptr;  // this object when not set
    float d = 0.2f;
    engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::Vec3 startScale{0.5f, 0.5f, 1};
    engine::Vec3 endScale{0.2f, 0.2f, 1};

    float Duration() const override { return d; }
    // Fades in when the panel is open, out when it is closed.
    void StartAnim() override;
    void StopAnim() override;
    // Stops and sets alpha 1.
    void ResetAnim() override;
    bool running() const;

    void VisitRefs(const engine::RefVisitor& v) override {
        v(panel);
        v(group);
        v(targetTransform);
    }

  private:
    void Resolve();
    void Apply(float alpha, engine::Vec3 scale);
    static engine::Routine Run(PanelAnim* self, float alphaFrom, float alphaTo, engine::Vec3 scaleFrom,
                               engine::Vec3 scaleTo);
    engine::RoutineHandle running_;
};
