/*
 * Draws small command lists in software and probes the resulting pixels for shapes, sprites, fills
 * and text. A test adds commands to the fixture's list, renders it at one pixel per layout unit,
 * and reads points back with y counted upwards. Single points are compared by Near within a
 * tolerance, while Ink counts the pixels in a region that differ from the background, which suits
 * text whose exact glyph pixels are not fixed here. Pictures go into the shared Sprites instance
 * before the list that names them is drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/art/Sprites.h"
#include "tests/render/RenderTestSupport.h"

namespace {

using engine::Color;
using engine::DrawList;
using engine::FillMethod;
using engine::PixelImage;
using engine::Shape;
using render_test::At;
using render_test::Draw;
using render_test::Ink;
using render_test::Near;
using render_test::ShapeAt;
using render_test::SpriteAt;
using render_test::TextAt;

// Each pair of these colours differs by at least 160 in some channel, far beyond the tolerances
// used, so a probe cannot mistake one for another.
const Color kBackground = Color::Hex(0x102030);
const Color kRed = Color::Hex(0xE02020);
const Color kGreen = Color::Hex(0x20C040);

// GoogleTest builds a new fixture for each test, so the list starts empty. Registered pictures
// live in the Sprites singleton instead, which is why the tests use names starting with test_.
class PainterTest : public ::testing::Test {
  protected:
    PainterTest() { list.clearColor = kBackground; }
    // A picture of one colour, registered under a name of its own.
    static void RegisterSolid(const std::string& name, int w, int h, Color c) {
        PixelImage image(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = image.At(x, y);
                // The cast truncates, so a channel may come out one step low; Near's default
                // tolerance of 12 absorbs that.
                p[0] = static_cast<std::uint8_t>(c.r * 255);
                p[1] = static_cast<std::uint8_t>(c.g * 255);
                p[2] = static_cast<std::uint8_t>(c.b * 255);
                p[3] = 255;
            }
        }
        engine::Sprites::Instance().RegisterImage(name, std::move(image));
    }
    DrawList list;
};

// The rectangle spans x 20 to 60 and y 10 to 40. The last check reads the image directly, where
// rows count from the top: row 85 is layout row 100 - 1 - 85 = 14, inside the rectangle, whereas
// an unflipped picture would show background there.
TEST_F(PainterTest, RectanglesLandWithYUpAndTheClearColourAround) {
    list.commands.push_back(ShapeAt(Shape::Rect, {20, 10, 40, 30}, kRed));
    const PixelImage image = Draw(list, {100, 100});
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 100);
    EXPECT_TRUE(Near(At(image, 40, 25), kRed));
    EXPECT_TRUE(Near(At(image, 21, 11), kRed));
    EXPECT_TRUE(Near(At(image, 40, 45), kBackground));  // just above
    EXPECT_TRUE(Near(At(image, 10, 25), kBackground));  // to the left
    // Near the bottom of the layout means near the bottom rows of the picture.
    EXPECT_TRUE(Near({image.At(40, 85)[0], image.At(40, 85)[1], image.At(40, 85)[2], 255}, kRed));
}

// The probes follow from distances. The point (1.5, 1.5) is about 26 from the corner arc's centre
// at (20, 20), beyond its radius of 20. The point (52, 52) is about 32 from the circle's centre,
// beyond 25. The ring's band runs from 19 to 25 around (25, 75), so (2.5, 75), at 22.5, lies
// within it.
TEST_F(PainterTest, RoundShapesLeaveTheirCornersEmpty) {
    auto rounded = ShapeAt(Shape::RoundedRect, {0, 0, 50, 50}, kRed);
    rounded.cornerRadius = 20;
    list.commands.push_back(rounded);
    list.commands.push_back(ShapeAt(Shape::Circle, {50, 50, 50, 50}, kGreen));
    auto ring = ShapeAt(Shape::Ring, {0, 50, 50, 50}, kGreen);
    ring.thickness = 6;
    list.commands.push_back(ring);
    const PixelImage image = Draw(list, {100, 100});
    EXPECT_TRUE(Near(At(image, 25, 25), kRed));
    EXPECT_TRUE(Near(At(image, 1.5f, 1.5f), kBackground));
    EXPECT_TRUE(Near(At(image, 75, 75), kGreen));
    EXPECT_TRUE(Near(At(image, 52, 52), kBackground));
    EXPECT_TRUE(Near(At(image, 25, 75), kBackground));  // the ring's hole
    EXPECT_TRUE(Near(At(image, 2.5f, 75), kGreen));     // its band
}

TEST_F(PainterTest, AlphaBlendsOverWhatIsBelow) {
    // Over black, half-transparent white gives 0.5 * 255, about 128, in each channel with nothing
    // added from below.
    list.clearColor = Color::Black();
    list.commands.push_back(ShapeAt(Shape::Rect, {0, 0, 100, 100}, Color{1, 1, 1, 0.5f}));
    const PixelImage image = Draw(list, {100, 100});
    EXPECT_TRUE(Near(At(image, 50, 50), Color{0.5f, 0.5f, 0.5f}, 3));
}

TEST_F(PainterTest, RotationTurnsAboutTheCentre) {
    // The bar covers x 10 to 90 and y 45 to 55, and after the turn x 45 to 55 and y 10 to 90. It
    // looks the same turned either way, so the direction of rotation is left to PlacementTest.
    auto bar = ShapeAt(Shape::Rect, {10, 45, 80, 10}, kRed);
    bar.rotation = 90;
    list.commands.push_back(bar);
    const PixelImage image = Draw(list, {100, 100});
    EXPECT_TRUE(Near(At(image, 50, 85), kRed));
    EXPECT_TRUE(Near(At(image, 50, 15), kRed));
    EXPECT_TRUE(Near(At(image, 15, 50), kBackground));
    EXPECT_TRUE(Near(At(image, 85, 50), kBackground));
}

// The anonymous namespace keeps this type separate from the FillCase in GeometryTest.cpp.
struct FillCase {
    const char* name;
    bool sprite;
    FillMethod method;
    float amount;
    float kept[2];   // a point that stays drawn
    float empty[2];  // a point that is cut away
};

// Deriving from PainterTest as well gives the parameterized cases the list and RegisterSolid.
class FillCases : public PainterTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillCases, CutTheDrawnArea) {
    const FillCase& c = GetParam();
    RegisterSolid("test_fill_red", 64, 64, kRed);
    // Shape and sprite cover the same square in the same red, so one set of probe points serves
    // both ways of drawing.
    auto cmd = c.sprite ? SpriteAt("test_fill_red", {0, 0, 100, 100}) : ShapeAt(Shape::Rect, {0, 0, 100, 100}, kRed);
    cmd.filled = true;
    cmd.fillMethod = c.method;
    cmd.fillAmount = c.amount;
    list.commands.push_back(cmd);
    const PixelImage image = Draw(list, {100, 100});
    EXPECT_TRUE(Near(At(image, c.kept[0], c.kept[1]), kRed)) << c.name;
    EXPECT_TRUE(Near(At(image, c.empty[0], c.empty[1]), kBackground)) << c.name;
    // Comparing floats exactly works here because the amount is the same 0.5f literal as in the
    // table.
    if (c.method == FillMethod::Horizontal && c.amount == 0.5f) {
        // The right half is untouched background everywhere.
        EXPECT_EQ(Ink(image, kBackground, 51, 0, 100, 100), 0) << c.name;
        // The columns from 49 to 51 are left out, as the cut may be softened there. Of the 4900
        // pixels on the left, at most 48 may look like background.
        EXPECT_GT(Ink(image, kBackground, 0, 0, 49, 100), 49 * 99) << c.name;
    }
}

// Radial points are chosen by their clockwise angle from the top. For the 0.8 fill, which ends at
// 288 degrees, (25, 25) is at 225 and stays, while (30, 90) is at about 333 and is cut. The lambda
// turns each name into the test's suffix, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    ShapesAndSprites, FillCases,
    ::testing::Values(FillCase{"shape_half_horizontal", false, FillMethod::Horizontal, 0.5f, {25, 50}, {75, 50}},
                      FillCase{"sprite_half_horizontal", true, FillMethod::Horizontal, 0.5f, {25, 50}, {75, 50}},
                      FillCase{"shape_vertical", false, FillMethod::Vertical, 0.3f, {50, 10}, {50, 50}},
                      FillCase{"sprite_vertical", true, FillMethod::Vertical, 0.3f, {50, 10}, {50, 50}},
                      FillCase{"shape_radial_quarter", false, FillMethod::Radial360, 0.25f, {75, 75}, {75, 25}},
                      FillCase{"sprite_radial_quarter", true, FillMethod::Radial360, 0.25f, {75, 75}, {25, 75}},
                      FillCase{"sprite_radial_most", true, FillMethod::Radial360, 0.8f, {25, 25}, {30, 90}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PainterTest, SpritesAreTintedAndKeepTheirAspectWhenAsked) {
    RegisterSolid("test_white_wide", 40, 20, Color::White());
    auto tinted = SpriteAt("test_white_wide", {0, 0, 50, 50});
    tinted.color = kGreen;
    list.commands.push_back(tinted);
    auto kept = SpriteAt("test_white_wide", {50, 0, 50, 50});
    // A 40 x 20 picture fitted into 50 x 50 becomes 50 x 25, centred from y 12.5 to 37.5, so y 45
    // and y 5 show background.
    kept.preserveAspect = true;
    list.commands.push_back(kept);
    const PixelImage image = Draw(list, {100, 50});
    EXPECT_TRUE(Near(At(image, 25, 45), kGreen));  // stretched over the whole square
    EXPECT_TRUE(Near(At(image, 75, 25), Color::White()));
    EXPECT_TRUE(Near(At(image, 75, 45), kBackground));  // a 2:1 picture leaves the top and bottom
    EXPECT_TRUE(Near(At(image, 75, 5), kBackground));
}

TEST_F(PainterTest, NineSlicedSpritesKeepTheirBorderWidth) {
    // 16 x 16: a red border of 4 pixels around green.
    PixelImage image(16, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool border = x < 4 || y < 4 || x >= 12 || y >= 12;
            std::uint8_t* p = image.At(x, y);
            const Color c = border ? kRed : kGreen;
            p[0] = static_cast<std::uint8_t>(c.r * 255);
            p[1] = static_cast<std::uint8_t>(c.g * 255);
            p[2] = static_cast<std::uint8_t>(c.b * 255);
            p[3] = 255;
        }
    }
    // The same image is registered twice, so it is not moved from. Only the first name carries
    // border widths.
    engine::Sprites::Instance().RegisterImage("test_sliced", image, {4, 4, 4, 4});
    engine::Sprites::Instance().RegisterImage("test_stretched", image);
    list.commands.push_back(SpriteAt("test_sliced", {0, 0, 100, 50}));
    list.commands.push_back(SpriteAt("test_stretched", {0, 50, 100, 50}));
    const PixelImage drawn = Draw(list, {100, 100});
    EXPECT_TRUE(Near(At(drawn, 2, 25), kRed));
    EXPECT_TRUE(Near(At(drawn, 10, 25), kGreen));  // past the 4-pixel border: the middle
    EXPECT_TRUE(Near(At(drawn, 50, 2), kRed));
    EXPECT_TRUE(Near(At(drawn, 50, 10), kGreen));
    // Without slicing, the 4 of 16 border columns stretch to 4 / 16 * 100 = 25 pixels, so x 10 is
    // still red here although it is green in the sliced copy.
    EXPECT_TRUE(Near(At(drawn, 10, 75), kRed));  // plainly stretched, the border is wide
}

// The label's rectangle spans y 40 to 80. The empty regions stop at 38 and start at 82, leaving
// two rows of slack for soft glyph edges.
TEST_F(PainterTest, TextDrawsInsideItsRectangleOnly) {
    auto label = TextAt("Play ₹40", {10, 40, 180, 40}, 28);
    label.alignment = engine::TextAnchor::MiddleCenter;
    list.commands.push_back(label);
    const PixelImage image = Draw(list, {200, 120});
    EXPECT_GT(Ink(image, kBackground, 10, 40, 190, 80), 100);
    EXPECT_EQ(Ink(image, kBackground, 0, 0, 200, 38), 0);
    EXPECT_EQ(Ink(image, kBackground, 0, 82, 200, 120), 0);
}

// Besides finding ink in the lower right, the test requires none left of x 140 or above y 50, so
// text that is centred or at the top fails.
TEST_F(PainterTest, TextAlignmentPutsTheInkOnItsSide) {
    auto right = TextAt("Hi", {0, 0, 200, 100}, 30);
    right.alignment = engine::TextAnchor::LowerRight;
    list.commands.push_back(right);
    const PixelImage image = Draw(list, {200, 100});
    EXPECT_GT(Ink(image, kBackground, 150, 0, 200, 40), 30);
    EXPECT_EQ(Ink(image, kBackground, 0, 0, 140, 100), 0);
    EXPECT_EQ(Ink(image, kBackground, 0, 50, 200, 100), 0);
}

TEST_F(PainterTest, ShrinkToFitKeepsLongTextInsideAndRichColoursShow) {
    // With wrapping off, the text cannot escape to a second line, so shrinking is what must fit it
    // into 200 x 30.
    auto longText = TextAt("A very long label that would never fit on one line", {0, 60, 200, 30}, 28);
    longText.wrap = false;
    longText.shrinkToFit = true;
    list.commands.push_back(longText);
    // The colour tag spells kGreen's value and the label's own colour is not set, so green pixels
    // show that the tag was applied.
    auto rich = TextAt("<color=#20C040><b>GO</b></color>", {0, 0, 200, 50}, 40);
    rich.rich = true;
    list.commands.push_back(rich);
    const PixelImage image = Draw(list, {200, 100});
    EXPECT_GT(Ink(image, kBackground, 0, 60, 200, 90), 100);
    EXPECT_EQ(Ink(image, kBackground, 0, 90, 200, 100), 0);
    // The coloured word has pixels in its colour.
    int green = 0;
    // The scan stops at y 50 and so leaves out the long label above. Half steps hit pixel centres,
    // and the wider tolerance of 30 admits slightly softened glyph pixels.
    for (float y = 0.5f; y < 50; y += 1)
        for (float x = 0.5f; x < 200; x += 1) green += Near(At(image, x, y), kGreen, 30) ? 1 : 0;
    EXPECT_GT(green, 50);
}

TEST_F(PainterTest, TheRupeeSignHasGlyphsAndBadTextDoesNotCrash) {
    list.commands.push_back(TextAt("₹", {0, 0, 50, 50}, 40));
    // The bytes 0xff and 0xfe never occur in UTF-8, and 0xe6 0x97 begins a three-byte character
    // that is cut short. For this label and the next it is enough that Draw reports success.
    list.commands.push_back(TextAt("\xff\xfe\xe6\x97", {50, 0, 50, 50}, 20));
    list.commands.push_back(TextAt("日本 😀", {100, 0, 50, 50}, 20));
    // An unknown sprite name must leave its area as background without making the render fail.
    list.commands.push_back(SpriteAt("no_such_sprite", {0, 50, 150, 50}));
    const PixelImage image = Draw(list, {150, 100});
    EXPECT_GT(Ink(image, kBackground, 0, 0, 50, 50), 40);
    EXPECT_EQ(Ink(image, kBackground, 0, 50, 150, 100), 0);
}

TEST_F(PainterTest, FadingTextKeepsItsPlaceAndDims) {
    list.clearColor = Color::Black();
    auto label = TextAt("<b>Fade</b> out", {0, 0, 200, 60}, 36);
    label.rich = true;
    label.color = Color::White();
    list.commands.push_back(label);
    engine::render::SoftwareTarget target;  // one painter for both frames, as in a window
    ASSERT_TRUE(target.Render(list, {200, 60}, 200, 60, nullptr));
    // Held by value, this frame survives the second render into the same target.
    const PixelImage opaque = target.Pixels();
    // The list holds its own copy of the label, so the fade has to be made there.
    list.commands[0].color.a = 0.25f;
    ASSERT_TRUE(target.Render(list, {200, 60}, 200, 60, nullptr));
    const PixelImage faded = target.Pixels();
    int brightest = 0, fadedBrightest = 0, moved = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            // White on black is grey, so the red channel alone gives the brightness.
            const int a = opaque.At(x, y)[0], b = faded.At(x, y)[0];
            brightest = std::max(brightest, a);
            fadedBrightest = std::max(fadedBrightest, b);
            // This counts pixels lit in the opaque frame but black in the faded one. A value of 17
            // at quarter strength is still about 4, whereas fainter edge pixels could round to 0
            // without the text having moved.
            if ((a == 0) != (b == 0) && a > 16) ++moved;
        }
    }
    EXPECT_GT(brightest, 240);
    // A quarter of 255 is about 64.
    EXPECT_NEAR(fadedBrightest, 64, 6);
    EXPECT_EQ(moved, 0);
}

// Unlike Draw, the renderer is handed only a layout size. The 20-pixel width shows one pixel per
// unit, which At relies on to find the red square in the lower-left quarter.
TEST_F(PainterTest, ASoftwareRendererKeepsThePresentedFrame) {
    engine::render::SoftwareRenderer renderer;
    list.commands.push_back(ShapeAt(Shape::Rect, {0, 0, 10, 10}, kRed));
    renderer.Present(list, {20, 20});
    EXPECT_EQ(renderer.framesPresented(), 1);
    const PixelImage frame = renderer.LastFrame();
    ASSERT_EQ(frame.width, 20);
    EXPECT_TRUE(Near(At(frame, 5, 5), kRed));
    EXPECT_TRUE(Near(At(frame, 15, 15), kBackground));
}

}  // namespace
