/*
 * Plays a panel's opening or closing as a joint change of alpha and scale. StartAnim picks the
 * direction from the panel's state and starts Run, which writes each frame through Apply; running_
 * holds the one live run, and StopAnim ends it without raising onEnd.
 */
#include "ui/panels/PanelAnim.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "ui/panels/Panel.h"

void PanelAnim::Resolve() {
    if (!panel) panel = GetComponent<Panel>();
    if (!group) group = GetComponent<engine::CanvasGroup>();
    if (!targetTransform) targetTransform = gameObject();
}

void PanelAnim::StartAnim() {
    Resolve();
    if (!gameObject() || !gameObject()->activeInHierarchy() || !group) return;
    StopAnim();
    // Without a panel each run is an opening one.
    const bool opening = !panel || panel->isActive();
    if (opening) {
        running_ = StartCoroutine(Run(this, 0, 1, startScale, {1, 1, 1}));
    } else {
        running_ = StartCoroutine(Run(this, 1, 0, {1, 1, 1}, endScale));
    }
}

void PanelAnim::StopAnim() {
    if (running_ && engine::Engine::Current()) engine::Engine::Current()->scheduler().Stop(running_);
    running_ = {};
}

void PanelAnim::ResetAnim() {
    // Comes first, or a live run would overwrite the alpha on its next frame.
    StopAnim();
    Resolve();
    if (group) group->alpha = 1;
}

bool PanelAnim::running() const {
    return running_ && engine::Engine::Current() && engine::Engine::Current()->scheduler().IsRunning(running_);
}

void PanelAnim::Apply(float alpha, engine::Vec3 scale) {
    if (group) group->alpha = alpha;
    if (targetTransform) targetTransform->SetLocalScale(scale);
}

engine::Routine PanelAnim::Run(PanelAnim* self, float alphaFrom, float alphaTo, engine::Vec3 scaleFrom,
                               engine::Vec3 scaleTo) {
    self->Apply(alphaFrom, scaleFrom);
    self->onStart.Invoke();
    float elapsed = 0;
    while (elapsed < self->d) {
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
        const float k = std::clamp(self->curve.Evaluate(self->d > 0 ? elapsed / self->d : 1), 0.f, 1.f);
        self->Apply(engine::Lerp(alphaFrom, alphaTo, k), engine::Vec3::Lerp(scaleFrom, scaleTo, k));
    }
    // Lands on the exact end values whatever the curve gave last.
    self->Apply(alphaTo, scaleTo);
    // Cleared before onEnd because listeners may hide the object, which leads to StopAnim, or
    // start a new run, whose handle would be lost if this came afterwards.
    self->running_ = {};
    self->onEnd.Invoke();
}
