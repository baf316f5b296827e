#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Render.h"

namespace engine {

// Context of drawing one object: its world transform and the alpha of the fade groups above it.
struct DrawContext {
    Affine world;
    Rect localRect;
    float alpha = 1;
};

// Base of the elements that draw something and can be the target of a tap.
class Graphic : public Component {
  public:
    Color color = Color::White();
    bool raycastTarget = true;

    Graphic() : Component(Kind::Graphic) {}
    virtual void Draw(DrawList& list, const DrawContext& ctx) const = 0;

  protected:
    // Fills the command's rectangle and rotation from the context.
    static void Place(DrawCommand& cmd, const DrawContext& ctx);
};

}  // namespace engine
