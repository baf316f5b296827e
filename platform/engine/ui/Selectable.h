#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

// Base of the controls a person can tap. A control that is not interactable (itself, or a fade
// group above it) drops taps before they reach it and shows its graphic dimmed.
class Selectable : public Component, public PointerClickHandler {
  public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  // the graphic dimmed while not interactable

    // Interactable itself and under every fade group above it.
    bool IsInteractable() const;
    void VisitRefs(const RefVisitor& v) override { v(targetGraphic); }
    void OnPointerClick(Vec2 point) final {
        if (IsInteractable() && isActiveAndEnabled()) Press(point);
    }
    // What a tap does once it passed the checks.
    virtual void Press(Vec2 point) = 0;
};

}  // namespace engine
