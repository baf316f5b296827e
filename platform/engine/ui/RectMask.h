#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Clips what lies below its object to the object's rectangle: children are drawn only inside
// it and take taps only inside it (a scroll view's viewport). Masks nest: the clip is the
// intersection of every mask above. Rotated objects clip to their bounding box.
class RectMask : public Component {
    LUDO_COMPONENT(RectMask)
  public:
    RectMask() : Component(Kind::Mask) {}
};

}  // namespace engine
