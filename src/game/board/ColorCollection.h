#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {
class Graphic;
}

// A set of colours for an element; picks one at random, e.g. each time the element is shown.
class ColorCollection : public engine::Component {
    LUDO_COMPONENT(ColorCollection)
  public:
    engine::Graphic* graphic = nullptr;
    std::vector<engine::Color> colors;
    bool randomizeOnEnable = false;

    // A uniformly chosen entry; white when there is none.
    engine::Color GetRandom() const;
    // The element takes GetRandom().
    void ApplyRandom();

    void VisitRefs(const engine::RefVisitor& v) override { v(graphic); }

  protected:
    void OnEnable() override {
        if (randomizeOnEnable) ApplyRandom();
    }
};
