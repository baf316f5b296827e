#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "ui/tween/CurveTween.h"
#include "ui/tween/OwnedRoutine.h"

// Drives a CurveTween to random points while enabled: each leg starts at the previous end,
// ends at val * uniform(multiplierMin, multiplierMax) and lasts
// duration * uniform(durationMultiplierMin, durationMultiplierMax) seconds of game time.
class CurveTweenRandom : public engine::Component {
    LUDO_COMPONENT(CurveTweenRandom)
  public:
    CurveTween* tweenComp = nullptr;
    engine::Vec3 val;
    float multiplierMin = 0;
    float multiplierMax = 1;
    float duration = 1;  // seconds, before the multiplier
    float durationMultiplierMin = 0;
    float durationMultiplierMax = 1;

    void VisitRefs(const engine::RefVisitor& visit) override { visit(tweenComp); }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Run();
    OwnedRoutine cr_;
};
