#pragma once

#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {

// A coloured shape or a sprite, optionally filled only in part.
class Image : public Graphic {
    LUDO_COMPONENT(Image)
  public:
    enum class Type { Simple, Filled };
    std::string sprite;  // empty: the shape in `color`
    Shape shape = Shape::Rect;
    float cornerRadius = 0;
    float thickness = 4;  // rings
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;

    void Draw(DrawList& list, const DrawContext& ctx) const override;
};

}  // namespace engine
