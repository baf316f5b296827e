#pragma once

#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class KeyCode { Escape, Return, Backspace, Tab, Left, Right, Up, Down };

// Implemented by components that react to a tap on their object (buttons, toggles, fields).
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(Vec2 point) = 0;
};

// Implemented by components that take typed text while they have the keyboard focus.
class KeyboardHandler {
  public:
    virtual ~KeyboardHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(KeyCode key) = 0;
    virtual void OnFocusLost() = 0;
};

// The input of one frame. Events queued between frames are applied at the start of the next.
class Input {
  public:
    // True in the frame in which the key went down.
    bool GetKeyDown(KeyCode key) const;
    // Pointer taps in layout units (y grows upwards).
    void QueueTap(Vec2 point) { queuedTaps_.push_back(point); }
    void QueueKey(KeyCode key) { queuedKeys_.push_back(key); }
    void QueueText(std::string utf8) { queuedText_ += utf8; }
    // Scroll of the wheel over a point (positive: content moves up).
    void QueueScroll(Vec2 point, float amount) { queuedScrolls_.push_back({point, amount}); }

    // The field that receives typed text, or null.
    KeyboardHandler* focus() const { return focus_; }
    void SetFocus(KeyboardHandler* handler);

    struct Scroll {
        Vec2 point;
        float amount;
    };

  private:
    friend class Engine;
    std::vector<Vec2> queuedTaps_;
    std::vector<KeyCode> queuedKeys_;
    std::string queuedText_;
    std::vector<Scroll> queuedScrolls_;
    std::vector<KeyCode> keysDown_;
    KeyboardHandler* focus_ = nullptr;
};

}  // namespace engine

namespace engine {
// Implemented by components that scroll their content (wheel or drag).
class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(float amount) = 0;
};
}  // namespace engine
