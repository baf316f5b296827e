#pragma once

#include <optional>

#include "platform/engine/Math.h"

namespace device {

// The display's safe area and the frame-rate setting. A desktop window has no notch: the safe
// area is the whole screen unless one is set (tests, or a simulated phone with a cut-out).
class Display {
  public:
    // The screen's size and safe area in the engine's layout units (lower-left origin).
    static engine::Vec2 ScreenSize();
    static engine::Rect SafeArea();
    // Sets a fixed safe area, or none to use the whole screen again.
    static void SetSafeArea(std::optional<engine::Rect> area);

    // The frame rate the app loop aims for; -1 means the platform's default. The loop that runs
    // the frames reads it.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Whether a window can be shown: on the Linux desktop when $DISPLAY or $WAYLAND_DISPLAY is
    // set; on a phone always.
    static bool Available();
};

}  // namespace device
