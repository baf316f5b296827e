/*
 * Polls the safe area every frame and, when it differs from the last one, turns it into anchors.
 */
#include "services/NotchHandler.h"

#include "platform/device/Display.h"
#include "platform/engine/GameObject.h"

void NotchHandler::Awake() {
    Panel = gameObject();
    Refresh();
}

void NotchHandler::Update() { Refresh(); }

void NotchHandler::Refresh() {
    const engine::Rect area = device::Display::SafeArea();
    if (area != LastSafeArea) ApplySafeArea(area);
}

void NotchHandler::ApplySafeArea(const engine::Rect& area) {
    LastSafeArea = area;
    const engine::Vec2 screen = device::Display::ScreenSize();
    if (!Panel || screen.x <= 0 || screen.y <= 0) return;
    // On a 1000 x 2000 screen, an area at (0, 100) of size 1000 x 1800 gives (0, 0.05) and (1,
    // 0.95).
    Panel->SetAnchors({area.x / screen.x, area.y / screen.y},
                      {(area.x + area.w) / screen.x, (area.y + area.h) / screen.y});
}
