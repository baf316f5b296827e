/*
 * Runs interpolations of position, scale, rotation, colour, alpha and plain floats by stepping an
 * engine by hand and reading the target back. Constructing an Interpolate object writes the first
 * value and starts the run; the engine's frames then carry it on until it reaches its end, is
 * stopped or loses its target. The objects are only handles: copies refer to the same run, and a
 * run goes on after its handle is gone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/CanvasGroup.h"
#include "platform/engine/ui/Image.h"
#include "ui/tween/Curves.h"
#include "util/Interpolate.h"

namespace {

using engine::Vec3;

class InterpolateTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    // Must stay below the engine, since members are initialised in order and this one calls
    // CreateObject on it.
    engine::GameObject* target = engine.CreateObject("target");
};

TEST_F(InterpolateTest, StartsAtFromAndIsHalfWayAtHalfTime) {
    const Interpolate::Position move(target, {0, 0, 0}, {10, 20, 0}, 1);
    EXPECT_EQ(target->position(), Vec3(0, 0, 0));
    EXPECT_TRUE(move.isRunning());
    engine.Step(0.5);
    EXPECT_NEAR(target->position().x, 5, 1e-4);
    EXPECT_NEAR(target->position().y, 10, 1e-4);
}

// One second of three is t = 1/3, where the default curve gives 7/27; from 0 to 27 that is exactly
// 7.
TEST_F(InterpolateTest, IsSevenTwentySeventhsOfTheWayAtOneThird) {
    const Interpolate::Scale grow(target, {0, 0, 0}, {27, 27, 27}, 3);
    engine.Step(1);
    EXPECT_NEAR(target->localScale().x, 7, 1e-3);
}

TEST_F(InterpolateTest, WritesToExactlyAtTheEndAndClearsItsHandle) {
    const Vec3 to{3.3f, -7.1f, 0.9f};
    const Interpolate::Scale grow(target, {1, 1, 1}, to, 0.3f);
    // The last argument makes the move work in local space, which is why localPosition is checked
    // below.
    const Interpolate::Position move(target, {1, 1, 1}, {3.5f, -7.25f, 0.75f}, 0.3f, true);
    ASSERT_TRUE(grow.cr());
    engine.Advance(0.35, 0.1);
    // Compared exactly on purpose: the last frame has to write `to` itself, because from + (to -
    // from) * 1 can be off by a rounding error.
    EXPECT_EQ(target->localScale(), to);
    EXPECT_EQ(target->localPosition(), Vec3(3.5f, -7.25f, 0.75f));
    EXPECT_FALSE(grow.cr());
    EXPECT_FALSE(grow.isRunning());
    EXPECT_FALSE(move.isRunning());
}

TEST_F(InterpolateTest, KeepsItsPaceWhileTheTimeScaleIsZero) {
    // A time scale of 0 freezes game time, so the value can only move if the run counts unscaled
    // time.
    engine.time().timeScale = 0;
    const Interpolate::Float value([this](float v) { target->SetLocalScale({v, v, v}); }, 0, 1, 1);
    engine.Step(0.5);
    EXPECT_NEAR(target->localScale().x, 0.5f, 1e-5);
    engine.Step(0.5);
    EXPECT_FLOAT_EQ(target->localScale().x, 1);
}

TEST_F(InterpolateTest, UsesRealTimeBeyondTheLongestGameFrame) {
    // Half of the second has passed, so the curve gives 0.5 and the angle is 45. Counting the
    // capped game time would give t = 1/3 and only about 23 degrees.
    const Interpolate::Eulers turn(target, {0, 0, 0}, {0, 0, 90}, 1, true);
    engine.Step(0.5);  // game time is capped at a third of a second per frame; real time is not
    EXPECT_NEAR(target->localEulerAngles().z, 45, 1e-3);
}

TEST_F(InterpolateTest, AGivenCurveReplacesTheDefault) {
    // The default curve would give 0.15625 at a quarter of the time, so x would be about 15.6
    // instead of 25.
    const Interpolate::Position move(target, {0, 0, 0}, {100, 0, 0}, 1, false, CurvesCollection::linear);
    engine.Step(0.25);
    EXPECT_NEAR(target->position().x, 25, 1e-3);
}

TEST_F(InterpolateTest, TheCurveValueIsClamped) {
    // This line is 4t - 1, which is below 0 before t = 0.25 and above 1 after t = 0.5. Unclamped,
    // the two checks would read -10 and 20.
    const Interpolate::Position move(target, {0, 0, 0}, {10, 0, 0}, 1, false,
                                     engine::AnimationCurve::Linear(0, -1, 1, 3));
    EXPECT_FLOAT_EQ(target->position().x, 0);  // curve -1 clamped to 0
    engine.Step(0.75);                         // curve 2 clamped to 1
    EXPECT_FLOAT_EQ(target->position().x, 10);
}

TEST_F(InterpolateTest, TheFloatKindEndsWhereItsCurveEnds) {
    std::vector<float> seen;
    // The curve ends at 0.5, so the last call gets 10 * 0.5 = 5: this kind takes its final value
    // from the curve and does not force it to `to`.
    const Interpolate::Float value([&seen](float v) { seen.push_back(v); }, 0, 10, 0.2f,
                                   engine::AnimationCurve::Linear(0, 0, 1, 0.5f));
    engine.Advance(0.3, 0.1);
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 5);
}

TEST_F(InterpolateTest, ZeroDurationWritesToAtOnce) {
    // No frame is stepped here: the constructor itself has to write the end value and leave no run
    // behind.
    const Interpolate::Position move(target, {0, 0, 0}, {4, 5, 0}, 0);
    EXPECT_EQ(target->position(), Vec3(4, 5, 0));
    EXPECT_FALSE(move.isRunning());
}

TEST_F(InterpolateTest, ColourAndFadeKinds) {
    auto* image = target->AddComponent<engine::Image>();
    auto* group = target->AddComponent<engine::CanvasGroup>();
    const Interpolate::UIGraphicColor colour(image, engine::Color(0, 0, 0, 0), engine::Color(1, 0.5f, 0, 1), 1);
    const Interpolate::UIGroupFade fade(group, 1, 0, 1);
    engine.Step(0.5);
    EXPECT_NEAR(image->color.r, 0.5f, 1e-5);
    EXPECT_NEAR(image->color.g, 0.25f, 1e-5);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-5);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-5);
    // Together with the first half second this makes 1.1 s, past the end, so the final values can
    // be compared exactly.
    engine.Advance(0.6, 0.3);
    EXPECT_EQ(image->color, engine::Color(1, 0.5f, 0, 1));
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(InterpolateTest, StopKeepsTheLastValue) {
    Interpolate::Position move(target, {0, 0, 0}, {10, 0, 0}, 1);
    engine.Step(0.5);
    const Interpolate::Interpolation copy = move;
    EXPECT_TRUE(copy.isRunning());
    move.Stop();
    EXPECT_FALSE(copy.isRunning());  // copies share the run
    engine.Advance(1, 0.1);
    EXPECT_NEAR(target->position().x, 5, 1e-4);
}

TEST_F(InterpolateTest, ADestroyedTargetEndsItWithoutALastWrite) {
    const Interpolate::Position move(target, {0, 0, 0}, {10, 0, 0}, 1);
    engine.Step(0.25);
    engine.Destroy(target);
    // A new object may well take the old one's memory; it must never be written.
    engine::GameObject* newcomer = engine.CreateObject("newcomer");
    newcomer->SetPosition({-1, -1, 0});
    // The run is checked only after another frame, so it may notice the loss on its next step and
    // need not end inside Destroy.
    engine.Step(0.25);
    EXPECT_FALSE(move.isRunning());
    engine.Advance(1, 0.1);
    EXPECT_EQ(newcomer->position(), Vec3(-1, -1, 0));
}

TEST_F(InterpolateTest, ADestroyedElementEndsTheColourKind) {
    auto* image = target->AddComponent<engine::Image>();
    const Interpolate::UIGraphicColor colour(image, engine::Color::Black(), engine::Color::White(), 1);
    engine.Step(0.25);
    // Only the component goes; its object lives on. The run therefore has to watch the image and
    // not just the object that carries it.
    engine.Destroy(image);
    engine.Step(0.25);
    EXPECT_FALSE(colour.isRunning());
}

TEST_F(InterpolateTest, OutlivesTheComponentThatStartedItAndSceneLoads) {
    struct Starter : engine::Component {
        LUDO_COMPONENT(Starter)
        engine::GameObject* mover = nullptr;
        // The handle is a temporary that dies at the end of this statement, so the run must not
        // depend on it.
        void Start() override { Interpolate::Position(mover, {0, 0, 0}, {8, 0, 0}, 1); }
    };
    engine.RegisterScene("A", [] {});
    engine.RegisterScene("B", [] {});
    engine.LoadScene("A");
    engine::GameObject* mover = engine.CreateObject("mover");
    // The mover is carried over into scene B, while the starter goes with scene A. That leaves a
    // running interpolation whose target is alive but whose starter is gone.
    engine.DontDestroyOnLoad(mover);
    engine::GameObject* starter = engine.CreateObject("starter");
    // The mover is assigned after AddComponent returns, so the test counts on Start being called
    // later, during the step below.
    starter->AddComponent<Starter>()->mover = mover;
    engine.Step(0.25);
    engine.LoadScene("B");
    EXPECT_EQ(engine.FindObject("starter"), nullptr);
    engine.Advance(1, 0.1);
    EXPECT_EQ(mover->position(), Vec3(8, 0, 0));
}

TEST_F(InterpolateTest, AnEmptyInterpolationDoesNothing) {
    Interpolate::Interpolation none;
    EXPECT_FALSE(none.isRunning());
    EXPECT_FALSE(none.cr());
    none.Stop();
    // With no function to call there is nothing to run, so a null callback gives an empty handle.
    const Interpolate::Float noCallback(nullptr, 0, 1, 1);
    EXPECT_FALSE(noCallback.isRunning());
}

TEST_F(InterpolateTest, StopGuardStopsWhenItGoes) {
    Interpolate::Interpolation kept;
    {
        Interpolate::StopGuard guard;
        guard.running = Interpolate::Position(target, {0, 0, 0}, {1, 0, 0}, 1);
        // A copy kept outside the block shares the run, so it can still tell whether the run was
        // stopped once the guard is destroyed.
        kept = guard.running;
        EXPECT_TRUE(kept.isRunning());
    }
    EXPECT_FALSE(kept.isRunning());
}

}  // namespace
