/*
 * Runs timed value changes as routines on CommonHost. Each constructor wraps its target in a weak
 * reference or holds a callback, builds a pair of writers and hands them to Begin, which starts
 * Drive. Drive turns elapsed unscaled time into a curve value for each frame until the duration is
 * over or a writer reports its target gone. The handle sits in a shared State, through which
 * copies of an interpolation and the routine see the same run.
 */
#include "util/Interpolate.h"

#include <algorithm>

#include "platform/engine/Time.h"

namespace Interpolate {
namespace {

engine::Vec3 Mix(engine::Vec3 from, engine::Vec3 to, float k) { return from + (to - from) * k; }

}  // namespace

const engine::AnimationCurve& DefaultCurve() {
    static const engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    return curve;
}

// The handle alone is no proof of a run, so the host is asked as well.
bool Interpolation::isRunning() const { return state_ && state_->cr && CommonHost::IsRunning(state_->cr); }

void Interpolation::Stop() {
    if (!state_ || !state_->cr) return;
    const HostRoutine running = state_->cr;
    // Cleared before the routine is stopped, so a Stop made again during the call below returns at
    // once.
    state_->cr = {};
    CommonHost::Stop(running);
}

// The State must exist before Start, since Drive may finish inside that call; the handle is then
// null and the run counts as ended.
void Interpolation::Begin(float duration, std::optional<engine::AnimationCurve> curve, Writer writer) {
    state_ = std::make_shared<State>();
    state_->cr =
        CommonHost::Start(Drive(state_, duration, curve ? std::move(*curve) : DefaultCurve(), std::move(writer)));
}

// The parameters are taken by value because the routine can outlive the Interpolation that started
// it.
engine::Routine Interpolation::Drive(std::shared_ptr<State> state, float duration, engine::AnimationCurve curve,
                                     Writer writer) {
    float t = 0;
    for (;;) {
        // Tested before the division, so a duration of 0 or less goes straight to the final value.
        // With duration 0.4 and frames of 0.25 s, the curve is read at 0 and 0.625, then the end
        // is written.
        if (t >= duration) {
            writer.end();
            break;
        }
        if (!writer.at(std::clamp(curve.Evaluate(t / duration), 0.f, 1.f))) break;
        co_await engine::NextFrame();
        t += engine::Time().unscaledDeltaTime;
    }
    state->cr = {};
}

Position::Position(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration, bool local,
                   std::optional<engine::AnimationCurve> curve) {
    // The reference is resolved anew on each write, and false from a destroyed target ends the
    // run.
    auto write = [ref = ObjectRef(target), local](engine::Vec3 v) {
        engine::GameObject* o = ref.get();
        if (!o) return false;
        local ? o->SetLocalPosition(v) : o->SetPosition(v);
        return true;
    };
    Begin(duration, std::move(curve), {[=](float k) { return write(Mix(from, to, k)); }, [=] { return write(to); }});
}

Scale::Scale(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration,
             std::optional<engine::AnimationCurve> curve) {
    auto write = [ref = ObjectRef(target)](engine::Vec3 v) {
        engine::GameObject* o = ref.get();
        if (!o) return false;
        o->SetLocalScale(v);
        return true;
    };
    Begin(duration, std::move(curve), {[=](float k) { return write(Mix(from, to, k)); }, [=] { return write(to); }});
}

// Going from 350 to 10 degrees turns back through 180, not forward across 0.
Eulers::Eulers(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration, bool local) {
    auto write = [ref = ObjectRef(target), local](engine::Vec3 v) {
        engine::GameObject* o = ref.get();
        if (!o) return false;
        local ? o->SetLocalEulerAngles(v) : o->SetEulerAngles(v);
        return true;
    };
    Begin(duration, std::nullopt, {[=](float k) { return write(Mix(from, to, k)); }, [=] { return write(to); }});
}

Float::Float(std::function<void(float)> callback, float from, float to, float duration,
             std::optional<engine::AnimationCurve> curve) {
    // The last call uses the curve at 1 rather than `to`, so a curve that does not end at 1
    // ends where it says.
    const float last = std::clamp((curve ? *curve : DefaultCurve()).Evaluate(1), 0.f, 1.f);
    // An empty callback ends the run at its first step. Whatever the callback captures must stay
    // valid until the run ends or is stopped.
    auto write = [callback = std::move(callback)](float v) {
        if (!callback) return false;
        callback(v);
        return true;
    };
    Begin(duration, std::move(curve),
          {[=](float k) { return write(engine::Lerp(from, to, k)); },
           [=] { return write(engine::Lerp(from, to, last)); }});
}

UIGraphicColor::UIGraphicColor(engine::Graphic* target, engine::Color from, engine::Color to, float duration) {
    // Tracks the component itself, so the run also ends when only the graphic is removed and its
    // object lives on.
    auto write = [ref = ComponentRef<engine::Graphic>(target)](engine::Color c) {
        engine::Graphic* g = ref.get();
        if (!g) return false;
        g->color = c;
        return true;
    };
    Begin(duration, std::nullopt,
          {[=](float k) { return write(engine::Color::Lerp(from, to, k)); }, [=] { return write(to); }});
}

UIGroupFade::UIGroupFade(engine::CanvasGroup* target, float from, float to, float duration) {
    auto write = [ref = ComponentRef<engine::CanvasGroup>(target)](float alpha) {
        engine::CanvasGroup* g = ref.get();
        if (!g) return false;
        g->alpha = alpha;
        return true;
    };
    Begin(duration, std::nullopt,
          {[=](float k) { return write(engine::Lerp(from, to, k)); }, [=] { return write(to); }});
}

}  // namespace Interpolate
