/*
 * Tweens the position, angles or scale of an object between two points with a separate curve for
 * each axis. Run resets the elapsed time, advances it frame by frame and calls ApplyVal, which
 * works out both ends afresh and writes the result. onStart and onEnd listeners may restart or
 * stop the tween, so Run compares its number with runs_ after each event.
 */
#include "ui/tween/CurveTween.h"

#include <algorithm>

#include "platform/engine/Time.h"

void CurveTween::VisitRefs(const engine::RefVisitor& visit) {
    visit(target);
    visit(startPoint.valReference);
    visit(endPoint.valReference);
}

void CurveTween::OnEnable() {
    if (startOnEnable) StartTween();
}

void CurveTween::StartTween() {
    EndTween();
    const std::uint64_t run = ++runs_;
    cr_.Start(*this, Run(run));
}

void CurveTween::EndTween() {
    ++runs_;
    cr_.Stop(*this);
}

engine::GameObject* CurveTween::Target() const { return target ? target : gameObject(); }

engine::Vec3 CurveTween::ValueOf(const KeyPoint& point) const {
    const engine::GameObject* ref = point.valReference;
    // A reference takes precedence over the absolute value. It is read on every ApplyVal, so the
    // tween follows a reference that moves while it runs.
    if (!ref) return point.valAbsolute;
    switch (scope) {
        case Scope::Position:
            return space == Space::Local ? ref->localPosition() : ref->position();
        case Scope::Eulers:
            return space == Space::Local ? ref->localEulerAngles() : ref->eulerAngles();
        case Scope::Scale:
            return ref->localScale();
    }
    return point.valAbsolute;
}

void CurveTween::ApplyVal() {
    engine::GameObject* o = Target();
    if (!o) return;
    // Without a duration the tween counts as finished, so the curves are read at 1 and nothing is
    // divided by zero.
    const float t = duration > 0 ? elapsed_ / duration : 1.f;
    const engine::Vec3 from = ValueOf(startPoint);
    const engine::Vec3 to = ValueOf(endPoint);
    // The curve value is not clamped here, so a curve may overshoot: from 0 to 10 with a curve
    // value of 1.2 gives 12.
    const engine::Vec3 value{from.x + (to.x - from.x) * xCurve.Evaluate(t),
                             from.y + (to.y - from.y) * yCurve.Evaluate(t),
                             from.z + (to.z - from.z) * zCurve.Evaluate(t)};
    switch (scope) {
        case Scope::Position:
            space == Space::Local ? o->SetLocalPosition(value) : o->SetPosition(value);
            break;
        case Scope::Eulers:
            space == Space::Local ? o->SetLocalEulerAngles(value) : o->SetEulerAngles(value);
            break;
        case Scope::Scale:
            o->SetLocalScale(value);
            break;
    }
}

engine::Routine CurveTween::Run(std::uint64_t run) {
    for (;;) {
        onStart.Invoke();
        if (runs_ != run) co_return;  // a listener restarted or stopped the tween
        elapsed_ = 0;
        // Puts the object at the start of the curves before the delay, so it doesn't wait in its
        // old place.
        ApplyVal();
        if (initialDleay > 0) co_await engine::WaitForSeconds(initialDleay);
        while (elapsed_ < duration) {
            co_await engine::NextFrame();
            // Capped at the duration so the last step reads the curves at exactly 1: 0.98 plus a
            // 0.05-second frame becomes 1 for a duration of 1.
            elapsed_ = std::min(elapsed_ + engine::Time().deltaTime, duration);
            ApplyVal();
        }
        // Matters when there is no duration and the loop above is skipped: a reference that moved
        // during the delay is read once more.
        ApplyVal();
        onEnd.Invoke();
        if (runs_ != run || !loop) co_return;
        // A looping tween without duration still waits a frame between its runs.
        if (duration <= 0) co_await engine::NextFrame();
    }
}
