/*
 * Runs two small effects: a coroutine that cycles an image through sprite names, and a press scale
 * where pointer events only set a goal that Update then approaches frame by frame.
 */
#include "ui/anim/SpriteSlideShow.h"

#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Image.h"

void SpriteSlideShow::OnEnable() { show_.Start(*this, Show()); }

engine::Routine SpriteSlideShow::Show() {
    // An empty list must stop here, since the loop reads entry 0 and takes a remainder by the
    // size.
    if (sprites.empty() || !img) co_return;
    std::size_t i = 0;
    while (true) {
        img->sprite = sprites[i];
        co_await engine::WaitForSeconds(wait);
        i = (i + 1) % sprites.size();
    }
}

float UIInteractAnimationScale::Factor(Scale s) {
    switch (s) {
        case Scale::x05:
            return 1.05f;
        case Scale::x10:
            return 1.1f;
        case Scale::x15:
            return 1.15f;
        case Scale::x20:
            return 1.2f;
        case Scale::x25:
            return 1.25f;
        case Scale::x_98:
            return 0.98f;
        case Scale::x_95:
            return 0.95f;
        case Scale::x_90:
            return 0.9f;
    }
    return 1;
}

engine::GameObject* UIInteractAnimationScale::Target() const {
    return targetTransform ? targetTransform : gameObject();
}

void UIInteractAnimationScale::OnPointerDown(engine::Vec2) {
    goal_ = Factor(scale);
    animating_ = true;
}

void UIInteractAnimationScale::OnPointerUp(engine::Vec2) {
    goal_ = 1;
    animating_ = true;
}

void UIInteractAnimationScale::OnDisable() {
    // The easing needs Update to run, so disabling drops it and restores full size at once.
    animating_ = false;
    goal_ = 1;
    Target()->SetLocalScale({1, 1, 1});
}

void UIInteractAnimationScale::Update() {
    if (!animating_) return;
    engine::GameObject* t = Target();
    const engine::Vec3 s = t->localScale();
    // With goal 1.15, a scale of 1 becomes 1.045, then 1.0765.
    const engine::Vec3 next = s + (engine::Vec3{goal_, goal_, goal_} - s) * 0.3f;
    t->SetLocalScale(next);
    // Only closeness to 1 ends the easing, so it keeps running while the press holds another goal.
    if (std::abs(next.x - 1) < 0.001f && std::abs(next.y - 1) < 0.001f) {
        t->SetLocalScale({1, 1, 1});
        animating_ = false;
    }
}
