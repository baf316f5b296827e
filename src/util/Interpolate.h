#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Graphic.h"
#include "util/CommonHost.h"

// Fire-and-forget interpolations. Each one starts when it is constructed and runs by itself on
// CommonHost, in real time (the game's time scale does not touch it): every frame it writes
// from + (to - from) * clamp(curve(t / duration), 0, 1), at the end it writes `to` exactly,
// and when its target is destroyed it ends without writing again.
//
//     Interpolate::Position(token, start, end, 0.4f, true);  // nobody needs to keep it
//     Interpolate::Float fade([label](float a) { ... }, 0, 1, 0.3f);
//     fade.Stop();
//
// Copies of an interpolation share its run: stopping one stops it for all.
namespace Interpolate {

// The curve used when none is given: (0, 0) to (1, 1) with flat tangents, i.e. 3t^2 - 2t^3.
const engine::AnimationCurve& DefaultCurve();

// The part all kinds share; a default-made one has no run.
class Interpolation {
  public:
    Interpolation() = default;

    // The handle of the routine; none once it ended or was stopped.
    HostRoutine cr() const { return state_ ? state_->cr : HostRoutine{}; }
    // True while the routine runs.
    bool isRunning() const;
    // Ends the routine where it is; the target keeps the last value written.
    void Stop();

  protected:
    struct State {
        HostRoutine cr;
    };
    // Writes the value for a curve value `k` in 0..1; false when the target is gone (nothing
    // written). `end` writes the final value.
    struct Writer {
        std::function<bool(float k)> at;
        std::function<bool()> end;
    };
    void Begin(float duration, std::optional<engine::AnimationCurve> curve, Writer writer);

  private:
    static engine::Routine Drive(std::shared_ptr<State> state, float duration, engine::AnimationCurve curve,
                                 Writer writer);
    std::shared_ptr<State> state_;
};

// Stops the interpolation it holds when it goes out of scope, e.g. when the routine that
// started it is stopped.
struct StopGuard {
    Interpolation running;
    StopGuard() = default;
    StopGuard(const StopGuard&) = delete;
    StopGuard& operator=(const StopGuard&) = delete;
    ~StopGuard() { running.Stop(); }
};

// World position, or local position when `local`.
class Position : public Interpolation {
  public:
    Position(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration, bool local = false,
             std::optional<engine::AnimationCurve> curve = std::nullopt);
};

// Local scale.
class Scale : public Interpolation {
  public:
    Scale(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration,
          std::optional<engine::AnimationCurve> curve = std::nullopt);
};

// World Euler angles, or local ones when `local`, component by component (no wrapping).
class Eulers : public Interpolation {
  public:
    Eulers(engine::GameObject* target, engine::Vec3 from, engine::Vec3 to, float duration, bool local = false);
};

// Calls `callback` with the value every frame; at the end with from + (to - from) * curve(1).
class Float : public Interpolation {
  public:
    Float(std::function<void(float)> callback, float from, float to, float duration,
          std::optional<engine::AnimationCurve> curve = std::nullopt);
};

// The colour (all four channels) of a coloured element.
class UIGraphicColor : public Interpolation {
  public:
    UIGraphicColor(engine::Graphic* target, engine::Color from, engine::Color to, float duration);
};

// The alpha of a fade group.
class UIGroupFade : public Interpolation {
  public:
    UIGroupFade(engine::CanvasGroup* target, float from, float to, float duration);
};

}  // namespace Interpolate
