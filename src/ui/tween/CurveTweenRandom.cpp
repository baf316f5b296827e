/*
 * Feeds a CurveTween one random leg after another from a coroutine, waiting out each leg before
 * choosing the next.
 */
#include "ui/tween/CurveTweenRandom.h"

#include <random>
#include <utility>

namespace {

float Uniform(float a, float b) {
    static std::mt19937 rng{std::random_device{}()};
    // The standard distribution requires its bounds in order, so reversed limits are swapped.
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    return std::uniform_real_distribution<float>(a, b)(rng);
}

}  // namespace

void CurveTweenRandom::OnEnable() {
    if (tweenComp) cr_.Start(*this, Run());
}

// Only the choice of new legs stops; a leg already started plays on in the CurveTween.
void CurveTweenRandom::OnDisable() { cr_.Stop(*this); }

engine::Routine CurveTweenRandom::Run() {
    for (;;) {
        if (!tweenComp) co_return;
        const float legDuration = duration * Uniform(durationMultiplierMin, durationMultiplierMax);
        // Takes effect only while the tween's start point has no reference object, since a
        // reference wins over the absolute value.
        tweenComp->startPoint.valAbsolute = tweenComp->endPoint.valAbsolute;
        // One factor scales all axes, so the points lie on a line through the origin: (10, 20, 0)
        // with 0.5 gives (5, 10, 0).
        tweenComp->endPoint.valAbsolute = val * Uniform(multiplierMin, multiplierMax);
        tweenComp->duration = legDuration;
        tweenComp->StartTween();
        // Waits at least one frame, so legs without duration never spin.
        co_await engine::WaitForSeconds(legDuration);
    }
}
