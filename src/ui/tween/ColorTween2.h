#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Gradient.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Graphic.h"
#include "ui/tween/OwnedRoutine.h"

// Runs the colour of an element (and of any additional ones) along a gradient in game time,
// evaluated at elapsed / duration. With `alphaOnly` each element keeps its own red, green and
// blue.
class ColorTween2 : public engine::Component {
    LUDO_COMPONENT(ColorTween2)
  public:
    engine::Graphic* target = nullptr;  // the element on this object when not set
    std::vector<engine::Graphic*> additionalTargets;
    engine::Gradient gradient = engine::Gradient::Between(engine::Color::White(), engine::Color::White());
    bool alphaOnly = false;
    float initialDleay = 0;  // seconds
    float duration = 1;      // seconds; not above 0: the gradient's end at once
    engine::Event<> onEnd;
    bool loop = false;
    bool startOnEnable = true;

    // (Re)starts from the gradient's start after the initial delay.
    void StartTween();
    // Stops where it is.
    void EndTween();

    void VisitRefs(const engine::RefVisitor& visit) override;

  protected:
    void OnEnable() override;
    void OnDisable() override { EndTween(); }

  private:
    engine::Routine Run(std::uint64_t run);
    void Write(engine::Color color) const;

    OwnedRoutine cr_;
    std::uint64_t runs_ = 0;
};
