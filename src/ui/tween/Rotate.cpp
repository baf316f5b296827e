/*
 * Accumulates its own angles and writes all three, overriding other rotation changes at each
 * update.
 */
#include "ui/tween/Rotate.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void Rotate::Start() { angles_ = gameObject()->eulerAngles(); }

void Rotate::Update() {
    angles_.y += kDegreesPerSecond * engine::Time().deltaTime;
    gameObject()->SetEulerAngles(angles_);
}
