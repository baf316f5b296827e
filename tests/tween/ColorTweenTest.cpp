/*
 * Runs colour tweens on an image in a simulated engine, advances its time by known amounts and
 * compares the colour with the one worked out by hand. The fixture builds the object and counts
 * onEnd in a shared counter, so a test can tell a tween that finished from one that was stopped or
 * is looping. A tween must be configured inside a build, because it may start, and even finish, as
 * it wakes. The second suite reuses the fixture for the gradient-based tween.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "ui/tween/ColorTween.h"
#include "ui/tween/ColorTween2.h"

namespace {

using engine::Color;

// Interpolated floats rarely match exactly, hence the tolerance. The checks are non-fatal, so a
// mismatch reports each channel that is off.
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4);
    EXPECT_NEAR(actual.g, expected.g, 1e-4);
    EXPECT_NEAR(actual.b, expected.b, 1e-4);
    EXPECT_NEAR(actual.a, expected.a, 1e-4);
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
// Half transparent, unlike the other two, so tweens towards it also show whether alpha is
// interpolated.
constexpr Color kBlue{0, 0, 1, 0.5f};

class ColorTweenTest : public ::testing::Test {
  protected:
    // A tween on an image, set up inside a build so that it starts when it wakes.
    template <class Setup>
    ColorTween* Make(Setup setup) {
        engine.BeginBuild();
        auto* t = object->AddComponent<ColorTween>();
        setup(*t);
        // Added before the wake-up, so that an end raised during EndBuild, as with a duration of
        // 0, is counted too.
        t->onEnd.AddListener([this] { ++ends; });
        engine.EndBuild();
        return t;
    }

    // Members are initialised in declaration order: the object needs the engine, and the image
    // needs the object.
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("tinted");
    engine::Image* image = object->AddComponent<engine::Image>();
    int ends = 0;
};

// Three keys make two segments, so 0.5 seconds is halfway from red to green and 1.5 is halfway
// from green to blue.
TEST_F(ColorTweenTest, ThreeKeysOverTwoSecondsSpendOneSecondPerSegment) {
    Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen, kBlue};
        t.duration = 2;
    });
    ExpectColor(image->color, kRed);
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, Color::Lerp(kRed, kGreen, 0.5f));
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, kGreen);
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, Color::Lerp(kGreen, kBlue, 0.5f));
    EXPECT_EQ(ends, 0);
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, kBlue);
    EXPECT_EQ(ends, 1);
    engine.Advance(1, 0.25);
    EXPECT_EQ(ends, 1);
}

TEST_F(ColorTweenTest, AlphaOnlyKeepsEachElementsOwnColourAndPaintsAdditionalTargets) {
    auto* label = engine.CreateObject("label")->AddComponent<engine::Text>();
    label->color = Color(0.2f, 0.3f, 0.4f, 1);
    image->color = Color(0.9f, 0.8f, 0.7f, 1);
    Make([label](ColorTween& t) {
        t.additionalTargets = {label};
        // Alpha runs from 1 to 0 while the white and black of the keys must not show: halfway,
        // both elements have alpha 0.5 and their own colour.
        t.keyColors = {Color(1, 1, 1, 1), Color(0, 0, 0, 0)};
        t.alphaOnly = true;
        t.duration = 1;
    });
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, Color(0.9f, 0.8f, 0.7f, 0.5f));
    ExpectColor(label->color, Color(0.2f, 0.3f, 0.4f, 0.5f));
    engine.Advance(0.5, 0.25);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FLOAT_EQ(label->color.a, 0);
}

TEST_F(ColorTweenTest, WaitsTheInitialDelayFirst) {
    image->color = kBlue;
    Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.initialDleay = 0.5f;
    });
    // Half of the delay has passed, so the image must still have its own colour and not the first
    // key.
    engine.Advance(0.25, 0.25);
    ExpectColor(image->color, kBlue);
    engine.Advance(0.25, 0.25);
    ExpectColor(image->color, kRed);
}

TEST_F(ColorTweenTest, NoDurationSetsTheLastKeyAtOnceAndDoesNotLoop) {
    Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.duration = 0;
        // Looping with no duration would never come to rest, so the tween ends once and stays
        // ended.
        t.loop = true;
    });
    ExpectColor(image->color, kGreen);
    EXPECT_EQ(ends, 1);
    engine.Advance(1, 0.25);
    EXPECT_EQ(ends, 1);
}

TEST_F(ColorTweenTest, LoopsUntilDisabled) {
    auto* t = Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.duration = 0.5f;
        t.loop = true;
    });
    // 1.25 seconds hold two full runs of 0.5, and the remaining 0.25 is half of the third.
    engine.Advance(1.25, 0.25);
    EXPECT_EQ(ends, 2);
    ExpectColor(image->color, Color::Lerp(kRed, kGreen, 0.5f));
    t->SetEnabled(false);
    engine.Advance(1, 0.25);
    EXPECT_EQ(ends, 2);
    ExpectColor(image->color, Color::Lerp(kRed, kGreen, 0.5f));
}

TEST_F(ColorTweenTest, StartTweenRestartsAndEndTweenStops) {
    auto* t = Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.startOnEnable = false;
    });
    ExpectColor(image->color, Color::White());
    t->StartTween();
    engine.Advance(0.5, 0.25);
    // Restarting goes back to the first key at once, without waiting for time to advance.
    t->StartTween();
    ExpectColor(image->color, kRed);
    engine.Advance(0.25, 0.25);
    t->EndTween();
    engine.Advance(1, 0.25);
    ExpectColor(image->color, Color::Lerp(kRed, kGreen, 0.25f));
    // EndTween leaves the colour where it was and does not count as reaching the end.
    EXPECT_EQ(ends, 0);
}

TEST_F(ColorTweenTest, AListenerMayRestartTheTween) {
    ColorTween* tween = nullptr;
    tween = Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.duration = 0.5f;
    });
    tween->onEnd.AddListener([&] {
        // The counter in Make was added first and has already counted this end, so the tween
        // restarts after ends 1 and 2 and stops at 3.
        if (ends < 3) tween->StartTween();
    });
    engine.Advance(3, 0.25);
    EXPECT_EQ(ends, 3);
}

TEST_F(ColorTweenTest, ACopyRunsOnItsOwn) {
    auto* t = Make([](ColorTween& t) {
        t.keyColors = {kRed, kGreen};
        t.duration = 1;
    });
    engine.Advance(0.5, 0.25);
    // Copied halfway, the copy starts from its first key: 0.25 seconds later the original is at
    // 0.75 and the copy at 0.25. Its target must be its own image, or both would paint the same
    // one.
    engine::GameObject* copy = engine.Instantiate(*object);
    auto* copyImage = copy->GetComponent<engine::Image>();
    EXPECT_EQ(copy->GetComponent<ColorTween>()->target, copyImage);
    engine.Advance(0.25, 0.25);
    ExpectColor(image->color, Color::Lerp(kRed, kGreen, 0.75f));  // the original goes on
    ExpectColor(copyImage->color, Color::Lerp(kRed, kGreen, 0.25f));
    EXPECT_EQ(t->target, image);
}

class ColorTween2Test : public ColorTweenTest {};

TEST_F(ColorTween2Test, FollowsItsGradientAndEndsOnItsEnd) {
    // Make adds a ColorTween, so the build is written out here.
    engine.BeginBuild();
    auto* t = object->AddComponent<ColorTween2>();
    t->gradient = engine::Gradient::Between(kRed, kBlue);
    t->duration = 2;
    t->onEnd.AddListener([this] { ++ends; });
    engine.EndBuild();
    engine.Advance(0.5, 0.25);
    ExpectColor(image->color, Color::Lerp(kRed, kBlue, 0.25f));
    engine.Advance(1.5, 0.25);
    ExpectColor(image->color, kBlue);
    EXPECT_EQ(ends, 1);
    t->alphaOnly = true;
    image->color = Color(0.1f, 0.2f, 0.3f, 1);
    t->StartTween();
    ExpectColor(image->color, Color(0.1f, 0.2f, 0.3f, 1));
    engine.Advance(1, 0.25);
    // One of two seconds takes alpha halfway from 1 to 0.5, which is 0.75; the image keeps its own
    // colour.
    ExpectColor(image->color, Color(0.1f, 0.2f, 0.3f, 0.75f));
}

}  // namespace
