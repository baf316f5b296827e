#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/render/Fonts.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using engine::render::FontRun;
using engine::render::Fonts;

constexpr int kSize = 28;

class FontsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(fonts.Get(kSize, false, false), nullptr) << "DejaVu fonts are needed";
        ASSERT_NE(fonts.Fallback(kSize, false), nullptr) << "fonts-lohit-deva is needed";
    }
    // DejaVu's own width of the text, boxes and all.
    float PrimaryWidth(const std::string& text, int size = kSize) const {
        int w = 0, h = 0;
        EXPECT_EQ(TTF_SizeUTF8(fonts.Get(size, false, false), text.c_str(), &w, &h), 0);
        return static_cast<float>(w);
    }
    const Fonts& fonts = Fonts::Instance();
};

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, bool>> runs;  // text, drawn with the fallback
};

TEST_F(FontsTest, SplitsTextIntoRunsOfOneFaceKeepingMarksWithTheirLetters) {
    const std::vector<SplitCase> cases = {
        {"latin only", "Play ₹40 now", {{"Play ₹40 now", false}}},
        {"devanagari only", "नमस्ते", {{"नमस्ते", true}}},
        {"latin then devanagari", "₹ 50 जीतें", {{"₹ 50 ", false}, {"जीतें", true}}},
        {"devanagari then latin", "हिंदी (Hindi)", {{"हिंदी", true}, {" (Hindi)", false}}},
        // Virama and zero width joiner stay inside the conjunct although DejaVu has the joiner.
        {"joiner in a conjunct", "क्\u200Dष 2", {{"क्\u200Dष", true}, {" 2", false}}},
        // A vowel sign after a Latin letter stays with that letter rather than starting a run.
        {"mark after a latin letter", "a\u093E", {{"a\u093E", false}}},
        {"danda", "खेलें।", {{"खेलें।", true}}},
        {"empty", "", {}},
    };
    TTF_Font* primary = fonts.Get(kSize, false, false);
    TTF_Font* fallback = fonts.Fallback(kSize, false);
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FontRun> runs = fonts.Runs(c.text, kSize, false, false);
        std::vector<std::pair<std::string, bool>> got;
        for (const FontRun& run : runs) {
            got.emplace_back(std::string(run.text), run.fallback);
            EXPECT_EQ(run.font, run.fallback ? fallback : primary);
        }
        EXPECT_EQ(got, c.runs);
    }
}

TEST_F(FontsTest, DevanagariIsMeasuredWithTheFallbackAndMixedTextAsTheSumOfItsRuns) {
    const float hindi = fonts.Width("नमस्ते", kSize, false, false);
    EXPECT_GT(hindi, kSize);
    // Six code points as DejaVu boxes come out wider than the shaped word.
    EXPECT_GT(PrimaryWidth("नमस्ते") - hindi, 4);
    EXPECT_NEAR(fonts.Width("₹ 50 जीतें", kSize, false, false),
                fonts.Width("₹ 50 ", kSize, false, false) + fonts.Width("जीतें", kSize, false, false), 0.5f);
    // Bold asks for the emboldened fallback, which is wider.
    EXPECT_GT(fonts.Width("नमस्ते", kSize, true, false), hindi);
}

TEST_F(FontsTest, PainterDrawsMixedTextAsWideAsItIsMeasuredOnOneBaseline) {
    using render_test::At;
    using render_test::Near;
    const engine::Color background = engine::Color::Hex(0x102030);
    // Large, so that a baseline a few per cent off shows as pixels.
    constexpr int kLarge = 96;
    const std::string text = "₹ 50 जीतें";
    engine::DrawList list;
    list.clearColor = background;
    auto label = render_test::TextAt(text, {0, 0, 700, 160}, kLarge);
    label.alignment = engine::TextAnchor::MiddleLeft;
    label.wrap = false;
    list.commands.push_back(label);
    const engine::PixelImage image = render_test::Draw(list, {700, 160});

    // Rows count up from the bottom: the lowest ink of each part is where its letters stand.
    int right = -1;
    int inkPastLatin = 0;
    int lowestLatin = image.height, lowestHindi = image.height;
    const float latinWidth = fonts.Width("₹ 50 ", kLarge, false, false);
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            if (Near(At(image, x + 0.5f, y + 0.5f), background, 24)) continue;
            right = x;
            if (x > latinWidth) {
                ++inkPastLatin;
                lowestHindi = std::min(lowestHindi, y);
            } else {
                lowestLatin = std::min(lowestLatin, y);
            }
        }
    }
    EXPECT_GT(inkPastLatin, 100);
    EXPECT_NEAR(lowestHindi, lowestLatin, 2) << "the two faces stand on different baselines";
    const float measured = fonts.Width(text, kLarge, false, false);
    EXPECT_NEAR(static_cast<float>(right + 1), measured, 6);
    EXPECT_GT(PrimaryWidth(text, kLarge) - measured, 8) << "the Devanagari part is drawn as boxes";
}

}  // namespace
