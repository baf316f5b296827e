/*
 * Turns colours into hex text and rich-text tags, and hex text or colour names back into colours.
 * Channels are floats on a 0..1 scale: on the way out they become bytes and then pairs of hex
 * digits, on the way in the digits are divided by 255. The two ToHex functions differ in rounding
 * and in alpha, so their texts are not interchangeable. HexColor ties the parser to a stored text
 * and keeps the first result.
 */
#include "util/ColorExt.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// Two upper-case hex digits of a channel byte.
std::string Hex2(int v) {
    // Room for two digits and the terminator; clamping to 0..255 keeps the number from needing a
    // third digit.
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", std::clamp(v, 0, 255));
    return buffer;
}

}  // namespace

namespace util {
namespace {

// Rounds to the nearest whole number, ties to the even one (the default rounding mode).
int ToByteHalfEven(float channel) { return static_cast<int>(std::nearbyint(engine::Clamp01(channel) * 255.f)); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColour {
    std::string_view name;
    engine::Color colour;
};
// Names must be lower case, because the parser lower-cases its input before comparing. Two colours
// have two names each: cyan and aqua, fuchsia and magenta.
constexpr std::array<NamedColour, 22> kNamed = {{
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 160 / 255.f, 1}},
    {"lightblue", {173 / 255.f, 216 / 255.f, 230 / 255.f, 1}},
    {"purple", {128 / 255.f, 0, 128 / 255.f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {192 / 255.f, 192 / 255.f, 192 / 255.f, 1}},
    {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 165 / 255.f, 0, 1}},
    {"brown", {165 / 255.f, 42 / 255.f, 42 / 255.f, 1}},
    {"maroon", {128 / 255.f, 0, 0, 1}},
    {"green", {0, 128 / 255.f, 0, 1}},
    {"olive", {128 / 255.f, 128 / 255.f, 0, 1}},
    {"navy", {0, 0, 128 / 255.f, 1}},
    {"teal", {0, 128 / 255.f, 128 / 255.f, 1}},
    {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
}};

}  // namespace

std::string ToHex(engine::Color c) {
    return "#" + Hex2(ToByteHalfEven(c.r)) + Hex2(ToByteHalfEven(c.g)) + Hex2(ToByteHalfEven(c.b)) +
           Hex2(ToByteHalfEven(c.a));
}

std::string WithColorTag(std::string_view text, engine::Color colour) {
    std::string out = "<color=" + ToHex(colour) + ">";
    out += text;
    out += "</color>";
    return out;
}

std::string ToRichText(std::string_view text, engine::Color colour, bool bold, bool italic, int size) {
    std::string out;
    if (bold) out += "<b>";
    if (italic) out += "<i>";
    if (size > 0) out += "<size=" + std::to_string(size) + ">";
    out += WithColorTag(text, colour);
    if (size > 0) out += "</size>";
    if (italic) out += "</i>";
    if (bold) out += "</b>";
    return out;
}

// Replaces the alpha the colour came with: t = 0.25 gives 0.75 whatever it was before.
engine::Color transparent(engine::Color colour, float t) {
    colour.a = 1 - t;
    return colour;
}

engine::Color dark(engine::Color colour, float d) {
    const float k = 1 - d;
    return {colour.r * k, colour.g * k, colour.b * k, colour.a};
}

engine::Color SetAlpha(engine::Color colour, float alpha) {
    colour.a = alpha;
    return colour;
}

engine::Color SetGamma(engine::Color colour, float g) { return colour * (1 + g); }

bool TryParseHtmlString(std::string_view text, engine::Color* out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower(text);
        // tolower is undefined for a negative char, so the lambda takes its argument as unsigned.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const auto& n : kNamed) {
            if (n.name == lower) {
                *out = n.colour;
                return true;
            }
        }
        return false;
    }
    const std::string_view hex = text.substr(1);
    // Every digit is checked before one is used, so the two lambdas below never compute with the
    // -1 of HexDigit.
    for (char c : hex)
        if (HexDigit(c) < 0) return false;
    auto pair = [&](std::size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.f; };
    // A single digit stands for itself doubled, and 17 does that: 8 gives 8 * 17 = 136, the same
    // as the pair "88".
    auto single = [&](std::size_t i) { return HexDigit(hex[i]) * 17 / 255.f; };
    switch (hex.size()) {
        case 3:
            *out = {single(0), single(1), single(2), 1};
            return true;
        case 4:
            *out = {single(0), single(1), single(2), single(3)};
            return true;
        case 6:
            *out = {pair(0), pair(2), pair(4), 1};
            return true;
        case 8:
            *out = {pair(0), pair(2), pair(4), pair(6)};
            return true;
        default:
            return false;
    }
}

}  // namespace util

namespace ColorExtensions {
// Cuts where util::ToHex rounds: a channel of 0.5 is 127.5, which gives 7F here and 80 there.
std::string ToHex(engine::Color c, bool addHash) {
    auto cut = [](float v) { return static_cast<int>(v * 255.f); };
    return (addHash ? "#" : "") + Hex2(cut(c.r)) + Hex2(cut(c.g)) + Hex2(cut(c.b));
}
}  // namespace ColorExtensions

std::string HexColor::code() const { return !code_.empty() && code_[0] == '#' ? code_ : "#" + code_; }

engine::Color HexColor::color() const {
    if (!parsed_) {
        // Set before parsing, so a text that fails is not tried again and the fallback stays as
        // the cached answer. code() puts "#" in front, so the text is read as hex digits and not
        // looked up as a name.
        parsed_ = true;
        if (!util::TryParseHtmlString(code(), &color_)) color_ = fallback_;
    }
    return color_;
}
