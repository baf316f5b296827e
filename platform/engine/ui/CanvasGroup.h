#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Fades a whole subtree: its alpha multiplies into everything drawn below it; a group that is
// not interactable or does not block raycasts makes the controls below it ignore taps.
class CanvasGroup : public Component {
    LUDO_COMPONENT(CanvasGroup)
  public:
    CanvasGroup() : Component(Kind::Group) {}
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
