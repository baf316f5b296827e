#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class GameObject;

enum class KeyCode { Escape, Return, Backspace, Tab, Left, Right, Up, Down };

// The pointer's handlers. The engine finds, for each kind, the nearest object from the one under
// the pointer upwards that carries an enabled component of that kind, and tells every such
// component on it.
//
// A press runs: down on the object under the pointer; up on that same object when the pointer
// is lifted; and a click when it is lifted over the object that took the press, unless the press
// became a drag on the way. A press that leaves its object, or turns into a drag, is told "exit"
// first (it shows no press any more and will not click).

// Implemented by components that react to a tap on their object (buttons, toggles, fields).
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(Vec2 point) = 0;
};

// Implemented by components that show or time a press (press feedback, hold triggers).
class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(Vec2 point) = 0;
};
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(Vec2 point) = 0;
};
class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(Vec2 point) = 0;
};

// Implemented by components that move their content with a dragging finger (scroll views).
// `delta` is the pointer's movement since the last call, in layout units (y up); the first
// OnDrag carries the whole way from the press point. OnEndDrag comes when the pointer is lifted.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    virtual void OnBeginDrag(Vec2 point) = 0;
    virtual void OnDrag(Vec2 delta) = 0;
    virtual void OnEndDrag(Vec2 point) = 0;
};

// Implemented by components that scroll their content with the mouse wheel.
class ScrollHandler {
  public:
    virtual ~ScrollHandler() = default;
    // `amount` in layout units; positive moves the content up.
    virtual void OnScroll(float amount) = 0;
};

// Implemented by components that take typed text while they have the keyboard focus.
class KeyboardHandler {
  public:
    virtual ~KeyboardHandler() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(KeyCode key) = 0;
    virtual void OnFocusLost() = 0;
};

// The input of one frame. Events queued between frames are applied at the start of the next,
// in the order they were queued.
class Input {
  public:
    // How far (layout units) a press may move and still be a tap rather than a drag.
    static constexpr float kDragThreshold = 12;

    // True in the frame in which the key went down.
    bool GetKeyDown(KeyCode key) const;
    // The pointer, in layout units (y grows upwards): pressed, moved while pressed, lifted.
    void QueuePointerDown(Vec2 point) { queuedPointer_.push_back({PointerEvent::Down, point}); }
    void QueuePointerMove(Vec2 point) { queuedPointer_.push_back({PointerEvent::Move, point}); }
    void QueuePointerUp(Vec2 point) { queuedPointer_.push_back({PointerEvent::Up, point}); }
    // A press and release at one point.
    void QueueTap(Vec2 point) {
        QueuePointerDown(point);
        QueuePointerUp(point);
    }
    void QueueKey(KeyCode key) { queuedKeys_.push_back(key); }
    void QueueText(std::string utf8) { queuedText_ += utf8; }
    // Scroll of the wheel over a point (positive: content moves up).
    void QueueScroll(Vec2 point, float amount) { queuedScrolls_.push_back({point, amount}); }

    // The field that receives typed text, or null.
    KeyboardHandler* focus() const { return focus_; }
    void SetFocus(KeyboardHandler* handler);
    // Whether the pointer is down now.
    bool pointerPressed() const { return press_.down; }

    struct Scroll {
        Vec2 point;
        float amount;
    };
    struct PointerEvent {
        enum Kind : std::uint8_t { Down, Move, Up } kind;
        Vec2 point;
    };

  private:
    friend class Engine;
    // The press in progress: what took it, whether it became a drag, and where it went.
    struct Press {
        bool down = false;
        bool dragging = false;
        bool exited = false;
        Vec2 start, last;
        const GameObject* object = nullptr;  // the object under the pointer at the press
        std::uint64_t objectId = 0;
        const GameObject* dragObject = nullptr;  // the object whose handler drags
        std::uint64_t dragId = 0;
    };
    std::vector<PointerEvent> queuedPointer_;
    std::vector<KeyCode> queuedKeys_;
    std::string queuedText_;
    std::vector<Scroll> queuedScrolls_;
    std::vector<KeyCode> keysDown_;
    KeyboardHandler* focus_ = nullptr;
    Press press_;
};

}  // namespace engine
