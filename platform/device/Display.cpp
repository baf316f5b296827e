/*
 * Answers the screen's size and safe area from the current engine, letting a process-wide override
 * replace the safe area, and tells whether a window can open.
 */
#include "platform/device/Display.h"

#include <cstdlib>

#include "platform/engine/Engine.h"

namespace device {
namespace {
std::optional<engine::Rect> g_safeArea;
int g_targetFrameRate = -1;
}  // namespace

engine::Vec2 Display::ScreenSize() {
    const engine::Engine* e = engine::Engine::Current();
    return e ? e->screenSize() : engine::Vec2{720, 1280};
}

engine::Rect Display::SafeArea() {
    if (g_safeArea) return *g_safeArea;
    // Worked out on every call, so without an override the area follows the engine's current size.
    const engine::Vec2 size = ScreenSize();
    return {0, 0, size.x, size.y};
}

void Display::SetSafeArea(std::optional<engine::Rect> area) { g_safeArea = area; }
int Display::targetFrameRate() { return g_targetFrameRate; }
void Display::SetTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }

bool Display::Available() {
#if defined(__ANDROID__) || defined(__APPLE__) || defined(_WIN32)
    return true;
#else
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset.
        if (v && *v) return true;
    }
    return false;
#endif
}

}  // namespace device
