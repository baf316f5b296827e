/*
 * Paints graphics along a gradient from a coroutine, one sample a frame. StartTween cancels the
 * previous run before numbering the next, and Run compares that number after onEnd to decide
 * whether it may loop. Disabling the component ends the run.
 */
#include "ui/tween/ColorTween2.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void ColorTween2::VisitRefs(const engine::RefVisitor& visit) {
    visit(target);
    for (auto*& t : additionalTargets) visit(t);
}

void ColorTween2::OnEnable() {
    if (startOnEnable) StartTween();
}

void ColorTween2::StartTween() {
    EndTween();
    if (!target) target = GetComponent<engine::Graphic>();
    // EndTween has already raised the count; raising it again gives this run a number that the
    // next start or stop will make stale.
    const std::uint64_t run = ++runs_;
    cr_.Start(*this, Run(run));
}

void ColorTween2::EndTween() {
    ++runs_;
    cr_.Stop(*this);
}

void ColorTween2::Write(engine::Color color) const {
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

engine::Routine ColorTween2::Run(std::uint64_t run) {
    for (;;) {
        if (initialDleay > 0) co_await engine::WaitForSeconds(initialDleay);
        if (duration > 0) {
            float elapsed = 0;
            while (elapsed < duration) {
                Write(gradient.Evaluate(elapsed / duration));
                co_await engine::NextFrame();
                elapsed += engine::Time().deltaTime;
            }
        }
        // Samples in the loop stay below 1: with a duration of 1 and frames of 0.4 seconds they
        // fall at 0, 0.4 and 0.8, and the gradient's end is painted here.
        Write(gradient.Evaluate(1));
        onEnd.Invoke();
        // A listener may have restarted or stopped the tween; this run then ends here.
        if (runs_ != run || !loop || duration <= 0) co_return;
    }
}
