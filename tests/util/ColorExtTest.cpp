/*
 * Checks colour-to-hex conversion, rich text tags, channel adjustments and HTML colour parsing.
 * The two ToHex functions are not interchangeable: the one in util rounds and writes alpha, while
 * the one in ColorExtensions cuts and leaves alpha out. TryParseHtmlString reports bad text
 * through its return value, whereas HexColor puts a fallback colour in its place.
 */
#include <gtest/gtest.h>

#include "util/ColorExt.h"

namespace {

using engine::Color;

TEST(ColorExt, ToHexRoundsHalfToEven) {
    EXPECT_EQ(util::ToHex({0.5f, 0.5f, 0.5f, 1}), "#808080FF");                            // 127.5 -> 128
    EXPECT_EQ(util::ToHex({126.5f / 255.f, 2.5f / 255.f, 1.5f / 255.f, 0}), "#7E020200");  // 126, 2, 2
    EXPECT_EQ(util::ToHex({-0.3f, 1.7f, 1, 1}), "#00FFFFFF");                              // clamped
}

TEST(ColorExt, ColorExtensionsToHexTruncatesRgb) {
    // 0.999 * 255 is 254.745, cut to 254 (FE), and 127.5 is cut to 127 (7F). The flag decides only
    // whether the hash is written.
    EXPECT_EQ(ColorExtensions::ToHex({0.999f, 0.5f, 0, 0.2f}, false), "FE7F00");
    EXPECT_EQ(ColorExtensions::ToHex({1, 1, 1, 1}, true), "#FFFFFF");
}

TEST(ColorExt, RichTextTags) {
    const Color red{1, 0, 0, 1};
    EXPECT_EQ(util::WithColorTag("Win", red), "<color=#FF0000FF>Win</color>");
    EXPECT_EQ(util::ToRichText("Win", red), "<color=#FF0000FF>Win</color>");
    EXPECT_EQ(util::ToRichText("Win", red, true, true, 30),
              "<b><i><size=30><color=#FF0000FF>Win</color></size></i></b>");
    EXPECT_EQ(util::ToRichText("Win", red, false, true, 0), "<i><color=#FF0000FF>Win</color></i>");
}

TEST(ColorExt, Adjustments) {
    const Color c{0.5f, 0.4f, 0.2f, 0.8f};
    // The amount is taken from full opacity, 1 - 0.25 = 0.75, so the 0.8 that c had plays no part.
    EXPECT_EQ(util::transparent(c, 0.25f), (Color{0.5f, 0.4f, 0.2f, 0.75f}));
    const Color d = util::dark(c, 0.5f);
    EXPECT_FLOAT_EQ(d.r, 0.25f);
    EXPECT_FLOAT_EQ(d.b, 0.1f);
    EXPECT_FLOAT_EQ(d.a, 0.8f);
    EXPECT_FLOAT_EQ(util::SetAlpha(c, 0.1f).a, 0.1f);
    // Channels grow by half, 0.5 to 0.75 and 0.8 to 1.2, with no clamp at 1.
    const Color g = util::SetGamma(c, 0.5f);
    EXPECT_FLOAT_EQ(g.r, 0.75f);
    EXPECT_FLOAT_EQ(g.a, 1.2f);  // alpha too
}

TEST(ColorExt, ParsesHtmlColours) {
    Color c;
    ASSERT_TRUE(util::TryParseHtmlString("#FF8000", &c));
    EXPECT_EQ(c, (Color{1, 128 / 255.f, 0, 1}));
    // In the short form each digit is doubled, so the final 8 means 0x88, which is 136.
    ASSERT_TRUE(util::TryParseHtmlString("#0F08", &c));
    EXPECT_EQ(c, (Color{0, 1, 0, 136 / 255.f}));
    ASSERT_TRUE(util::TryParseHtmlString("white", &c));
    EXPECT_EQ(c, Color::White());
    EXPECT_FALSE(util::TryParseHtmlString("#12345", &c));
    EXPECT_FALSE(util::TryParseHtmlString("#GG0000", &c));
    EXPECT_FALSE(util::TryParseHtmlString("", &c));
}

TEST(ColorExt, HexColorAddsTheHashAndFallsBack) {
    const HexColor green("00FF00");
    EXPECT_EQ(green.code(), "#00FF00");
    EXPECT_EQ(green.color(), (Color{0, 1, 0, 1}));
    const HexColor broken("nonsense", Color{0.1f, 0.2f, 0.3f, 1});
    EXPECT_EQ(broken.color(), (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(HexColor("zz").color(), Color::White());  // default fallback: opaque white
}

}  // namespace
