#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/Math.h"

namespace engine {

class GameObject;

// A scroll view: its object is the viewport, `content` the child that moves inside it. A finger
// drags the content (beyond the ends it follows with resistance), a release lets it glide on and
// slow down (inertia) and springs it back when it lies beyond an end (the bounce); the mouse
// wheel moves it by steps. Put a RectMask on the viewport so that what lies outside is clipped
// and takes no taps, and a graphic (it may be transparent) so that drags over gaps reach it.
//
// The content is laid out from the viewport's top-left corner: `offset` is how far it has moved
// up (y) and left (x) from there, 0 … maxOffset() at rest. Its size is the scrollable extent
// (a layout that fits its height to its rows keeps it right).
class ScrollRect : public Component, public DragHandler, public ScrollHandler {
    LUDO_COMPONENT(ScrollRect)
  public:
    GameObject* content = nullptr;
    bool vertical = true;
    bool horizontal = false;
    bool inertia = true;
    // Share of the gliding speed left after one second.
    float decelerationRate = 0.135f;
    // About how long (seconds) the spring takes to bring the content back within its ends.
    float elasticity = 0.1f;

    Vec2 offset() const { return offset_; }
    // Moves the content to `offset` (clamped to the ends) and stops any glide.
    void SetOffset(Vec2 offset);
    // How far the content can move: its size beyond the viewport's, never below 0.
    Vec2 maxOffset() const;
    Vec2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    // Scrolls so that `child` (a descendant of the content) lies wholly inside the viewport.
    void ScrollIntoView(const GameObject& child);

    void OnBeginDrag(Vec2 point) override;
    void OnDrag(Vec2 delta) override;
    void OnEndDrag(Vec2 point) override;
    void OnScroll(float amount) override;

    void VisitRefs(const RefVisitor& v) override { v(content); }

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    void Apply();
    // The offset clamped to the ends on the axes that scroll (the others stay 0).
    Vec2 Clamped(Vec2 o) const;

    Vec2 offset_;
    Vec2 velocity_;
    Vec2 springSpeed_;
    Vec2 dragThisFrame_;
    Vec2 raw_;  // where the drag would have put the content without the resistance at the ends
    bool dragging_ = false;
};

}  // namespace engine
