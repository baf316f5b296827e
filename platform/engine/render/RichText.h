#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine::render {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    Color color;
    float size = 24;  // layout units
    bool operator==(const TextStyle&) const = default;
};

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    TextStyle style;
    bool operator==(const TextRun&) const = default;
};

// Splits rich text into runs. Tags: <b> </b>, <i> </i>, <color=#RRGGBB> or <color=#RRGGBBAA>
// (or a colour name such as red) </color>, <size=N> </size>. A colour tag replaces the colour;
// its alpha is multiplied by the base alpha (a fading label fades its coloured words too).
// Tags nest; a closing tag without an opening one is dropped; an unclosed tag lasts to the end;
// anything that is not one of these tags (and a tag with an unreadable value) stays text.
// Neighbouring runs of the same style are merged; empty runs are left out.
std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base);

// Reads "#RRGGBB", "#RRGGBBAA" or a colour name. False when unreadable.
bool ParseColor(std::string_view value, Color* out);

}  // namespace engine::render
