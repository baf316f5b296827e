#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Image.h"
#include "ui/tween/OwnedRoutine.h"

// Runs the fill amount of an image linearly from a start to a target in game time.
class ImageEffectFill : public engine::Component {
    LUDO_COMPONENT(ImageEffectFill)
  public:
    engine::Image* imgComp = nullptr;
    float defDuration = 1;  // seconds, used when a duration of 0 is given
    float targetFill = 1;
    bool beginOnEnable = false;
    float currDuration = 1;  // seconds of the next run

    // Stores the fills and duration of the next run (0: defDuration) and sets the image's
    // colour unless `colour` is (almost) all zero.
    void Set(float fillFrom, float fillTo, float duration, engine::Color colour);
    // (Re)starts with the stored values.
    void Begin();
    void Begin(float fillFrom, float fillTo, float duration, engine::Color colour);
    void Stop();

    void VisitRefs(const engine::RefVisitor& visit) override { visit(imgComp); }

  protected:
    void OnEnable() override;
    void OnDisable() override { Stop(); }

  private:
    engine::Routine Run();
    float startFill_ = 0;
    OwnedRoutine cr_;
};
