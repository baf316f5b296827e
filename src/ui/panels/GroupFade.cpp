/*
 * Runs one alpha fade at a time on a canvas group. FadeIn, FadeOut and enabling all lead to Fade,
 * which replaces the running coroutine and keeps the new one's handle in running_; Run then writes
 * the alpha frame by frame.
 */
#include "ui/panels/GroupFade.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/CanvasGroup.h"

void GroupFade::FadeIn(float seconds) { Fade(0, 1, seconds); }

void GroupFade::FadeOut(float seconds) { Fade(1, 0, seconds); }

bool GroupFade::running() const {
    return running_ && engine::Engine::Current() && engine::Engine::Current()->scheduler().IsRunning(running_);
}

void GroupFade::OnEnable() {
    if (whenEnabled == WhenEnabled::FadeIn) FadeIn();
    if (whenEnabled == WhenEnabled::FadeOut) FadeOut();
}

void GroupFade::Fade(float from, float to, float seconds) {
    if (!group) group = GetComponent<engine::CanvasGroup>();
    if (!group || !gameObject() || !gameObject()->activeInHierarchy()) return;
    if (seconds == -1) seconds = duration;
    if (running_) engine::Engine::Current()->scheduler().Stop(running_);
    running_ = StartCoroutine(Run(this, from, to, seconds));
}

engine::Routine GroupFade::Run(GroupFade* self, float from, float to, float seconds) {
    float elapsed = 0;
    self->group->alpha = from;
    while (elapsed < seconds) {
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
        // The loop is entered only while elapsed < seconds, so the divisor is above 0. Half way
        // through a linear fade-out k is 0.5 and so is the alpha.
        const float k = std::clamp(self->curve.Evaluate(std::min(elapsed / seconds, 1.f)), 0.f, 1.f);
        self->group->alpha = engine::Lerp(from, to, k);
    }
    // Needed for a curve that does not end on 1, and for a time of 0, where the loop is skipped.
    self->group->alpha = to;
    self->running_ = {};
}
