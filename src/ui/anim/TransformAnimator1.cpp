/*
 * Writes a blend of two stored states into a game object. Each part goes out through the setter
 * for its selected space, and None writes nothing.
 */
#include "ui/anim/TransformAnimator1.h"

using engine::Vec3;

void TransformAnimator1::AnimateComponent(engine::GameObject* target, const TransformAnimatorState1& s1,
                                          const TransformAnimatorState1& s2, float f) {
    if (properties.position == Space::Local) target->SetLocalPosition(Vec3::Lerp(s1.position, s2.position, f));
    if (properties.position == Space::Global) target->SetPosition(Vec3::Lerp(s1.position, s2.position, f));
    // Angles blend as plain numbers: halfway from 350 to 10 degrees is 180, the long way round.
    if (properties.rotation == Space::Local) target->SetLocalEulerAngles(Vec3::Lerp(s1.eulerAngles, s2.eulerAngles, f));
    if (properties.rotation == Space::Global) target->SetEulerAngles(Vec3::Lerp(s1.eulerAngles, s2.eulerAngles, f));
    if (properties.scale == Space::Local) target->SetLocalScale(Vec3::Lerp(s1.scale, s2.scale, f));
}
