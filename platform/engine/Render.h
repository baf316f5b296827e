#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

enum class Shape : std::uint8_t { Rect, RoundedRect, Circle, Ring };
enum class FillMethod : std::uint8_t { Horizontal, Vertical, Radial360 };
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle : std::uint8_t { Normal, Bold };

// One thing to draw, in layout units (y grows upwards). `rect` is the object's rectangle before
// rotation; the back end rotates it by `rotation` degrees about its centre.
struct DrawCommand {
    enum class Kind : std::uint8_t { Shape, Sprite, Text };
    Kind kind = Kind::Shape;
    Rect rect;
    float rotation = 0;
    Color color;
    // Shapes and sprites.
    Shape shape = Shape::Rect;
    float cornerRadius = 0;  // RoundedRect
    float thickness = 0;     // Ring
    bool filled = false;     // fill amount applies
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    std::string sprite;  // Sprite: name in the sprite registry
    bool preserveAspect = false;
    // Text.
    std::string text;  // plain text, or rich text when `rich`
    bool rich = false;
    float fontSize = 24;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool shrinkToFit = false;
    // Drawn only inside `clip` (layout units, axis-aligned) when `clipped`: the view of a
    // scroll rectangle that holds it.
    bool clipped = false;
    Rect clip;
    bool operator==(const DrawCommand&) const = default;
};

struct DrawList {
    std::vector<DrawCommand> commands;
    Color clearColor = Color::Hex(0x101828);
    void Clear() { commands.clear(); }
    bool operator==(const DrawList&) const = default;
};

// A drawing back end. The engine hands it the draw list of each frame.
class Renderer {
  public:
    virtual ~Renderer() = default;
    // Draws one frame of the given logical screen size.
    virtual void Present(const DrawList& list, Vec2 screenSize) = 0;
    // Renders the draw list in software and writes it as a PNG file. False with a reason on failure.
    virtual bool WritePng(const DrawList& list, Vec2 screenSize, const std::string& path, std::string* error) = 0;
};

}  // namespace engine
