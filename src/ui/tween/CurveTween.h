#pragma once

#include <cstdint>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "ui/tween/OwnedRoutine.h"

// Moves, turns or scales an object from a start point to an end point in game time, each axis
// shaped by its own curve: value = start + (end - start) * axisCurve(elapsed / duration).
class CurveTween : public engine::Component {
    LUDO_COMPONENT(CurveTween)
  public:
    enum class Scope { Position = 0, Eulers = 1, Scale = 2 };
    enum class Space { Local = 0, Global = 1 };

    // An end of the tween: the reference object's current value (by scope and space) when set,
    // else the absolute value.
    struct KeyPoint {
        engine::Vec3 valAbsolute;
        engine::GameObject* valReference = nullptr;
    };

    engine::GameObject* target = nullptr;  // this object when not set
    Scope scope = Scope::Position;
    Space space = Space::Local;  // scale is always local
    engine::AnimationCurve xCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve yCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    engine::AnimationCurve zCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
    KeyPoint startPoint;
    KeyPoint endPoint;
    float initialDleay = 0;  // seconds, after the start value is applied
    float duration = 1;      // seconds
    engine::Event<> onStart;
    engine::Event<> onEnd;
    bool loop = false;
    bool startOnEnable = true;

    // (Re)starts from elapsed 0.
    void StartTween();
    // Stops where it is.
    void EndTween();
    // Writes the value for the current elapsed time to the target.
    void ApplyVal();
    float elapsed() const { return elapsed_; }

    void VisitRefs(const engine::RefVisitor& visit) override;

  protected:
    void OnEnable() override;
    void OnDisable() override { EndTween(); }

  private:
    engine::Routine Run(std::uint64_t run);
    engine::Vec3 ValueOf(const KeyPoint& point) const;
    engine::GameObject* Target() const;

    float elapsed_ = 0;
    OwnedRoutine cr_;
    std::uint64_t runs_ = 0;
};
