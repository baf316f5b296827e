/*
 * Adds speed times the frame time to the object's angles, so 90 degrees per second turns it 1.8
 * degrees in a 0.02-second frame.
 */
#include "ui/tween/AutoRotate.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

void AutoRotate::Update() {
    engine::GameObject* o = gameObject();
    o->SetEulerAngles(o->eulerAngles() + speed * engine::Time().deltaTime);
}
