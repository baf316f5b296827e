/*
 * Checks the text layout engine by laying out short strings and comparing the placed pieces, the
 * block height and the fit flag with sums done by hand. A fake measurer with fixed proportions
 * stands in for real fonts, so the expected numbers do not depend on installed faces. Small
 * builders make the runs and the box, and another helper folds the pieces back into lines of text.
 * Only the last test loads real fonts, and it checks relations between widths rather than exact
 * values.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Utf8.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/TextLayout.h"

namespace {

using engine::TextAnchor;
using engine::render::LayoutText;
using engine::render::TextBlock;
using engine::render::TextBox;
using engine::render::TextRun;
using engine::render::TextStyle;

// Every character (code point) is half the pixel size wide; bold ones a little wider.
class FakeMeasurer : public engine::render::TextMeasurer {
  public:
    // Counts code points, not bytes, so a multi-byte character is as wide as a letter. At the
    // default 20 px a regular character is 10 px wide and a bold one 12.
    float Width(std::string_view utf8, int px, bool bold, bool) const override {
        const auto n = static_cast<float>(engine::utf8::Length(utf8));
        return n * px * (bold ? 0.6f : 0.5f);
    }
    // At 20 px the ascent is 16 and the line height 25; the expected positions and heights below
    // are built from these.
    float Ascent(int px, bool, bool) const override { return px * 0.8f; }
    float LineHeight(int px, bool, bool) const override { return px * 1.25f; }
};

TextRun MakeRun(std::string text, float size = 20, bool bold = false) {
    TextStyle s;
    s.size = size;
    s.bold = bold;
    return {std::move(text), s};
}

TextBox Box(float w, float h, TextAnchor anchor = TextAnchor::UpperLeft, bool wrap = true, bool shrink = false) {
    TextBox b;
    b.size = {w, h};
    b.alignment = anchor;
    b.wrap = wrap;
    b.shrinkToFit = shrink;
    return b;
}

// The text of each line, joining the pieces that share a top.
std::vector<std::string> Lines(const TextBlock& block) {
    // Relies on pieces coming line by line from the top. A piece opens a new line when its centre
    // lies more than 1 px below that of the line's first piece, which suits lines set in one size.
    std::vector<std::string> lines;
    float lastY = -1e9f;
    for (const auto& p : block.pieces) {
        if (lines.empty() || p.y + p.height / 2 > lastY + 1) {
            lines.push_back(p.text);
            lastY = p.y + p.height / 2;
        } else {
            lines.back() += p.text;
        }
    }
    return lines;
}

const FakeMeasurer kMeasurer;

TEST(TextLayoutTest, WrapsAtSpacesWithinTheWidth) {
    // 10 px per character: "hello world again" in 120 px.
    const auto block = LayoutText({MakeRun("hello world again")}, Box(120, 200), kMeasurer);
    // "hello world" takes 110 of the 120 px and " again" would bring it to 170. The space at the
    // break belongs to neither line.
    EXPECT_EQ(Lines(block), (std::vector<std::string>{"hello world", "again"}));
    EXPECT_FLOAT_EQ(block.height, 50);
    EXPECT_TRUE(block.fits);
    // The extra 0.01 absorbs float rounding.
    for (const auto& p : block.pieces) EXPECT_LE(p.x + p.width, 120.01f);
}

TEST(TextLayoutTest, KeepsOneLineWithoutWrapAndReportsTheOverflow) {
    const auto block =
        LayoutText({MakeRun("hello world again")}, Box(120, 200, TextAnchor::UpperLeft, false), kMeasurer);
    // 17 characters need 170 px in a box of 120, so the text stays whole and only the flag tells
    // of the overflow.
    EXPECT_EQ(Lines(block), (std::vector<std::string>{"hello world again"}));
    EXPECT_FALSE(block.fits);
}

TEST(TextLayoutTest, BreaksWordsLongerThanTheLineAndHonoursNewlines) {
    const auto block = LayoutText({MakeRun("abcdefghij\nxy")}, Box(40, 200), kMeasurer);
    // Four characters fill 40 px, so ten letters split 4, 4 and 2. "xy" would still fit beside
    // "ij"; the newline alone keeps it apart.
    EXPECT_EQ(Lines(block), (std::vector<std::string>{"abcd", "efgh", "ij", "xy"}));
}

TEST(TextLayoutTest, EmptyLinesKeepTheirHeight) {
    const auto block = LayoutText({MakeRun("a\n\nb")}, Box(100, 200), kMeasurer);
    // Three lines of 25 px. The empty one yields no piece, so only the height shows that it was
    // kept.
    EXPECT_FLOAT_EQ(block.height, 75);
    EXPECT_EQ(Lines(block), (std::vector<std::string>{"a", "b"}));
}

// Expected offsets come from the free space, 100 - 40 = 60 across and 100 - 25 = 75 down: none of
// it, half of it or all of it.
struct AnchorCase {
    TextAnchor anchor;
    float x, y;  // of the single piece "abcd" (40 x 25) in a 100 x 100 box
};

class AnchorCases : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(AnchorCases, PlaceTheBlockInTheBox) {
    const auto block = LayoutText({MakeRun("abcd")}, Box(100, 100, GetParam().anchor), kMeasurer);
    ASSERT_EQ(block.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(block.pieces[0].x, GetParam().x);
    EXPECT_FLOAT_EQ(block.pieces[0].y, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(
    NineAnchors, AnchorCases,
    ::testing::Values(AnchorCase{TextAnchor::UpperLeft, 0, 0}, AnchorCase{TextAnchor::UpperCenter, 30, 0},
                      AnchorCase{TextAnchor::UpperRight, 60, 0}, AnchorCase{TextAnchor::MiddleLeft, 0, 37.5f},
                      AnchorCase{TextAnchor::MiddleCenter, 30, 37.5f}, AnchorCase{TextAnchor::MiddleRight, 60, 37.5f},
                      AnchorCase{TextAnchor::LowerLeft, 0, 75}, AnchorCase{TextAnchor::LowerCenter, 30, 75},
                      AnchorCase{TextAnchor::LowerRight, 60, 75}));

TEST(TextLayoutTest, RunsOfDifferentSizesShareABaseline) {
    const auto block = LayoutText({MakeRun("a ", 20), MakeRun("B", 40)}, Box(200, 200), kMeasurer);
    ASSERT_EQ(block.pieces.size(), 2u);
    const auto& small = block.pieces[0];
    const auto& big = block.pieces[1];
    // Top plus ascent is the baseline. With ascents of 16 and 32 the small piece has to start 16
    // px lower than the big one.
    EXPECT_FLOAT_EQ(small.y + 20 * 0.8f, big.y + 40 * 0.8f);
    // The trailing space of "a " counts towards its width, so the big letter starts at 20. The
    // line is as high as its tallest run, 50 px.
    EXPECT_FLOAT_EQ(big.x, small.width);
    EXPECT_FLOAT_EQ(block.height, 50);
}

TEST(TextLayoutTest, ShrinkToFitFindsTheLargestSizeThatFits) {
    // 20 characters at 20 px are 200 px wide; 100 px hold them at 10 px.
    const auto block =
        LayoutText({MakeRun("abcdefghijklmnopqrst")}, Box(100, 40, TextAnchor::UpperLeft, false, true), kMeasurer);
    ASSERT_EQ(block.pieces.size(), 1u);
    EXPECT_TRUE(block.fits);
    EXPECT_EQ(block.pieces[0].pixelSize, 10);
    EXPECT_LT(block.scale, 1);
    // Without shrinking the size stays.
    const auto kept =
        LayoutText({MakeRun("abcdefghijklmnopqrst")}, Box(100, 40, TextAnchor::UpperLeft, false), kMeasurer);
    // The text overflows here too, but without the shrink flag it keeps its 20 px.
    EXPECT_EQ(kept.pieces[0].pixelSize, 20);
}

TEST(TextLayoutTest, ShrinkToFitScalesRichSizesTogether) {
    const auto block =
        LayoutText({MakeRun("ab", 20), MakeRun("cd", 40)}, Box(30, 100, TextAnchor::UpperLeft, false, true), kMeasurer);
    ASSERT_EQ(block.pieces.size(), 2u);
    EXPECT_TRUE(block.fits);
    // The runs take 20 + 40 = 60 px and the box has 30, so both must come down to about half.
    // Sizes are measured in whole pixels, so the ratio may stray a little from 2.
    EXPECT_NEAR(static_cast<float>(block.pieces[1].pixelSize) / static_cast<float>(block.pieces[0].pixelSize), 2.f,
                0.34f);
}

TEST(TextLayoutTest, ShrinkStopsAtTheSmallestSize) {
    TextBox box = Box(10, 10, TextAnchor::UpperLeft, false, true);
    box.minPixelSize = 6;
    const auto block = LayoutText({MakeRun("a very long text that cannot fit")}, box, kMeasurer);
    // Even at 6 px the 32 characters need 96 px, far more than 10, so the block stops at the
    // minimum and reports that it does not fit.
    EXPECT_FALSE(block.fits);
    EXPECT_EQ(block.pieces.at(0).pixelSize, 6);
}

TEST(TextLayoutTest, RealFontsMeasureTheRupeeSignAndBoldWider) {
    const auto& fonts = engine::render::Fonts::Instance();
    ASSERT_NE(fonts.Get(24, false, false), nullptr) << "DejaVu fonts are needed";
    // U+20B9 is the rupee sign. Asking the font directly makes sure the width below is that of a
    // real glyph, not of a missing-character box.
    EXPECT_TRUE(TTF_GlyphIsProvided32(fonts.Get(24, false, false), 0x20B9));
    EXPECT_GT(fonts.Width("₹", 24, false, false), 5);
    EXPECT_GT(fonts.Width("Wallet", 24, true, false), fonts.Width("Wallet", 24, false, false));
    EXPECT_GT(fonts.LineHeight(24, false, false), 24);
    // Bytes that are not UTF-8 and characters the font lacks are measured, not fatal.
    EXPECT_GE(fonts.Width("\xff\xfe abc \xe6\x97\xa5", 24, false, false), 0);
}

}  // namespace
