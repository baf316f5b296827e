/*
 * Turns a list of points into a chain of timed interpolations of an object's local position, Euler
 * angles or scale. FollowPath places the object on the first point, then for each leg starts an
 * interpolation through Towards and waits out its moveTime. The points are taken by value, so
 * edits to the component's list count only from the next enable.
 */
#include "ui/tween/Tween.h"

#include "util/Interpolate.h"

namespace {

engine::Vec3 Read(const engine::GameObject& o, Tween::Type type) {
    switch (type) {
        case Tween::Type::Position:
            return o.localPosition();
        case Tween::Type::Eulers:
            return o.localEulerAngles();
        case Tween::Type::Scale:
            return o.localScale();
    }
    return o.localPosition();
}

void Place(engine::GameObject& o, Tween::Type type, engine::Vec3 v) {
    switch (type) {
        case Tween::Type::Position:
            o.SetLocalPosition(v);
            break;
        case Tween::Type::Eulers:
            o.SetLocalEulerAngles(v);
            break;
        case Tween::Type::Scale:
            o.SetLocalScale(v);
            break;
    }
}

Interpolate::Interpolation Towards(engine::GameObject* o, Tween::Type type, engine::Vec3 to, float time) {
    // Each leg starts from the object's actual value, not from the previous point, so a change
    // made by other code does not cause a jump back.
    const engine::Vec3 from = Read(*o, type);
    switch (type) {
        case Tween::Type::Position:
            return Interpolate::Position(o, from, to, time, true);
        case Tween::Type::Eulers:
            return Interpolate::Eulers(o, from, to, time, true);
        case Tween::Type::Scale:
            return Interpolate::Scale(o, from, to, time);
    }
    return {};
}

}  // namespace

void Tween::OnEnable() {
    if (!keyPoints.empty()) cr_.Start(*this, FollowPath(gameObject(), keyPoints, loop, type));
}

void Tween::OnDisable() { cr_.Stop(*this); }

engine::Routine Tween::FollowPath(engine::GameObject* object, std::vector<MovePoint> points, bool loop, Type type) {
    if (points.empty() || !object) co_return;
    Place(*object, type, points.front().position);
    // Stopping the path (disabling, destroying) stops the leg under way.
    Interpolate::StopGuard leg;
    std::size_t next = 1;
    for (;;) {
        // With three points and loop set, next runs 1, 2, 0, 1 and so on; the way back to point 0
        // is a timed leg like the others.
        if (next >= points.size()) {
            if (!loop) co_return;
            next = 0;
        }
        const MovePoint& point = points[next];
        leg.running = Towards(object, type, point.position, point.moveTime);
        co_await engine::WaitForSeconds(point.moveTime);
        // Ends this leg before the next is started, so that two interpolations do not write to the
        // same object.
        leg.running.Stop();
        ++next;
    }
}
