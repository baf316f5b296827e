#include "platform/engine/ui/ScrollRect.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace engine {
namespace {

constexpr float kStopSpeed = 1;  // layout units per second below which a glide ends

// How far content moves for a drag of `overshoot` beyond an end, in a view of `viewSize`: less
// and less the further it goes, never a whole view.
float Rubber(float overshoot, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overshoot) * 0.55f / viewSize + 1)) * viewSize * (overshoot < 0 ? -1.f : 1.f);
}

// A critically damped spring from `current` towards `target` taking about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * dt;
    const float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (speed + omega * change) * dt;
    speed = (speed - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((target - current > 0) == (out > target)) {
        out = target;
        speed = 0;
    }
    return out;
}

}  // namespace

Vec2 ScrollRect::maxOffset() const {
    if (!content || !gameObject()) return {};
    const Vec2 view = gameObject()->size();
    const Vec2 extent = content->size();
    return {horizontal ? std::max(0.f, extent.x - view.x) : 0.f, vertical ? std::max(0.f, extent.y - view.y) : 0.f};
}

Vec2 ScrollRect::Clamped(Vec2 o) const {
    const Vec2 max = maxOffset();
    return {std::clamp(o.x, 0.f, max.x), std::clamp(o.y, 0.f, max.y)};
}

void ScrollRect::SetOffset(Vec2 offset) {
    offset_ = Clamped(offset);
    velocity_ = springSpeed_ = {};
    Apply();
}

void ScrollRect::Apply() {
    if (!content) return;
    RectLayout& r = content->rect();
    r.anchorMin.y = r.anchorMax.y = 1;
    r.pivot.y = 1;
    if (horizontal) {
        r.anchorMin.x = r.anchorMax.x = 0;
        r.pivot.x = 0;
    }
    r.anchoredPosition = {horizontal ? -offset_.x : r.anchoredPosition.x, offset_.y};
}

void ScrollRect::ScrollIntoView(const GameObject& child) {
    if (!gameObject() || !content) return;
    const Rect view = gameObject()->WorldRect();
    const Rect r = child.WorldRect();
    Vec2 o = offset_;
    if (vertical) {
        if (r.y + r.h > view.y + view.h)
            o.y -= r.y + r.h - (view.y + view.h);
        else if (r.y < view.y)
            o.y += view.y - r.y;
    }
    if (horizontal) {
        if (r.x < view.x)
            o.x -= view.x - r.x;
        else if (r.x + r.w > view.x + view.w)
            o.x += r.x + r.w - (view.x + view.w);
    }
    SetOffset(o);
}

void ScrollRect::OnEnable() {
    velocity_ = springSpeed_ = {};
    dragging_ = false;
    Apply();
}

void ScrollRect::OnBeginDrag(Vec2) {
    dragging_ = true;
    velocity_ = springSpeed_ = dragThisFrame_ = {};
    raw_ = offset_;
}

void ScrollRect::OnDrag(Vec2 delta) {
    if (!dragging_) return;
    // The content follows the finger: up moves it up (offset grows), left moves it left.
    const Vec2 step{horizontal ? -delta.x : 0.f, vertical ? delta.y : 0.f};
    dragThisFrame_ = dragThisFrame_ + step;
    const Vec2 max = maxOffset();
    const Vec2 view = gameObject()->size();
    // Within the ends the content follows the finger; beyond them, with growing resistance.
    auto axis = [](float move, float maxValue, float viewSize, float& raw) {
        raw += move;
        if (raw < 0) return Rubber(raw, viewSize);
        if (raw > maxValue) return maxValue + Rubber(raw - maxValue, viewSize);
        return raw;
    };
    offset_ = {axis(step.x, max.x, view.x, raw_.x), axis(step.y, max.y, view.y, raw_.y)};
    Apply();
}

void ScrollRect::OnEndDrag(Vec2) { dragging_ = false; }

void ScrollRect::OnScroll(float amount) {
    Vec2 o = offset_;
    if (vertical)
        o.y += amount;
    else if (horizontal)
        o.x += amount;
    SetOffset(o);
}

void ScrollRect::LateUpdate() {
    const float dt = Engine::Current() ? Engine::Current()->time().unscaledDeltaTime : 0;
    if (dt <= 0) return;
    if (dragging_) {
        // The speed of the finger, smoothed over a few frames.
        const Vec2 now = dragThisFrame_ * (1 / dt);
        const float k = std::min(1.f, dt * 10);
        velocity_ = velocity_ + (now - velocity_) * k;
        dragThisFrame_ = {};
        return;
    }
    const Vec2 max = maxOffset();
    const Vec2 target = Clamped(offset_);
    bool changed = false;
    float* o[2] = {&offset_.x, &offset_.y};
    float* v[2] = {&velocity_.x, &velocity_.y};
    float* s[2] = {&springSpeed_.x, &springSpeed_.y};
    const float t[2] = {target.x, target.y};
    const float m[2] = {max.x, max.y};
    for (int i = 0; i < 2; ++i) {
        if (*o[i] != t[i]) {
            // Beyond an end: spring back, gliding ends.
            *v[i] = 0;
            *o[i] = SmoothDamp(*o[i], t[i], *s[i], elasticity, dt);
            if (std::fabs(*o[i] - t[i]) < 0.01f) *o[i] = t[i];
            changed = true;
        } else if (inertia && std::fabs(*v[i]) >= kStopSpeed) {
            *v[i] *= std::pow(decelerationRate, dt);
            *o[i] += *v[i] * dt;
            // Gliding into an end keeps a little of the way past it and springs back.
            if (*o[i] < 0 || *o[i] > m[i]) *s[i] = 0;
            changed = true;
        } else {
            *v[i] = 0;
        }
    }
    if (changed) Apply();
}

}  // namespace engine
