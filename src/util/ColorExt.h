#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Math.h"

// Colours for on-screen text: hex forms, rich-text tags and small colour adjustments.
namespace util {

// "#RRGGBBAA": each channel clamped to 0..1, scaled by 255 and rounded half to even.
std::string ToHex(engine::Color colour);
// "<color=#RRGGBBAA>text</color>".
std::string WithColorTag(std::string_view text, engine::Color colour);
// The text inside <b>, <i> (when asked), <size=N> (when size > 0) and <color=…>, closed in
// reverse order.
std::string ToRichText(std::string_view text, engine::Color colour, bool bold = false, bool italic = false,
                       int size = 0);

// Alpha set to 1 - t.
engine::Color transparent(engine::Color colour, float t);
// Red, green and blue multiplied by 1 - d.
engine::Color dark(engine::Color colour, float d);
engine::Color SetAlpha(engine::Color colour, float alpha);
// Every channel, alpha included, multiplied by 1 + g.
engine::Color SetGamma(engine::Color colour, float g);

// Reads "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "white", …). False
// (and `out` untouched) when the text is none of these.
bool TryParseHtmlString(std::string_view text, engine::Color* out);

}  // namespace util

namespace ColorExtensions {
// "RRGGBB" (with "#" in front when `addHash`): red, green and blue, each scaled by 255 and cut
// to a whole number (kept within 0..255).
std::string ToHex(engine::Color colour, bool addHash);
}  // namespace ColorExtensions

// A colour given as text in the scene, with the colour to use when the text does not parse.
// The text is read once, on the first read of the colour.
class HexColor {
  public:
    HexColor() = default;
    explicit HexColor(std::string code, engine::Color fallback = engine::Color::White())
        : code_(std::move(code)), fallback_(fallback) {}

    // The text with "#" in front.
    std::string code() const;
    engine::Color fallback() const { return fallback_; }
    engine::Color color() const;

  private:
    std::string code_;
    engine::Color fallback_ = engine::Color::White();
    mutable bool parsed_ = false;
    mutable engine::Color color_;
};
