/*
 * Exercises Delayed::Function, which runs a callback once a delay in game time has passed, and the
 * action handle it returns. The tests schedule callbacks, often the fixture's shared counter, move
 * the engine forward with Step (one frame) or Advance (a stretch of frames), then check the count
 * and the handle's cr, which is set while a run waits. Nothing that waits can fire until a test
 * moves the clock, while a delay of zero or less calls back before Function returns. Callbacks
 * that capture locals by reference need those locals to live until the last step.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "util/CommonHost.h"
#include "util/Delayed.h"

namespace {

class DelayedTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    int calls = 0;
    std::function<void()> count = [this] { ++calls; };
};

class DelayedZeroTest : public DelayedTest, public ::testing::WithParamInterface<float> {};

TEST_P(DelayedZeroTest, CallsBeforeReturning) {
    auto action = Delayed::Function(count, GetParam());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(action->cr);
    // A further second of frames shows that the immediate call left no second run waiting.
    engine.Advance(1);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(NoDelay, DelayedZeroTest, ::testing::Values(0.f, -1.f));

TEST_F(DelayedTest, FiresNoEarlierThanTheDelayInGameTime) {
    auto action = Delayed::Function(count, 0.5f);
    EXPECT_TRUE(action->cr);
    // The steps add up to 0.25, 0.375 and 0.5. These fractions are exact in binary, so the sum
    // meets the delay with no rounding error, and the call is due in the very frame that reaches
    // 0.5.
    engine.Step(0.25);
    EXPECT_EQ(calls, 0);
    engine.Step(0.125);
    EXPECT_EQ(calls, 0);
    engine.Step(0.125);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(action->cr);
    engine.Advance(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedTest, WaitsForGameTimeNotRealTime) {
    // At half speed the 0.5 s delay takes 1 s of real time: 0.75 * 0.5 = 0.375 is too early, and
    // another 0.25 * 0.5 = 0.125 completes it.
    engine.time().timeScale = 0.5f;
    Delayed::Function(count, 0.5f);
    engine.Advance(0.75, 0.25);  // 0.375 s of game time
    EXPECT_EQ(calls, 0);
    engine.Advance(0.25, 0.25);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedTest, CancelBeforeTheDelayPreventsTheCall) {
    auto action = Delayed::Function(count, 0.5f);
    engine.Step(0.25);
    // Cancelling clears both the waiting run and the stored function, so the frames that follow
    // have nothing left to call.
    action->CancelAction();
    EXPECT_FALSE(action->cr);
    EXPECT_FALSE(action->function);
    engine.Advance(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(DelayedTest, CancelAfterItFiredChangesNothing) {
    auto action = Delayed::Function(count, 0.25f);
    engine.Advance(0.5);
    ASSERT_EQ(calls, 1);
    action->CancelAction();
    engine.Advance(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedTest, FiresWithoutAnyoneHoldingTheHandle) {
    // The returned handle is dropped at once, so the waiting run itself has to keep alive what it
    // needs.
    Delayed::Function(count, 0.25f);
    engine.Advance(0.5);
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedTest, InvokeAgainStartsASecondIndependentRun) {
    auto action = Delayed::Function(count, 0.25f);
    engine.Step(0.125);
    // Invoke does not reset the first wait. The first run is due at 0.25 and the second at 0.125 +
    // 0.25 = 0.375, so cr must not be cleared when the first one ends.
    action->Invoke();
    engine.Step(0.125);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(action->cr);  // the second run still waits
    engine.Step(0.125);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(action->cr);
}

TEST_F(DelayedTest, SurvivesASceneChange) {
    engine.RegisterScene("A", [] {});
    engine.RegisterScene("B", [] {});
    ASSERT_TRUE(engine.LoadScene("A"));
    auto action = Delayed::Function(count, 0.5f);
    engine.Step(0.25);
    // The load falls halfway through the wait. The run survives because its host object is
    // persistent, as the last check confirms.
    ASSERT_TRUE(engine.LoadScene("B"));
    EXPECT_EQ(engine.activeSceneName(), "B");
    engine.Advance(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(engine.IsPersistent(CommonHost::instance()->gameObject()));
}

TEST_F(DelayedTest, SceneChangeRequestedInsideAFrameKeepsTheCall) {
    engine.RegisterScene("A", [] {});
    engine.RegisterScene("B", [] {});
    engine.LoadScene("A");
    // This callback changes the scene from inside a running frame at 0.25 s, while the counter's
    // call still has as long again to wait.
    Delayed::Function([this] { engine.LoadScene("B"); }, 0.25f);
    Delayed::Function(count, 0.5f);
    engine.Advance(0.75);
    EXPECT_EQ(engine.activeSceneName(), "B");
    EXPECT_EQ(calls, 1);
}

TEST_F(DelayedTest, ArgumentsAreCapturedWhenTheCallIsMade) {
    std::vector<std::string> seen;
    std::string name = "first";
    Delayed::Function<std::string>([&seen](const std::string& s) { seen.push_back(s); }, name, 0.25f);
    // The delayed call must still deliver "first", so the argument has to be copied when Function
    // is called.
    name = "changed";
    Delayed::Function<int, std::string>([&seen](int n, std::string s) { seen.push_back(std::to_string(n) + s); }, 2,
                                        "b", 0.25f);
    Delayed::Function<int, int, int>([&seen](int a, int b, int c) { seen.push_back(std::to_string(a + b + c)); }, 1, 2,
                                     3, 0.f);
    auto four = Delayed::Function<char, char, char, char>(
        [&seen](char a, char b, char c, char d) {
            seen.push_back({a, b, c, d});
        },
        'w', 'x', 'y', 'z', 0.25f);
    Delayed::Function([&seen](int n) { seen.push_back(std::to_string(n)); }, 9, 0.f);  // types from the values
    // Only the zero-delay calls have run so far: 1 + 2 + 3 = 6, then 9. The three that share a
    // 0.25 s delay follow later, in the order they were scheduled.
    EXPECT_EQ(seen, (std::vector<std::string>{"6", "9"}));
    EXPECT_EQ(four->param1, 'w');
    EXPECT_EQ(four->param4, 'z');
    engine.Advance(0.5);
    EXPECT_EQ(seen, (std::vector<std::string>{"6", "9", "first", "2b", "wxyz"}));
}

TEST_F(DelayedTest, AThrowingCallbackEndsOnlyItsOwnCall) {
    engine::Log::SetEchoToStderr(false);
    // The log outlives a single test, so only lines added from here on are searched for the two
    // reports.
    const std::size_t before = engine::Log::LineCount();
    Delayed::Function([] { throw std::runtime_error("bad callback"); }, 0.25f);
    // With no delay the callback throws inside Function itself. The exception must be caught
    // there, or it would end the test at this line.
    Delayed::Function([] { throw std::runtime_error("bad at once"); }, 0.f);
    Delayed::Function(count, 0.5f);
    engine.Advance(1);
    EXPECT_EQ(calls, 1);
    std::size_t next = 0;
    const auto lines = engine::Log::Lines(before, &next);
    int reported = 0;
    for (const auto& line : lines) reported += line.find("bad ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(reported, 2);
    engine::Log::SetEchoToStderr(true);
}

TEST_F(DelayedTest, ACallbackMayRestartItsOwnAction) {
    std::shared_ptr<Delayed::Action<>> action;
    action = Delayed::Function(
        [&] {
            // The action is captured by reference and is assigned only when Function returns. That
            // works because the delay is above zero; an immediate call would find the pointer
            // still null. The third call skips Invoke, which ends the chain and leaves cr false.
            if (++calls < 3) action->Invoke();
        },
        0.25f);
    engine.Advance(2);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(action->cr);
}

TEST_F(DelayedTest, CallsOnAReplacedHostAreLost) {
    auto action = Delayed::Function(count, 0.25f);
    // Deactivating the host ends the run that waits on it. The next Function call must find a
    // working host, so the final count is 1 and not 2.
    CommonHost::instance()->gameObject()->SetActive(false);
    engine.Advance(1);
    EXPECT_EQ(calls, 0);
    Delayed::Function(count, 0.25f);
    engine.Advance(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
