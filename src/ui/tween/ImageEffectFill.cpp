/*
 * Animates an image's fill by storing a start, target and duration, then running a routine that
 * interpolates once per frame. Set changes the values a running routine reads, so Begin is what
 * restarts the count from zero.
 */
#include "ui/tween/ImageEffectFill.h"

#include "platform/engine/Time.h"

void ImageEffectFill::OnEnable() {
    if (beginOnEnable) Begin();
}

void ImageEffectFill::Set(float fillFrom, float fillTo, float duration, engine::Color colour) {
    startFill_ = fillFrom;
    targetFill = fillTo;
    currDuration = duration == 0 ? defDuration : duration;
    // Sum of squared channels: opaque black gives 1 and is applied, while (0, 0, 0, 0) keeps the
    // current colour.
    const float squared = colour.r * colour.r + colour.g * colour.g + colour.b * colour.b + colour.a * colour.a;
    if (imgComp && squared >= 1e-10f) imgComp->color = colour;
}

void ImageEffectFill::Begin() { cr_.Start(*this, Run()); }

void ImageEffectFill::Begin(float fillFrom, float fillTo, float duration, engine::Color colour) {
    Set(fillFrom, fillTo, duration, colour);
    Begin();
}

void ImageEffectFill::Stop() { cr_.Stop(*this); }

engine::Routine ImageEffectFill::Run() {
    float elapsed = 0;
    while (elapsed < currDuration) {
        if (imgComp) imgComp->fillAmount = engine::Lerp(startFill_, targetFill, elapsed / currDuration);
        co_await engine::NextFrame();
        elapsed += engine::Time().deltaTime;
    }
    if (imgComp) imgComp->fillAmount = targetFill;
}
