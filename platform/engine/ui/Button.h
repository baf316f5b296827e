#pragma once

#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Text;

class Button : public Selectable {
    LUDO_COMPONENT(Button)
  public:
    Event<> onClick;
    void Press(Vec2) override { onClick.Invoke(); }
    // The label among its children, or null.
    Text* Label() const;
};

}  // namespace engine
