#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Render.h"
#include "platform/engine/render/RichText.h"

// Lays runs of styled text out in a box: lines broken at spaces (and inside words too long for
// a line), pieces aligned on a common baseline, lines aligned by the anchor, and the size
// reduced until the text fits when asked. Works in pixels; the fonts are behind TextMeasurer.
namespace engine::render {

// Font metrics at a pixel size. Implemented over SDL_ttf for drawing and by fakes in tests.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    // Width of the text on one line, in pixels.
    virtual float Width(std::string_view utf8, int pixelSize, bool bold, bool italic) const = 0;
    // Distance from the top of a line to the baseline.
    virtual float Ascent(int pixelSize, bool bold, bool italic) const = 0;
    // Distance from one line's top to the next.
    virtual float LineHeight(int pixelSize, bool bold, bool italic) const = 0;
};

// One piece of a line in one style, positioned from the box's upper-left corner (y down).
struct PlacedText {
    std::string text;
    TextStyle style;
    int pixelSize = 0;
    float x = 0, y = 0, width = 0, height = 0;
};

struct TextBlock {
    std::vector<PlacedText> pieces;
    float width = 0, height = 0;  // extent of the lines
    bool fits = true;             // within the box
    float scale = 1;              // the size factor used (below 1 after shrinking)
};

struct TextBox {
    Vec2 size;                // pixels
    float pixelsPerUnit = 1;  // run sizes are layout units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    bool shrinkToFit = false;
    int minPixelSize = 6;  // shrinking stops here
};

TextBlock LayoutText(const std::vector<TextRun>& runs, const TextBox& box, const TextMeasurer& measurer);

}  // namespace engine::render
