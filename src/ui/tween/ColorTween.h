#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Graphic.h"
#include "ui/tween/OwnedRoutine.h"

// Runs the colour of an element (and of any additional ones) through a list of key colours in
// game time: `duration` is split evenly over the segments between consecutive keys. With
// `alphaOnly` each element keeps its own red, green and blue.
class ColorTween : public engine::Component {
    LUDO_COMPONENT(ColorTween)
  public:
    engine::Graphic* target = nullptr;  // the element on this object when not set
    std::vector<engine::Graphic*> additionalTargets;
    std::vector<engine::Color> keyColors{engine::Color::White(), engine::Color::White()};
    bool alphaOnly = false;
    float initialDleay = 0;  // seconds before the first key
    float duration = 1;      // seconds over all segments; not above 0: the last key at once
    engine::Event<> onEnd;
    bool loop = false;
    bool startOnEnable = true;

    // (Re)starts from the first key after the initial delay.
    void StartTween();
    // Stops where it is.
    void EndTween();
    // The colour `elapsed` seconds into the tween.
    engine::Color ColorAt(float elapsed) const;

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
