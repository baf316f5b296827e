/*
 * Sets a target between two source objects, reading their transforms anew on each call. The
 * properties choose the space for position, rotation and scale separately, and a part whose space
 * matches no branch is left alone. Only the turn about z is blended, through NlerpAngle.
 */
#include "ui/anim/TransformAnimator.h"

#include <cmath>
#include <numbers>

using engine::Vec3;

float TransformAnimator::NlerpAngle(float fromDegrees, float toDegrees, float f) {
    // Turns about z as unit quaternions (w, z) = (cos a/2, sin a/2); the shorter way round.
    constexpr float kRad = std::numbers::pi_v<float> / 180;
    float w1 = std::cos(fromDegrees * kRad / 2), z1 = std::sin(fromDegrees * kRad / 2);
    const float w2 = std::cos(toDegrees * kRad / 2), z2 = std::sin(toDegrees * kRad / 2);
    // A quaternion and its negative are the same turn, so flipping one picks the shorter way: 350
    // to 10 at f 0.5 gives 0, not 180.
    if (w1 * w2 + z1 * z2 < 0) {
        w1 = -w1;
        z1 = -z1;
    }
    // Blending and then normalising keeps the ends exact but not an even turning speed.
    const float w = w1 + (w2 - w1) * f;
    const float z = z1 + (z2 - z1) * f;
    const float len = std::sqrt(w * w + z * z);
    // Avoids dividing by zero when the two parts cancel out.
    if (len == 0) return fromDegrees;
    return 2 * std::atan2(z / len, w / len) / kRad;
}

void TransformAnimator::VisitRefs(const engine::RefVisitor& v) {
    ComponentAnimator::VisitRefs(v);
    for (TransformAnimatorState& s : properties.states) v(s.source);
}

void TransformAnimator::AnimateComponent(engine::GameObject* target, const TransformAnimatorState& s1,
                                         const TransformAnimatorState& s2, float f) {
    if (!s1.source || !s2.source) return;
    if (properties.position == Space::Local)
        target->SetLocalPosition(Vec3::Lerp(s1.source->localPosition(), s2.source->localPosition(), f));
    if (properties.position == Space::Global)
        target->SetPosition(Vec3::Lerp(s1.source->position(), s2.source->position(), f));
    if (properties.rotation == Space::Local) {
        // Starts from the target's own angles so that x and y stay as they are.
        Vec3 e = target->localEulerAngles();
        e.z = NlerpAngle(s1.source->localEulerAngles().z, s2.source->localEulerAngles().z, f);
        target->SetLocalEulerAngles(e);
    }
    if (properties.rotation == Space::Global) {
        Vec3 e = target->eulerAngles();
        e.z = NlerpAngle(s1.source->eulerAngles().z, s2.source->eulerAngles().z, f);
        target->SetEulerAngles(e);
    }
    if (properties.scale == Space::Local)
        target->SetLocalScale(Vec3::Lerp(s1.source->localScale(), s2.source->localScale(), f));
}
