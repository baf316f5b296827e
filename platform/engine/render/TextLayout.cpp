/*
 * Places styled runs in a box: it breaks them into lines, aligns the lines and, if asked, shrinks
 * the text until it fits. LayoutText calls LayoutAt at full size first and then, when needed,
 * searches for a smaller scale factor. LayoutAt does one complete layout for a given factor: Split
 * cuts the runs into words, spaces and breaks, these are gathered into lines, and the lines are
 * merged into pieces, measured and positioned. Widths and heights come from the TextMeasurer and
 * are compared directly with the box size, so both must be in pixels.
 */
#include "platform/engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Utf8.h"

namespace engine::render {

namespace {

// `style` points into the caller's runs, which must stay alive and unmoved while atoms and lines
// are in use.
struct Atom {
    enum class Kind { Word, Space, Break } kind = Kind::Word;
    std::string text;
    const TextStyle* style = nullptr;
    int px = 1;
    float width = 0;
};

struct Line {
    std::vector<Atom> atoms;
    float width = 0;
    const TextStyle* style = nullptr;  // for the height of an empty line
    int px = 1;
};

// Each style is rounded by itself and never falls below one pixel: size 24 at 1.5 pixels per unit
// and factor 0.5 gives 18.
int PixelSize(const TextStyle& style, const TextBox& box, float factor) {
    return std::max(1, static_cast<int>(std::lround(style.size * box.pixelsPerUnit * factor)));
}

std::vector<Atom> Split(const std::vector<TextRun>& runs, const TextBox& box, float factor) {
    std::vector<Atom> atoms;
    for (const TextRun& run : runs) {
        const int px = PixelSize(run.style, box, factor);
        auto push = [&](Atom::Kind kind, std::string text) {
            // Empty words arise between neighbouring spaces and are dropped here; a break has no
            // text but must be kept.
            if (kind != Atom::Kind::Break && text.empty()) return;
            if (kind == Atom::Kind::Space && !atoms.empty() && atoms.back().kind == kind &&
                atoms.back().style == &run.style) {
                atoms.back().text += text;
                return;
            }
            atoms.push_back({kind, std::move(text), &run.style, px, 0});
        };
        std::string word;
        for (char c : run.text) {
            // A tab counts as one space, and '\r' is skipped, so "\r\n" makes a single break.
            if (c == ' ' || c == '\n' || c == '\t') {
                push(Atom::Kind::Word, std::move(word));
                word.clear();
                push(c == '\n' ? Atom::Kind::Break : Atom::Kind::Space, c == '\n' ? "" : " ");
            } else if (c != '\r') {
                word += c;
            }
        }
        push(Atom::Kind::Word, std::move(word));
    }
    return atoms;
}

TextBlock LayoutAt(const std::vector<TextRun>& runs, const TextBox& box, const TextMeasurer& m, float factor) {
    TextBlock block;
    block.scale = factor;
    if (runs.empty()) return block;
    std::vector<Atom> atoms = Split(runs, box, factor);
    auto measure = [&m](const Atom& a) { return m.Width(a.text, a.px, a.style->bold, a.style->italic); };

    std::vector<Line> lines;
    Line line{{}, 0, &runs.front().style, PixelSize(runs.front().style, box, factor)};
    bool wrapped = false;  // the current line began at a wrap, so leading spaces are dropped
    // Trailing spaces are taken off before the line is stored, so they don't shift centred or
    // right-aligned text.
    auto finish = [&](bool byWrap) {
        while (!line.atoms.empty() && line.atoms.back().kind == Atom::Kind::Space) {
            line.width -= line.atoms.back().width;
            line.atoms.pop_back();
        }
        lines.push_back(std::move(line));
        // The new line inherits style and size, so that a text ending in a newline still gets a
        // last empty line with a height.
        line = Line{{}, 0, lines.back().style, lines.back().px};
        wrapped = byWrap;
    };
    auto add = [&](Atom a) {
        line.width += a.width;
        line.style = a.style;
        line.px = a.px;
        line.atoms.push_back(std::move(a));
    };
    for (Atom& a : atoms) {
        if (a.kind == Atom::Kind::Break) {
            line.style = a.style;
            line.px = a.px;
            finish(false);
            continue;
        }
        a.width = measure(a);
        // A space never causes a wrap; if it runs past the edge, finish removes it once the next
        // word moves down.
        if (a.kind == Atom::Kind::Space) {
            if (line.atoms.empty() && wrapped) continue;
            add(std::move(a));
            continue;
        }
        // With a box 100 wide, a line holding a word of 60 and a space of 5 can't take a word of
        // 50 (115), so the line is closed at width 60. The 0.01 absorbs float rounding.
        if (box.wrap && !line.atoms.empty() && line.width + a.width > box.size.x + 0.01f) finish(true);
        if (box.wrap && a.width > box.size.x + 0.01f) {
            // A word longer than the line: break it between characters.
            std::string rest = std::move(a.text);
            while (!rest.empty()) {
                std::size_t cut = 0;
                float width = 0;
                while (cut < rest.size()) {
                    const std::size_t next = cut + utf8::SequenceLength(rest, cut);
                    Atom probe{Atom::Kind::Word, rest.substr(0, next), a.style, a.px, 0};
                    const float w = measure(probe);
                    // The first character is accepted even if it is wider than the box; otherwise
                    // nothing would be cut off and the outer loop would not end.
                    if (cut > 0 && w > box.size.x + 0.01f) break;
                    cut = next;
                    width = w;
                }
                add({Atom::Kind::Word, rest.substr(0, cut), a.style, a.px, width});
                rest.erase(0, cut);
                // The last part leaves its line open, so the following words can continue behind
                // it.
                if (!rest.empty()) finish(true);
            }
            continue;
        }
        add(std::move(a));
    }
    finish(false);

    // Merge each line's atoms of one style into pieces and measure the lines.
    struct Measured {
        std::vector<PlacedText> pieces;
        float width = 0, ascent = 0, height = 0;
    };
    std::vector<Measured> measured;
    for (const Line& l : lines) {
        Measured out;
        for (const Atom& a : l.atoms) {
            if (!out.pieces.empty() && out.pieces.back().style == *a.style && out.pieces.back().pixelSize == a.px) {
                out.pieces.back().text += a.text;
            } else {
                out.pieces.push_back({a.text, *a.style, a.px, 0, 0, 0, 0});
            }
        }
        if (out.pieces.empty()) {
            out.ascent = m.Ascent(l.px, l.style->bold, l.style->italic);
            out.height = m.LineHeight(l.px, l.style->bold, l.style->italic);
        }
        for (PlacedText& p : out.pieces) {
            // The merged text is measured afresh as one string; the atom widths served only to
            // choose the line breaks.
            p.width = m.Width(p.text, p.pixelSize, p.style.bold, p.style.italic);
            p.height = m.LineHeight(p.pixelSize, p.style.bold, p.style.italic);
            p.x = out.width;
            out.width += p.width;
            out.ascent = std::max(out.ascent, m.Ascent(p.pixelSize, p.style.bold, p.style.italic));
            out.height = std::max(out.height, p.height);
        }
        block.width = std::max(block.width, out.width);
        block.height += out.height;
        measured.push_back(std::move(out));
    }
    block.fits = block.height <= box.size.y + 0.5f && block.width <= box.size.x + 0.5f;

    // This relies on TextAnchor numbering its values row by row from the upper left: value 5 gives
    // column 2 (right) and row 1 (middle).
    const int column = static_cast<int>(box.alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(box.alignment) / 3;     // upper, middle, lower
    // Text taller than the box gets a negative start when centred or at the bottom: height 140 in
    // a box of 100 starts at -20 when centred, spilling equally at both ends.
    float y = row == 0 ? 0 : row == 1 ? (box.size.y - block.height) / 2 : box.size.y - block.height;
    for (Measured& l : measured) {
        const float x = column == 0 ? 0 : column == 1 ? (box.size.x - l.width) / 2 : box.size.x - l.width;
        for (PlacedText& p : l.pieces) {
            p.x += x;
            // Pieces share a baseline: on a line with ascent 20, a piece with ascent 12 is moved
            // down by 8.
            p.y = y + l.ascent - m.Ascent(p.pixelSize, p.style.bold, p.style.italic);
            block.pieces.push_back(std::move(p));
        }
        y += l.height;
    }
    return block;
}

}  // namespace

TextBlock LayoutText(const std::vector<TextRun>& runs, const TextBox& box, const TextMeasurer& measurer) {
    TextBlock block = LayoutAt(runs, box, measurer, 1);
    if (block.fits || !box.shrinkToFit || runs.empty()) return block;
    // The largest size of the text decides the steps: one pixel of it at a time.
    float largest = 0;
    for (const TextRun& r : runs) largest = std::max(largest, r.style.size * box.pixelsPerUnit);
    const int top = static_cast<int>(std::lround(largest));
    // Full size has just failed, so the search ends one pixel below it. With a largest size of 40
    // and a minimum of 10, it covers 10 to 39 and tries 25 first, a factor of 0.625.
    int lo = std::min(box.minPixelSize, top), hi = top - 1;
    TextBlock best = LayoutAt(runs, box, measurer, lo / std::max(largest, 1e-6f));
    // If even the minimum doesn't fit, that layout is returned with `fits` false, and the caller
    // has to handle the overflow.
    if (!best.fits) return best;
    while (lo < hi) {
        // `best` is always the layout at `lo`. Rounding up matters: with lo 25 and hi 26, rounding
        // down would try 25 again and never finish.
        const int mid = (lo + hi + 1) / 2;
        TextBlock tryBlock = LayoutAt(runs, box, measurer, mid / largest);
        if (tryBlock.fits) {
            lo = mid;
            best = std::move(tryBlock);
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

}  // namespace engine::render
