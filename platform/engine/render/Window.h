#pragma once

#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace engine {

class Engine;
class Renderer;

// The desktop window: a portrait, phone-like view of the engine's screen, scaled to the
// window's size, with mouse and keyboard input fed into the engine.
class Window {
  public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window; false with a reason when there is no display or SDL fails.
    bool Open(const std::string& title, Vec2 windowSize, std::string* error);
    // Moves the events of the window into the engine's input (taps in layout units, the back
    // key on Escape, typed text, wheel scrolls, focus and minimise as focus/pause). Returns
    // false once the window was closed.
    bool PumpEvents(Engine& engine);
    // Draws the engine's current frame.
    void Present(const Engine& engine);
    // The window as an engine back end (draws the lists the engine hands it at the end of each
    // frame; screenshots in software). Attach it with engine.SetRenderer() instead of calling
    // Present, not both. Null before Open.
    Renderer* renderer();
    // How many frames were drawn into the window (frames equal to the one shown are skipped).
    int framesDrawn() const;
    // Writes what the window shows now (its own pixels, at its size) as a PNG. False with a
    // reason when the window is not open or cannot be read.
    bool WritePixels(const std::string& path, std::string* error);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
