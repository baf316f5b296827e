/*
 * Walks the shown children with a falling y, then derives the object's own height from where y
 * ended.
 */
#include "lobby/StackLayout.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

void StackLayout::Arrange() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    float y = -paddingTop;
    for (const auto& child : self->children()) {
        if (!child->activeSelf() || child->destroyed()) continue;
        engine::RectLayout& r = child->rect();
        r.anchorMin = {0.5f, 1};
        r.anchorMax = {0.5f, 1};
        r.pivot = {0.5f, 1};
        r.anchoredPosition = {0, y};
        y -= r.sizeDelta.y + spacing;
    }
    if (fitHeight) {
        // Each row leaves a trailing spacing, taken off here: padding 10, spacing 12 and two rows
        // of 100 end at y = -234, giving 222.
        const float used = y < -paddingTop ? -y - spacing : paddingTop;
        const float height = std::max(minHeight, used);
        // The content is pinned to the top of its view, so its height is its size delta.
        engine::RectLayout& own = self->rect();
        own.sizeDelta.y =
            height - (own.anchorMax.y - own.anchorMin.y) * (self->parent() ? self->parent()->size().y : 0);
    }
}
