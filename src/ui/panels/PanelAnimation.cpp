/*
 * Moves, turns, scales and fades a panel's object between a preset's close and open values.
 * StartAnim freezes one run with Plan, then either applies its end at once or hands it to the Play
 * coroutine, which advances `elapsed_` each frame and writes values through Apply. The direction
 * comes from the panel's state at that moment, so the panel must already have switched when
 * StartAnim is called. `run_` outlives the run so that ResetAnim can return to its start, and
 * `running_` is the handle by which a run is stopped or queried.
 */
#include "ui/panels/PanelAnimation.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "ui/panels/Panel.h"

std::shared_ptr<const PanelAnimationPreset> PanelAnimationPreset::Pop() {
    // Built on the first call and shared by later ones, so it is handed out as const: a change for
    // one panel would show in the others.
    static const auto preset = [] {
        auto p = std::make_shared<PanelAnimationPreset>();
        p->openDuration = 0.2f;
        p->closeDuration = 0.15f;
        p->closeScale = {0.8f, 0.8f, 1};
        return p;
    }();
    return preset;
}

std::shared_ptr<const PanelAnimationPreset> PanelAnimationPreset::Fade() {
    static const auto preset = [] {
        auto p = std::make_shared<PanelAnimationPreset>();
        p->openDuration = 0.2f;
        p->closeDuration = 0.2f;
        return p;
    }();
    return preset;
}

// Builds a new preset on each call, because the offset depends on `distance`. With 1280, closePos
// is (0, -1280, 0), so opening runs y from -1280 up to 0.
std::shared_ptr<const PanelAnimationPreset> PanelAnimationPreset::SlideFromBottom(float distance) {
    auto p = std::make_shared<PanelAnimationPreset>();
    p->openDuration = 0.3f;
    p->closeDuration = 0.25f;
    p->closePos = {0, -distance, 0};
    p->fade = false;
    return p;
}

std::shared_ptr<const PanelAnimationPreset> PanelAnimationPreset::SlideFromRight(float distance) {
    auto p = std::make_shared<PanelAnimationPreset>();
    p->openDuration = 0.25f;
    p->closeDuration = 0.2f;
    p->closePos = {distance, 0, 0};
    p->fade = false;
    return p;
}

PanelAnimation* PanelAnimation::Attach(Panel* panel, std::shared_ptr<const PanelAnimationPreset> preset) {
    if (!panel || !panel->gameObject()) return nullptr;
    engine::GameObject* object = panel->gameObject();
    auto* anim = object->AddComponent<PanelAnimation>();
    anim->panel = panel;
    anim->targetTransform = object;
    anim->group = object->GetComponent<engine::CanvasGroup>();
    // Must come before the preset is moved into the component below: after the move the parameter
    // is null and its `fade` could not be read.
    if (!anim->group && preset && preset->fade) anim->group = object->AddComponent<engine::CanvasGroup>();
    anim->preset = std::move(preset);
    panel->openAnim = anim;
    panel->closeAnim = anim;
    return anim;
}

float PanelAnimation::Duration() const {
    if (!preset || !panel) return 0;
    // Answers for the change that comes next, so ask before the panel switches. Plan reads the
    // same state after the switch, which is why an active panel means closing here and opening
    // there.
    return const_cast<Panel*>(panel)->isActive() ? preset->closeDuration : preset->openDuration;
}

// Reads `preset` and `panel` unchecked; StartAnim tests both before calling.
PanelAnimation::Run PanelAnimation::Plan() const {
    Run r;
    const PanelAnimationPreset& p = *preset;
    r.opening = panel->isActive();
    if (r.opening) {
        r.total = p.openDuration;
        r.pos0 = p.closePos, r.pos1 = p.openPos;
        r.rot0 = p.closeRot, r.rot1 = p.openRot;
        r.scale0 = p.closeScale, r.scale1 = p.openScale;
        r.alpha0 = 0, r.alpha1 = 1;
    } else {
        r.total = p.closeDuration;
        r.pos0 = p.openPos, r.pos1 = p.closePos;
        r.rot0 = p.openRot, r.rot1 = p.closeRot;
        r.scale0 = p.openScale, r.scale1 = p.closeScale;
        r.alpha0 = 1, r.alpha1 = 0;
    }
    // A property whose two ends are equal is left untouched, so its current value on the target
    // survives. Pop, for example, scales from 0.8 to 1 but has equal positions and rotations, so
    // only scale and alpha are written.
    r.movesPos = !(r.pos0 == r.pos1);
    r.turns = !(r.rot0 == r.rot1);
    r.scales = !(r.scale0 == r.scale1);
    r.fades = group && p.fade;
    return r;
}

void PanelAnimation::Apply(const Run& run, float value) const {
    if (run.movesPos) {
        const engine::Vec3 p = engine::Vec3::Lerp(run.pos0, run.pos1, value);
        targetTransform->rect().anchoredPosition = p.xy();
    }
    if (run.turns) targetTransform->SetLocalEulerAngles(engine::Vec3::Lerp(run.rot0, run.rot1, value));
    if (run.scales) targetTransform->SetLocalScale(engine::Vec3::Lerp(run.scale0, run.scale1, value));
    // The curve may leave the range 0 to 1, so the value is clamped to keep alpha between its two
    // ends.
    if (run.fades) group->alpha = engine::Lerp(run.alpha0, run.alpha1, engine::Clamp01(value));
}

void PanelAnimation::StartAnim() {
    if (!panel || !targetTransform || !preset) return;
    // The old coroutine has to end before `run_` and `elapsed_` are replaced, or two runs would
    // advance the same clock and write to the same target.
    StopAnim();
    run_ = Plan();
    elapsed_ = 0;
    if (!gameObject() || !gameObject()->activeInHierarchy()) {
        // Nothing can run here: land on the end at once.
        Apply(run_, 1);
        return;
    }
    // Play receives its own copy of the run; `run_` stays behind for ResetAnim.
    running_ = StartCoroutine(Play(this, run_));
}

void PanelAnimation::StopAnim() {
    // Without a current engine there is no scheduler to ask, yet the handle is still cleared. The
    // target keeps the values of the last step.
    if (running_ && engine::Engine::Current()) engine::Engine::Current()->scheduler().Stop(running_);
    running_ = {};
}

void PanelAnimation::ResetAnim() {
    StopAnim();
    if (!panel || !targetTransform || !preset) return;
    const auto& curve = run_.opening ? preset->openCurve : preset->closeCurve;
    // Before the first StartAnim, `run_` has every change flag false, so this writes nothing.
    Apply(run_, run_.total > 0 ? curve.Evaluate(0) : 0);
}

bool PanelAnimation::running() const {
    return running_ && engine::Engine::Current() && engine::Engine::Current()->scheduler().IsRunning(running_);
}

engine::Routine PanelAnimation::Play(PanelAnimation* self, Run run) {
    // Copied, so the run keeps its curve even if the component's preset is replaced midway.
    const engine::AnimationCurve curve = run.opening ? self->preset->openCurve : self->preset->closeCurve;
    auto valueAt = [&](float elapsed) { return run.total > 0 ? curve.Evaluate(elapsed / run.total) : 0.f; };
    self->Apply(run, valueAt(0));
    self->onStart.Invoke();
    while (self->elapsed_ < run.total) {
        co_await engine::NextFrame();
        // Capped at the total so the last step evaluates the curve at exactly 1: with a total of
        // 0.2 and frames of 0.15, elapsed goes 0.15, then 0.2 instead of 0.3. A total of 0 skips
        // the loop.
        self->elapsed_ = std::min(self->elapsed_ + engine::Time().deltaTime, run.total);
        self->Apply(run, valueAt(self->elapsed_));
    }
    // Lands exactly on the end values even when the curve does not finish at 1.
    self->Apply(run, 1);
    // Cleared before onEnd, so a listener that starts a new run neither stops this coroutine from
    // within nor has its new handle wiped afterwards.
    self->running_ = {};
    self->onEnd.Invoke();
}
