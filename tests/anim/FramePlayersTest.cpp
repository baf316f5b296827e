// The sprite-sheet player, the rectangle animation and the reel, on the manual clock.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/art/PixelImage.h"
#include "platform/engine/art/Sprites.h"
#include "platform/engine/ui/Image.h"
#include "ui/anim/GameAnimation.h"
#include "ui/anim/SheetAnimation.h"
#include "ui/anim/TransformAnimator.h"
#include "util/Rand.h"

namespace {

// One step of the manual clock in seconds, shorter than the 0.1 s a sheet frame lasts below.
constexpr double kFrame = 1.0 / 60;

// Each test has its own engine, and Make puts a component on a new object of its own. Sprites are
// kept outside the engine, in a shared registry, so the tests that register a sheet also remove
// it.
class FramePlayersTest : public testing::Test {
  protected:
    template <class T>
    T* Make(const std::string& name) {
        engine.BeginBuild();
        T* c = engine.CreateObject(name)->AddComponent<T>();
        engine.EndBuild();
        return c;
    }
    engine::Engine engine;
};

// A sheet whose every pixel tells where it came from: red = column of 128, green = row of 128.
engine::PixelImage Sheet() {
    // Four columns by two rows of 128 pixel squares. Dividing a coordinate by 128 gives the
    // square's index, 0 to 3 across and 0 to 1 down, which is stored in the pixel.
    engine::PixelImage image(512, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x) {
            std::uint8_t* p = image.At(x, y);
            p[0] = static_cast<std::uint8_t>(x / 128);
            p[1] = static_cast<std::uint8_t>(y / 128);
            p[3] = 255;
        }
    return image;
}

TEST_F(FramePlayersTest, ASheetIsCutRowByRowFromTheTopLeft) {
    engine::Sprites::Instance().RegisterImage("test_sheet", Sheet());
    auto* sheet = Make<SheetAnimation>("sheet");
    sheet->SetImage("test_sheet", 4, 2, false);
    // An assertion that stops the test, because the loop below indexes eight sprites.
    ASSERT_EQ(sheet->sprites.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        auto frame = engine::Sprites::Instance().Get(sheet->sprites[i]);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, 128);
        EXPECT_EQ(frame->height, 128);
        // Frame i comes from column i % 4 and row i / 4: frame 5 is column 1 of row 1. One pixel
        // is enough, since every pixel of a square carries the same pair.
        EXPECT_EQ(frame->At(5, 5)[0], i % 4) << i;
        EXPECT_EQ(frame->At(5, 5)[1], i / 4) << i;
    }
    // The cut frames are registered under names of their own, so removing the sheet is not relied
    // on to remove them.
    for (const std::string& s : sheet->sprites) engine::Sprites::Instance().Unregister(s);
    engine::Sprites::Instance().Unregister("test_sheet");
}

TEST_F(FramePlayersTest, ASheetPlaysItsFramesAtItsRateAndStopsUnlessLooping) {
    engine::Sprites::Instance().RegisterImage("test_sheet2", Sheet());
    auto* sheet = Make<SheetAnimation>("sheet");
    auto* image = Make<engine::Image>("image");
    sheet->animSheet = "test_sheet2";
    sheet->xCount = 2;
    sheet->yCount = 1;
    sheet->fps = 10;
    // Play needs an image before it cuts the sheet, so calling it too early leaves the list empty
    // and a later call can still do the work.
    sheet->Play();  // without an image: nothing is cut
    EXPECT_TRUE(sheet->sprites.empty());
    sheet->image = image;
    sheet->Play();
    // Frames are named after the sheet, with # and their index, and the first one shows as soon as
    // Play returns.
    EXPECT_EQ(image->sprite, "test_sheet2#0");
    // At 10 frames per second each lasts 0.1 s, so 0.12 s is just past the first change.
    engine.Advance(0.12, kFrame);
    EXPECT_EQ(image->sprite, "test_sheet2#1");
    engine.Advance(0.5, kFrame);
    EXPECT_EQ(image->sprite, "test_sheet2#1");  // stopped on the last frame
    sheet->loop = true;
    sheet->Play();
    // When looping, frame 1 comes at 0.1 s and frame 0 returns at 0.2 s; 0.22 s is just after the
    // wrap.
    engine.Advance(0.22, kFrame);
    EXPECT_EQ(image->sprite, "test_sheet2#0");
    auto* unknown = Make<SheetAnimation>("unknown");
    unknown->image = image;
    // An unregistered sheet yields no frames, and Play returns with the list empty.
    unknown->animSheet = "no_such_sheet";
    unknown->Play();
    EXPECT_TRUE(unknown->sprites.empty());
    for (const std::string& s : sheet->sprites) engine::Sprites::Instance().Unregister(s);
    engine::Sprites::Instance().Unregister("test_sheet2");
}

TEST_F(FramePlayersTest, RectAnimationBlendsSizeAndPlaceClamped) {
    auto* anim = Make<RectAnimation>("anim");
    engine::GameObject* a = engine.CreateObject("a");
    engine::GameObject* b = engine.CreateObject("b");
    engine::GameObject* t = engine.CreateObject("t");
    a->rect().sizeDelta = {100, 50};
    b->rect().sizeDelta = {300, 150};
    a->SetPosition({0, 0, 0});
    b->SetPosition({40, 80, 0});
    anim->startRect = a;
    anim->endRect = b;
    anim->targets = {t};
    // Halfway, the width is (100 + 300) / 2 = 200 and the height on screen 80 / 2 = 40.
    anim->SetValue(0.5f);
    EXPECT_FLOAT_EQ(t->rect().sizeDelta.x, 200);
    EXPECT_NEAR(t->position().y, 40, 1e-3);
    // A value past 1 counts as 1: the target takes the end rectangle's height of 150 and its x of
    // 40 and goes no further.
    anim->SetValue(3);
    EXPECT_FLOAT_EQ(t->rect().sizeDelta.y, 150);
    EXPECT_NEAR(t->position().x, 40, 1e-3);
}

TEST_F(FramePlayersTest, TheReelDealsNewPicturesWhenANewRunBegins) {
    // A fixed seed makes the pictures dealt below the same in each run.
    Rand::Seed(5);
    auto* reel = Make<ImageScrollAnimation>("anim");
    engine::GameObject* strip = engine.CreateObject("strip");
    // Builds one picture of the strip. The three hang 100 apart as children of the strip, so
    // moving the strip moves them together.
    auto make = [&](const std::string& name, float y) {
        engine::GameObject* o = engine.CreateObject(name, strip);
        o->rect().anchoredPosition = {0, y};
        auto* i = o->AddComponent<engine::Image>();
        return i;
    };
    reel->image1 = make("i1", 0);
    reel->image2 = make("i2", -100);
    reel->image3 = make("i3", -200);
    reel->collection.sprites = {"x", "y", "z"};
    reel->image1->sprite = "first";
    reel->SetValue(0.5f);
    EXPECT_EQ(reel->image1->sprite, "first");  // still the same run
    // A whole run moves the strip by -200, the distance from image1 to image3, so 0.5 gives -100
    // and 0.1 below gives -20.
    EXPECT_FLOAT_EQ(strip->rect().anchoredPosition.y, -100);
    // At the end of a run image1 has moved 200 down, to the place image3 takes when the strip is
    // back at 0. Handing image1's sprite to image3 therefore hides the jump, while the other two
    // are dealt from the collection.
    reel->SetValue(0.1f);  // below the last value: a new run
    EXPECT_EQ(reel->image3->sprite, "first");
    // The collection holds only x, y and z, so whatever is dealt differs from "first".
    EXPECT_NE(reel->image1->sprite, "first");
    EXPECT_NE(reel->image2->sprite, "");
    EXPECT_FLOAT_EQ(strip->rect().anchoredPosition.y, -20);
}

}  // namespace

namespace {

// Angles in degrees, with f running from 0 at the first to 1 at the second.
struct TurnCase {
    float from, to, f, expected;
};

TEST(TransformAnimatorTest, TurnsBlendTheShorterWayAndOvershootPastTheEnds) {
    // Past the ends the blend overshoots, less than the straight angle would (124.28 rather than 135).
    const TurnCase cases[] = {{0, 90, 0, 0},          {0, 90, 1, 90},          {0, 90, 0.5f, 45},    {350, 10, 0.5f, 0},
                              {0, 90, 1.5f, 124.28f}, {0, 90, -0.5f, -34.28f}, {0, 90, 0.25f, 21.6f}};
    // The blend is not even in angle. It mixes the rotations as quaternions, built on half angles:
    // for 0 to 90 at 0.25, 0.75 * (1, 0) + 0.25 * (0.707, 0.707) is about (0.927, 0.177), an angle
    // of 10.8 that doubles to 21.6 rather than 22.5. From 350 to 10 it crosses 0, the way of 20
    // degrees and not the one of 340.
    for (const TurnCase& c : cases) {
        // The same turn may come back as another multiple of 360.
        const float got = std::remainder(TransformAnimator::NlerpAngle(c.from, c.to, c.f) - c.expected, 360.f);
        // The remainder folds the difference into -180 to 180, so a result of 360 against an
        // expected 0 counts as no difference.
        EXPECT_NEAR(got, 0, 0.01) << c.from << "->" << c.to << " at " << c.f;
    }
}

TEST_F(FramePlayersTest, TransformAnimatorFollowsItsSourcesBetweenTheStatesAroundTheValue) {
    auto* anim = Make<TransformAnimator>("anim");
    engine::GameObject* s0 = engine.CreateObject("s0");
    engine::GameObject* s1 = engine.CreateObject("s1");
    engine::GameObject* s2 = engine.CreateObject("s2");
    engine::GameObject* t = engine.CreateObject("t");
    s0->SetPosition({0, 0, 0});
    s1->SetPosition({100, 0, 0});
    s2->SetPosition({100, 100, 0});
    s2->SetLocalScale({3, 3, 1});
    // Only the third state is scaled, so the scale checked below also shows which two states were
    // blended.
    anim->properties.position = Space::Global;
    // Position is taken in global space and scale in local space, each set on its own.
    anim->properties.scale = Space::Local;
    anim->properties.states = {{}, {}, {}};
    anim->properties.states[0].value = 0;
    anim->properties.states[0].source = s0;
    anim->properties.states[1].value = 0.5f;
    anim->properties.states[1].source = s1;
    anim->properties.states[2].value = 1;
    anim->properties.states[2].source = s2;
    anim->components = {t};
    // The part between the two neighbours is (0.75 - 0.5) / (1 - 0.5) = 0.5, which gives y = 50
    // and a scale of (1 + 3) / 2 = 2. The first state takes no part; mixing it in would pull x
    // below 100.
    anim->SetValue(0.75f);  // halfway between the second and third states
    EXPECT_NEAR(t->position().x, 100, 1e-3);
    EXPECT_NEAR(t->position().y, 50, 1e-3);
    EXPECT_NEAR(t->localScale().x, 2, 1e-5);
}

}  // namespace
