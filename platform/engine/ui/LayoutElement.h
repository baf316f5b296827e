#pragma once

#include "platform/engine/Component.h"

namespace engine {

// Size wishes of an object for the layout code of its parent. A value of -1 means "not set":
// the layout then uses what the object's content asks for.
class LayoutElement : public Component {
    LUDO_COMPONENT(LayoutElement)
  public:
    static constexpr float kUnset = -1;

    bool ignoreLayout = false;
    float minWidth = kUnset;
    float minHeight = kUnset;
    float preferredWidth = kUnset;
    float preferredHeight = kUnset;
    float flexibleWidth = kUnset;
    float flexibleHeight = kUnset;
};

}  // namespace engine
