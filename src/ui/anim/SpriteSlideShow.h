#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "ui/tween/OwnedRoutine.h"

namespace engine {
class Image;
}

// Shows its sprites one after the other on `img`, `wait` seconds each, from the first one every
// time it is enabled, wrapping round after the last.
class SpriteSlideShow : public engine::Component {
    LUDO_COMPONENT(SpriteSlideShow)
  public:
    SpriteSlideShow() = default;
    SpriteSlideShow(const SpriteSlideShow& other) = default;
    std::vector<std::string> sprites;
    engine::Image* img = nullptr;
    float wait = 1;

    void VisitRefs(const engine::RefVisitor& v) override { v(img); }

  protected:
    void OnEnable() override;

  private:
    engine::Routine Show();
    OwnedRoutine show_;
};

// Press feedback: while pressed the target grows (or shrinks) to the factor of `scale`, and on
// release (or when the press slides off or turns into a scroll) it eases back, each frame 30 % of
// the remaining way, snapping to 1 when close. The engine's pointer events drive it.
class UIInteractAnimationScale : public engine::Component,
                                 public engine::PointerDownHandler,
                                 public engine::PointerUpHandler,
                                 public engine::PointerExitHandler {
    LUDO_COMPONENT(UIInteractAnimationScale)
  public:
    enum class Scale { x05, x10, x15, x20, x25, x_98, x_95, x_90 };
    static float Factor(Scale s);

    engine::GameObject* targetTransform = nullptr;  // its own object when not set
    Scale scale = Scale::x15;

    void OnPointerDown(engine::Vec2 point) override;
    void OnPointerUp(engine::Vec2 point) override;
    void OnPointerExit(engine::Vec2 point) override { OnPointerUp(point); }

    void VisitRefs(const engine::RefVisitor& v) override { v(targetTransform); }

  protected:
    void OnDisable() override;
    void Update() override;

  private:
    engine::GameObject* Target() const;
    bool animating_ = false;
    float goal_ = 1;
};
