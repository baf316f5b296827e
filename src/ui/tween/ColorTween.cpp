/*
 * Paints graphics along a list of key colours from a coroutine. StartTween ends the previous run
 * and gives the new one a number; Run then writes ColorAt once a frame, finishes on the last key
 * and raises onEnd. Enabling can start the tween and disabling ends it.
 */
#include "ui/tween/ColorTween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void ColorTween::VisitRefs(const engine::RefVisitor& visit) {
    visit(target);
    for (auto*& t : additionalTargets) visit(t);
}

void ColorTween::OnEnable() {
    if (startOnEnable) StartTween();
}

void ColorTween::StartTween() {
    EndTween();
    if (!target) target = GetComponent<engine::Graphic>();
    const std::uint64_t run = ++runs_;
    cr_.Start(*this, Run(run));
}

void ColorTween::EndTween() {
    // Changing the number lets a run that is inside its own onEnd call notice the stop and return.
    ++runs_;
    cr_.Stop(*this);
}

engine::Color ColorTween::ColorAt(float elapsed) const {
    if (keyColors.empty()) return engine::Color::White();
    const std::size_t count = keyColors.size();
    // One key has no segment to divide by, so it is returned directly.
    if (count == 1 || duration <= 0) return keyColors.back();
    const float segment = duration / static_cast<float>(count - 1);
    const float clamped = std::clamp(elapsed, 0.f, duration);
    // Three keys over 1 second make segments of 0.5: at 0.75 the index is 1 and the local part
    // 0.5. At exactly 1 the division gives 2, and the cap to 1 keeps index + 1 inside the list.
    const auto index = std::min(static_cast<std::size_t>(std::floor(clamped / segment)), count - 2);
    const float local = engine::Clamp01((clamped - segment * static_cast<float>(index)) / segment);
    return engine::Color::Lerp(keyColors[index], keyColors[index + 1], local);
}

void ColorTween::Write(engine::Color color) const {
    auto paint = [&](engine::Graphic* g) {
        if (!g) return;
        if (alphaOnly) {
            g->color.a = color.a;
        } else {
            g->color = color;
        }
    };
    paint(target);
    for (auto* g : additionalTargets) paint(g);
}

engine::Routine ColorTween::Run(std::uint64_t run) {
    for (;;) {
        if (initialDleay > 0) co_await engine::WaitForSeconds(initialDleay);
        // Without a duration no frame is awaited here, which is why the test at the end of the
        // pass finishes even a looping tween.
        if (duration > 0) {
            float elapsed = 0;
            while (elapsed < duration) {
                if (!keyColors.empty()) Write(ColorAt(elapsed));
                co_await engine::NextFrame();
                elapsed += engine::Time().deltaTime;
            }
        }
        // The frame loop ends before painting the full duration, so the last key is written here.
        // When looping without a delay, the first key replaces it in the same frame.
        if (!keyColors.empty()) Write(keyColors.back());
        onEnd.Invoke();
        // A listener may have restarted or stopped the tween; this run then ends here.
        if (runs_ != run || !loop || duration <= 0) co_return;
    }
}
