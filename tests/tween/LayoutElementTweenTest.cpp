/*
 * Exercises LayoutElementTween, which animates the preferred width and height of a layout element,
 * and the two components that turn an object continuously. StartTween finds the element on its own
 * object, writes the starting sizes and lets the engine carry the run on. A size of -1 stands for
 * one that is not set, so a dimension without a target is left alone. The rotator tests at the end
 * use engines of their own and check degrees gained per second.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/LayoutElement.h"
#include "ui/tween/AutoRotate.h"
#include "ui/tween/LayoutElementTween.h"
#include "ui/tween/Rotate.h"

namespace {

class LayoutElementTweenTest : public ::testing::Test {
  protected:
    // The members below are initialised in this order and depend on one another, so the order must
    // be kept.
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("row");
    engine::LayoutElement* element = object->AddComponent<engine::LayoutElement>();
    LayoutElementTween* tween = object->AddComponent<LayoutElementTween>();
};

TEST_F(LayoutElementTweenTest, OnlyAHeightTargetChangesTheHeightAndNeverTheWidth) {
    element->preferredWidth = 50;
    element->preferredHeight = 100;
    // With no heightFrom given, the run begins at the current height: after a quarter second it is
    // 100 + 0.25 * 200 = 150.
    tween->heightTo = 300;
    tween->StartTween();
    EXPECT_EQ(tween->layoutElement, element);
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(element->preferredHeight, 150);  // from the current height
    EXPECT_FLOAT_EQ(element->preferredWidth, 50);
    engine.Advance(1, 0.25);
    EXPECT_FLOAT_EQ(element->preferredHeight, 300);
    EXPECT_FLOAT_EQ(element->preferredWidth, 50);
}

TEST_F(LayoutElementTweenTest, RunsFromToAndBackWhenReversed) {
    tween->widthFrom = 0;
    tween->widthTo = 200;
    tween->heightFrom = 10;
    tween->heightTo = 20;
    tween->duration = 2;
    tween->StartTween();
    EXPECT_FLOAT_EQ(element->preferredWidth, 0);
    engine.Advance(1, 0.25);
    EXPECT_FLOAT_EQ(element->preferredWidth, 100);
    EXPECT_FLOAT_EQ(element->preferredHeight, 15);
    // Starting again replaces the run under way, here half finished. Reversed, it begins at the To
    // sizes, and the second argument overrides the stored duration of 2, so 0.25 s is half way
    // back.
    tween->StartTween(true, 0.5f);
    EXPECT_FLOAT_EQ(element->preferredWidth, 200);
    engine.Advance(0.25, 0.25);
    EXPECT_FLOAT_EQ(element->preferredWidth, 100);
    engine.Advance(0.5, 0.25);
    EXPECT_FLOAT_EQ(element->preferredWidth, 0);
    EXPECT_FLOAT_EQ(element->preferredHeight, 10);
}

TEST_F(LayoutElementTweenTest, TheCurveShapesTheRun) {
    tween->widthFrom = 0;
    tween->widthTo = 100;
    // The curve gives 2t: 0.5 after a quarter second, and the full 1 after half a second.
    tween->curve = engine::AnimationCurve::Linear(0, 0, 1, 2);  // clamped at 1 from half way
    tween->StartTween();
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(element->preferredWidth, 50);
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(element->preferredWidth, 100);
}

// A From value alone does not start anything, and neither does a target equal to the current size.
// The height therefore never jumps to heightFrom, and the width stays unset in spite of its 999.
TEST_F(LayoutElementTweenTest, NothingHappensWhenEverySizeIsAlreadyThere) {
    element->preferredHeight = 40;
    tween->widthFrom = 999;
    tween->heightFrom = 0;
    tween->heightTo = 40;
    tween->StartTween();
    EXPECT_FLOAT_EQ(element->preferredHeight, 40);
    EXPECT_FLOAT_EQ(element->preferredWidth, -1);
    tween->heightTo = -1;
    tween->StartTween();
    EXPECT_FLOAT_EQ(element->preferredWidth, -1);
}

enum class AtOnce { ZeroDuration, Hidden };

class LayoutElementTweenAtOnceTest : public LayoutElementTweenTest, public ::testing::WithParamInterface<AtOnce> {};

// A zero duration and an inactive object both skip the animation: the target width is written
// inside StartTween, before a frame runs. The height has no target and stays at -1.
TEST_P(LayoutElementTweenAtOnceTest, SetsTheTargetsAtOnce) {
    tween->widthFrom = 0;
    tween->widthTo = 80;
    if (GetParam() == AtOnce::Hidden) {
        // An inactive object would get no frames to animate in, so the final size has to be set
        // directly.
        object->SetActive(false);
        tween->StartTween();
    } else {
        tween->StartTween(false, 0);
    }
    EXPECT_FLOAT_EQ(element->preferredWidth, 80);
    EXPECT_FLOAT_EQ(element->preferredHeight, -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutElementTweenAtOnceTest, ::testing::Values(AtOnce::ZeroDuration, AtOnce::Hidden));

// The tween is added during a build because beginOnEnable must be set before the component is
// enabled. A quarter of the way to 40 is 10, and disabling freezes the width there instead of
// finishing the run.
TEST_F(LayoutElementTweenTest, BeginsForwardsOnEnableAndStopsWhenDisabled) {
    engine::GameObject* other = engine.CreateObject("other");
    auto* otherElement = other->AddComponent<engine::LayoutElement>();
    engine.BeginBuild();
    auto* onEnable = other->AddComponent<LayoutElementTween>();
    onEnable->beginOnEnable = true;
    onEnable->widthFrom = 0;
    onEnable->widthTo = 40;
    engine.EndBuild();
    engine.Step(0.25);
    EXPECT_FLOAT_EQ(otherElement->preferredWidth, 10);
    onEnable->SetEnabled(false);
    engine.Advance(1, 0.25);
    EXPECT_FLOAT_EQ(otherElement->preferredWidth, 10);
}

// StartTween has to tolerate an object with no layout element, and it leaves the pointer null.
TEST_F(LayoutElementTweenTest, WithoutAnElementNothingHappens) {
    auto* bare = engine.CreateObject("bare")->AddComponent<LayoutElementTween>();
    bare->widthTo = 10;
    bare->StartTween();
    EXPECT_EQ(bare->layoutElement, nullptr);
}

// Four frames of 0.25 s at 90 degrees a second add up to 90. A time scale of zero then adds
// nothing, unlike the interpolations, which count real time.
TEST(RotatorsTest, AutoRotateAddsItsSpeedInGameTime) {
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("spinner");
    object->AddComponent<AutoRotate>()->speed = {0, 0, 90};
    engine.Advance(1, 0.25);
    EXPECT_NEAR(object->eulerAngles().z, 90, 1e-3);
    engine.time().timeScale = 0;
    engine.Advance(1, 0.25);
    EXPECT_NEAR(object->eulerAngles().z, 90, 1e-3);
}

TEST(RotatorsTest, RotateTurnsAHundredDegreesASecondAboutY) {
    engine::Engine engine;
    engine::GameObject* object = engine.CreateObject("spinner");
    object->SetEulerAngles({10, 20, 30});
    object->AddComponent<Rotate>();
    engine.Advance(0.5, 0.25);
    EXPECT_NEAR(object->eulerAngles().x, 10, 1e-3);
    // Half a second adds 100 * 0.5 = 50 to the initial 20.
    EXPECT_NEAR(object->eulerAngles().y, 70, 1e-3);
    EXPECT_NEAR(object->eulerAngles().z, 30, 1e-3);
}

}  // namespace
