/*
 * Turns marked-up text into a flat list of styled runs in one pass from left to right.
 * ParseRichText keeps a stack for each of bold, italic, colour and size; the tops of these stacks,
 * or the base style where a stack is empty, give the style of the text before the next tag.
 * ParseColor reads the values of colour tags and can also be called by itself. Finished pieces go
 * through Append, which does the merging. No state is kept between calls.
 */
#include "platform/engine/render/RichText.h"

#include <cstdint>
#include <limits>

#include "platform/engine/Numbers.h"

namespace engine::render {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    std::string_view name;
    unsigned rgb;
};
// Names are matched exactly, so only the lower-case spelling counts, while hex digits may have
// either case.
constexpr NamedColor kNames[] = {
    {"black", 0x000000},  {"blue", 0x0000FF}, {"brown", 0xA52A2A}, {"cyan", 0x00FFFF},    {"green", 0x008000},
    {"grey", 0x808080},   {"gray", 0x808080}, {"lime", 0x00FF00},  {"magenta", 0xFF00FF}, {"orange", 0xFFA500},
    {"purple", 0x800080}, {"red", 0xFF0000},  {"white", 0xFFFFFF}, {"yellow", 0xFFFF00},
};

// Pieces must arrive in text order, because only the last run is compared: in "a<b></b>c" the
// empty bold piece is skipped and "c" joins the run of "a".
void Append(std::vector<TextRun>& runs, std::string_view text, const TextStyle& style) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().style == style) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::string(text), style});
}

}  // namespace

// `out` is written only on success.
bool ParseColor(std::string_view value, Color* out) {
    // The size check keeps a single quote mark from counting as both ends of a pair.
    if (!value.empty() && value.front() == '"' && value.back() == '"' && value.size() >= 2)
        value = value.substr(1, value.size() - 2);
    if (value.starts_with('#')) {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return false;
        std::uint32_t v = 0;
        for (char c : hex) {
            const int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        // Six digits get an opaque alpha, so both forms unpack alike: #FF8000 becomes 0xFF8000FF,
        // which gives r 1, g 128/255, b 0 and a 1.
        if (hex.size() == 6) v = (v << 8) | 0xFF;
        *out = {((v >> 24) & 0xFF) / 255.f, ((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f};
        return true;
    }
    for (const auto& n : kNames) {
        if (n.name == value) {
            *out = Color::Hex(n.rgb);
            return true;
        }
    }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view text, const TextStyle& base) {
    std::vector<TextRun> runs;
    // The stacks are independent, so tags may close out of order: in "<b><i>x</b>y</i>" the y is
    // still italic.
    std::vector<bool> bold, italic;
    std::vector<Color> colors;
    std::vector<float> sizes;
    auto current = [&] {
        TextStyle s = base;
        if (!bold.empty()) s.bold = bold.back();
        if (!italic.empty()) s.italic = italic.back();
        if (!colors.empty()) s.color = colors.back();
        if (!sizes.empty()) s.size = sizes.back();
        return s;
    };
    auto pop = [](auto& stack) {
        if (!stack.empty()) stack.pop_back();
    };
    std::size_t plainStart = 0, i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = text.find('>', i + 1);
        // Without a later '>' no further tag can be complete, so the rest is added as text after
        // the loop.
        if (close == std::string_view::npos) break;
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        // Read the tag first: only a well-formed one ends the text before it.
        enum class Op { None, Bold, Italic, Color, Size, EndBold, EndItalic, EndColor, EndSize } op = Op::None;
        Color color;
        float size = 0;
        if (tag == "b") {
            op = Op::Bold;
        } else if (tag == "i") {
            op = Op::Italic;
        } else if (tag == "/b") {
            op = Op::EndBold;
        } else if (tag == "/i") {
            op = Op::EndItalic;
        } else if (tag == "/color") {
            op = Op::EndColor;
        } else if (tag == "/size") {
            op = Op::EndSize;
        } else if (tag.starts_with("color=")) {
            if (ParseColor(tag.substr(6), &color)) op = Op::Color;
        } else if (tag.starts_with("size=")) {
            const std::string_view value = tag.substr(5);
            double parsed = 0;
            // The upper bound keeps the narrowing to float in range; a size of zero or less leaves
            // the tag as text.
            if (ParseDecimal(value, &parsed) && parsed > 0 && parsed <= std::numeric_limits<float>::max()) {
                size = static_cast<float>(parsed);
                op = Op::Size;
            }
        }
        // In "a < b <b>c" the first '<' pairs with the '>' of the real tag and yields the unknown
        // " b <b"; moving on by one character lets "<b>" be found afterwards.
        if (op == Op::None) {
            ++i;  // the '<' is text; a tag may still start after it
            continue;
        }
        // This must run before the stacks change, since the text before the tag still has the old
        // style.
        Append(runs, text.substr(plainStart, i - plainStart), current());
        switch (op) {
            case Op::Bold:
                bold.push_back(true);
                break;
            case Op::Italic:
                italic.push_back(true);
                break;
            case Op::Color:
                // Only the base alpha is multiplied in, not that of an enclosing colour tag: 0.5
                // on a base of 0.5 gives 0.25 at any depth.
                colors.push_back({color.r, color.g, color.b, color.a * base.color.a});
                break;
            case Op::Size:
                sizes.push_back(size);
                break;
            case Op::EndBold:
                pop(bold);
                break;
            case Op::EndItalic:
                pop(italic);
                break;
            case Op::EndColor:
                pop(colors);
                break;
            case Op::EndSize:
                pop(sizes);
                break;
            case Op::None:
                break;
        }
        i = close + 1;
        plainStart = i;
    }
    Append(runs, text.substr(plainStart), current());
    return runs;
}

}  // namespace engine::render
