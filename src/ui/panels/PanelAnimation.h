#pragma once

#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "ui/panels/AnimationBase.h"

namespace engine {
class CanvasGroup;
class GameObject;
}  // namespace engine
class Panel;

// How a panel moves when it opens and closes, shared by the panels that use it: opening runs
// from the close values to the open values, closing the other way. Positions are anchored
// positions (x, y) of the target's rectangle.
struct PanelAnimationPreset {
    engine::AnimationCurve openCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine::AnimationCurve closeCurve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    float openDuration = 0.25f;
    float closeDuration = 0.2f;
    engine::Vec3 openPos{0, 0, 0};
    engine::Vec3 closePos{0, 0, 0};
    engine::Vec3 openRot{0, 0, 0};
    engine::Vec3 closeRot{0, 0, 0};
    engine::Vec3 openScale{1, 1, 1};
    engine::Vec3 closeScale{1, 1, 1};
    bool fade = true;

    // Ready-made presets for the screens (one shared instance each).
    // Grows from 80 % while fading in; shrinks back while fading out. For dialogs.
    static std::shared_ptr<const PanelAnimationPreset> Pop();
    // Fades only.
    static std::shared_ptr<const PanelAnimationPreset> Fade();
    // Rises from `distance` units below its place (bottom sheets).
    static std::shared_ptr<const PanelAnimationPreset> SlideFromBottom(float distance = 1280);
    // Comes in from `distance` units to the right (pages of a flow).
    static std::shared_ptr<const PanelAnimationPreset> SlideFromRight(float distance = 720);
};

// The preset-driven panel animation. It plays only with a panel and a target set; alpha is
// animated only with a fade group set and the preset's `fade` on. Game time.
//
//     PanelAnimation::Attach(panel, PanelAnimationPreset::Pop());   // opening and closing
class PanelAnimation : public AnimationBase {
    LUDO_COMPONENT(PanelAnimation)
  public:
    Panel* panel = nullptr;
    std::shared_ptr<const PanelAnimationPreset> preset;
    engine::CanvasGroup* group = nullptr;
    engine::GameObject* targetTransform = nullptr;

    // Adds a PanelAnimation to the panel's object with the panel, the preset, its object as the
    // target and its fade group (added when missing, when the preset fades), and makes it the
    // panel's opening and closing animation.
    static PanelAnimation* Attach(Panel* panel, std::shared_ptr<const PanelAnimationPreset> preset);

    // The closing duration while the panel is open, the opening one while it is closed.
    float Duration() const override;
    void StartAnim() override;
    void StopAnim() override;
    // Stops and applies the value at the start of the run.
    void ResetAnim() override;
    bool running() const;

    void VisitRefs(const engine::RefVisitor& v) override {
        v(panel);
        v(group);
        v(targetTransform);
    }

  private:
    // One run: from and to values, and which of them change.
    struct Run {
        bool opening = true;
        float total = 0;
        engine::Vec3 pos0, pos1, rot0, rot1, scale0, scale1;
        float alpha0 = 1, alpha1 = 1;
        bool movesPos = false, turns = false, scales = false, fades = false;
    };
    Run Plan() const;
    void Apply(const Run& run, float value) const;
    static engine::Routine Play(PanelAnimation* self, Run run);

    Run run_;
    float elapsed_ = 0;
    engine::RoutineHandle running_;
};
