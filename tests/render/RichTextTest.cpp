/*
 * Checks how marked-up text is cut into styled runs and how colour strings are read. The run tests
 * share one table: a row holds a text and the runs it should give, and the parameterised test
 * parses the text with a common base style and compares run by run. The expected styles are built
 * from that same base with one or two fields changed, so a row shows just what its tags alter.
 * Colour strings are also tested directly, with refused forms next to accepted ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/render/RichText.h"

namespace {

using engine::Color;
using engine::render::ParseColor;
using engine::render::ParseRichText;
using engine::render::TextRun;
using engine::render::TextStyle;

// The half-transparent alpha matters: with an alpha of 1, a parser that dropped the base alpha
// would still give the expected colours.
const TextStyle kBase{false, false, Color{1, 1, 1, 0.5f}, 20};

TextStyle Bold() {
    TextStyle s = kBase;
    s.bold = true;
    return s;
}
TextStyle Italic() {
    TextStyle s = kBase;
    s.italic = true;
    return s;
}
// A tag's alpha is multiplied by the base alpha instead of replacing it. For #FF000080 that is
// 128/255 * 0.5, about 0.25.
TextStyle Colored(Color c) {
    TextStyle s = kBase;
    s.color = {c.r, c.g, c.b, c.a * kBase.color.a};
    return s;
}
TextStyle Sized(float size) {
    TextStyle s = kBase;
    s.size = size;
    return s;
}

struct RichCase {
    const char* name;
    std::string text;
    std::vector<TextRun> runs;
};

class RichTextCases : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextCases, SplitsIntoStyledRuns) {
    const RichCase& c = GetParam();
    const auto runs = ParseRichText(c.text, kBase);
    // The sizes must match before the loop, which indexes both lists with the same i.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << c.text << " run " << i;
        EXPECT_EQ(runs[i].style, c.runs[i].style) << c.text << " run " << i << " (" << runs[i].text << ")";
    }
}

const Color kGold = Color::Hex(0xFFD54F);
TextStyle BoldGold() {
    TextStyle s = Colored(kGold);
    s.bold = true;
    return s;
}
TextStyle BigGold() {
    TextStyle s = Colored(kGold);
    s.size = 40;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextCases,
    ::testing::Values(
        RichCase{"plain", "Hello", {{"Hello", kBase}}}, RichCase{"empty", "", {}},
        RichCase{"bold", "a <b>b</b> c", {{"a ", kBase}, {"b", Bold()}, {" c", kBase}}},
        RichCase{"italic", "<i>x</i>y", {{"x", Italic()}, {"y", kBase}}},
        RichCase{"colour", "<color=#FFD54F>₹40</color>", {{"₹40", Colored(kGold)}}},
        RichCase{"colour with alpha", "<color=#FF000080>r</color>", {{"r", Colored({1, 0, 0, 128 / 255.f})}}},
        RichCase{"named colour", "<color=red>r</color>!", {{"r", Colored({1, 0, 0, 1})}, {"!", kBase}}},
        RichCase{"size", "a<size=40>B</size>", {{"a", kBase}, {"B", Sized(40)}}},
        RichCase{"nested", "<color=#FFD54F><b>1</b><size=40>2</size></color>", {{"1", BoldGold()}, {"2", BigGold()}}},
        RichCase{"unclosed lasts to the end", "x<b>yz", {{"x", kBase}, {"yz", Bold()}}},
        RichCase{"stray closing tag is dropped", "a</b>b", {{"ab", kBase}}},
        RichCase{"unknown tag stays text", "<u>x</u>", {{"<u>x</u>", kBase}}},
        RichCase{"bad colour stays text", "<color=#12>x", {{"<color=#12>x", kBase}}},
        RichCase{"bad size stays text", "<size=big>x", {{"<size=big>x", kBase}}},
        RichCase{"lone angle bracket", "1 < 2 <b>3", {{"1 < 2 ", kBase}, {"3", Bold()}}},
        RichCase{"unterminated tag", "a <b", {{"a <b", kBase}}},
        RichCase{"same style merges", "<b>a</b><b>b</b>", {{"ab", Bold()}}}),
    [](const ::testing::TestParamInfo<RichCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "bad size
        // stays text" becomes "bad_size_stays_text". Two row names must not become equal through
        // this replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ParseColorTest, ReadsHexAndNamesAndRefusesTheRest) {
    Color c;
    ASSERT_TRUE(ParseColor("#336699", &c));
    EXPECT_NEAR(c.r, 0x33 / 255.f, 1e-6);
    EXPECT_NEAR(c.g, 0x66 / 255.f, 1e-6);
    EXPECT_NEAR(c.b, 0x99 / 255.f, 1e-6);
    EXPECT_EQ(c.a, 1);
    // With eight digits the last pair is the alpha; with six, as above, the alpha is 1.
    ASSERT_TRUE(ParseColor("#33669900", &c));
    EXPECT_EQ(c.a, 0);
    // Quotes around the value are accepted, as in a tag written with a quoted attribute.
    ASSERT_TRUE(ParseColor("\"#FFFFFF\"", &c));
    ASSERT_TRUE(ParseColor("yellow", &c));
    EXPECT_EQ(c, Color::Hex(0xFFFF00));
    EXPECT_FALSE(ParseColor("#GG0000", &c));
    EXPECT_FALSE(ParseColor("#FFF", &c));
    EXPECT_FALSE(ParseColor("nocolour", &c));
}

}  // namespace
