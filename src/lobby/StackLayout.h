#pragma once

#include "platform/engine/Component.h"

// Stacks the shown children of its object from the top down, each at its own height, centred
// across, with `spacing` between them. Runs after every frame's updates, so rows that were just
// created or removed take their places before the frame is drawn.
class StackLayout : public engine::Component {
    LUDO_COMPONENT(StackLayout)
  public:
    float paddingTop = 0;
    float spacing = 12;
    // When set, the object's height follows its rows (never below `minHeight`): the content of
    // a scroll view, whose height is how far it scrolls.
    bool fitHeight = false;
    float minHeight = 0;

    // Places the children now.
    void Arrange();

  protected:
    void LateUpdate() override { Arrange(); }
};
