/*
 * Walks the children in order with a running y, rewriting anchors, pivot and position on each
 * pass.
 */
#include "lobby/StackLayout.h"

#include "platform/engine/GameObject.h"

void StackLayout::Arrange() {
    engine::GameObject* self = gameObject();
    if (!self) return;
    float y = -paddingTop;
    for (const auto& child : self->children()) {
        // Hidden children take no space.
        if (!child->activeSelf() || child->destroyed()) continue;
        engine::RectLayout& r = child->rect();
        r.anchorMin = {0.5f, 1};
        r.anchorMax = {0.5f, 1};
        r.pivot = {0.5f, 1};
        r.anchoredPosition = {0, y};
        // With no padding, spacing 12 and a first row 100 high, the second row starts at -112.
        y -= r.sizeDelta.y + spacing;
    }
}
