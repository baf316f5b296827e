/*
 * Turns the configured sizes into one Span per axis, settles directions and starting sizes, then
 * either runs a routine or writes the targets directly. Both ways go through Apply, which skips an
 * axis whose target is kLeave. The spans are passed by value, so changing the size fields affects
 * the next run.
 */
#include "ui/tween/LayoutElementTween.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void LayoutElementTween::OnEnable() {
    if (beginOnEnable) StartTween(false, duration);
}

void LayoutElementTween::Stop() { cr_.Stop(*this); }

void LayoutElementTween::StartTween(bool reverse, float tweenDuration) {
    // Comes before the early returns, so a call that finds nothing to do still ends the previous
    // run.
    Stop();
    if (!layoutElement) layoutElement = GetComponent<engine::LayoutElement>();
    if (!layoutElement) return;
    Span width{widthFrom, widthTo};
    Span height{heightFrom, heightTo};
    if (reverse) {
        // The swap also moves kLeave: with widthFrom -1 and widthTo 200, a reverse run has target
        // -1 and leaves the width alone.
        std::swap(width.from, width.to);
        std::swap(height.from, height.to);
    }
    const bool widthThere = width.to == kLeave || layoutElement->preferredWidth == width.to;
    const bool heightThere = height.to == kLeave || layoutElement->preferredHeight == height.to;
    if (widthThere && heightThere) return;

    // An unset size of -1 starts from 0, so halfway to 200 a linear curve gives 100 rather than
    // 99.5.
    auto startOf = [](float from, float current) { return from != kLeave ? from : std::max(current, 0.f); };
    width.from = startOf(width.from, layoutElement->preferredWidth);
    height.from = startOf(height.from, layoutElement->preferredHeight);
    const float seconds = tweenDuration == -1 ? duration : tweenDuration;
    if (seconds > 0 && gameObject()->activeInHierarchy()) {
        cr_.Start(*this, Run(width, height, seconds));
    } else {
        Apply(width, height, 1);
    }
}

void LayoutElementTween::Apply(Span width, Span height, float k) {
    if (!layoutElement) return;
    if (width.to != kLeave) layoutElement->preferredWidth = width.from + (width.to - width.from) * k;
    if (height.to != kLeave) layoutElement->preferredHeight = height.from + (height.to - height.from) * k;
}

engine::Routine LayoutElementTween::Run(Span width, Span height, float seconds) {
    float elapsed = 0;
    while (elapsed < seconds) {
        Apply(width, height, std::clamp(curve.Evaluate(elapsed / seconds), 0.f, 1.f));
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
    }
    // The targets exactly, whatever the curve's end.
    if (layoutElement) {
        // Written directly because Apply at the curve's last value could stop short of the target.
        if (width.to != kLeave) layoutElement->preferredWidth = width.to;
        if (height.to != kLeave) layoutElement->preferredHeight = height.to;
    }
}
