/*
 * Reports the running engine's screen size, and keeps the safe area and frame rate as process-wide
 * settings.
 */
#include "platform/device/Display.h"

#include "platform/engine/Engine.h"

namespace device {
namespace {
std::optional<engine::Rect> g_safeArea;
int g_targetFrameRate = -1;
}  // namespace

engine::Vec2 Display::ScreenSize() {
    const engine::Engine* e = engine::Engine::Current();
    // Without an engine, callers still get a non-zero portrait size.
    return e ? e->screenSize() : engine::Vec2{720, 1280};
}

engine::Rect Display::SafeArea() {
    // A set area is returned as given, not clipped to the screen.
    if (g_safeArea) return *g_safeArea;
    const engine::Vec2 size = ScreenSize();
    return {0, 0, size.x, size.y};
}

void Display::SetSafeArea(std::optional<engine::Rect> area) { g_safeArea = area; }
int Display::targetFrameRate() { return g_targetFrameRate; }
void Display::SetTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }

}  // namespace device
