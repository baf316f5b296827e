// The signal bars and the lost-connection listener.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DisconnectionHandler.h"
#include "core/NetworkStrengthIndicator.h"
#include "platform/engine/GameObject.h"
#include "tests/watchdog/WatchdogFixture.h"

namespace watchdog_test {
namespace {

// One call of LevelIndex and its expected result; the test fixes the worst time at 2 seconds for
// every row.
struct LevelCase {
    float seconds;
    int children;
    int index;
};

class LevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(LevelTest, WholePartOfTheTimeOverItsShareOfTheWorstTime) {
    const LevelCase& c = GetParam();
    // The expected index is the whole part of seconds * children / 2, kept within 0 and children -
    // 1. With 4 images each covers half a second: 0.99 gives 1.98 and so 1, while 2.5 gives 5 and
    // is held at 3. A negative time gives 0.
    EXPECT_EQ(NetworkStrengthIndicator::LevelIndex(c.seconds, 2, c.children), c.index) << c.seconds;
}

INSTANTIATE_TEST_SUITE_P(FourAndFiveImages, LevelTest,
                         testing::Values(LevelCase{0, 4, 0}, LevelCase{0.49f, 4, 0}, LevelCase{0.5f, 4, 1},
                                         LevelCase{0.99f, 4, 1}, LevelCase{1.0f, 4, 2}, LevelCase{1.5f, 4, 3},
                                         LevelCase{2.5f, 4, 3}, LevelCase{999, 4, 3}, LevelCase{-1, 4, 0},
                                         LevelCase{0.39f, 5, 0}, LevelCase{0.4f, 5, 1}, LevelCase{1.7f, 5, 4},
                                         LevelCase{1.0f, 2, 1}, LevelCase{0.99f, 2, 0}));

class IndicatorTest : public WatchdogTest {
  protected:
    // An indicator whose parent has `children` images; built inactive so fields are set first.
    NetworkStrengthIndicator* Make(int children, bool withParent = true) {
        engine.BeginBuild();
        engine::GameObject* o = engine.CreateObject("indicator");
        engine::GameObject* parent = engine.CreateObject("indicatorsParent", o);
        // The order of creation is the order of the levels: child 0 stands for the fastest answer
        // and the last child for the worst.
        for (int i = 0; i < children; ++i) engine.CreateObject("signal" + std::to_string(i), parent);
        auto* indicator = o->AddComponent<NetworkStrengthIndicator>();
        // Without this assignment the children still exist, but the indicator has no way to reach
        // them, which is the missing-parent case.
        if (withParent) indicator->indicatorsParent = parent;
        engine.EndBuild();
        return indicator;
    }
    // Returns one flag per child in level order. The indicator must have its parent set, because
    // the pointer is followed unchecked.
    static std::vector<bool> Shown(const NetworkStrengthIndicator* indicator) {
        std::vector<bool> out;
        for (auto& child : indicator->indicatorsParent->children()) out.push_back(child->activeSelf());
        return out;
    }
};

TEST_F(IndicatorTest, ShowsTheWorstImageUntilTheFirstProbeThenTheMeasuredLevel) {
    NetworkStrengthIndicator* indicator = Make(4);
    // No frame has run yet, so the worst image must already be showing when the build ends.
    EXPECT_EQ(Shown(indicator), (std::vector<bool>{false, false, false, true}));
    // lastPingTime stays empty until the first probe ends; after that it holds either a number as
    // text or "Error".
    ASSERT_TRUE(StepUntil([&] { return !indicator->lastPingTime.empty(); }));
    EXPECT_NE(indicator->lastPingTime, "Error");
    EXPECT_GE(std::stod(indicator->lastPingTime), 0.0);
    // A loopback request takes well under half a second of real time in the frames' clock.
    EXPECT_EQ(indicator->shownIndex, NetworkStrengthIndicator::LevelIndex(std::stof(indicator->lastPingTime), 2, 4));
    EXPECT_EQ(probe.requests(), 1);
}

TEST_F(IndicatorTest, AFailedProbeShowsTheWorstImageAndErrorAndItMeasuresAgainAfterFiveSeconds) {
    probe.SetStatus(503);
    NetworkStrengthIndicator* indicator = Make(4);
    ASSERT_TRUE(StepUntil([&] { return indicator->lastPingTime == "Error"; }));
    EXPECT_EQ(indicator->shownIndex, 3);
    EXPECT_EQ(Shown(indicator), (std::vector<bool>{false, false, false, true}));

    probe.SetStatus(200);
    // Stops 0.2 seconds short of the next measurement, so the count must still be 1. The wait
    // below then runs over the remaining time and sees the second request.
    engine.Advance(NetworkStrengthIndicator::kMeasureInterval - 0.2);
    EXPECT_EQ(probe.requests(), 1);
    ASSERT_TRUE(StepUntil([&] { return indicator->lastPingTime != "Error"; }));
    EXPECT_EQ(probe.requests(), 2);
}

TEST_F(IndicatorTest, StopsMeasuringWhileItsObjectIsInactive) {
    NetworkStrengthIndicator* indicator = Make(3);
    ASSERT_TRUE(StepUntil([&] { return !indicator->lastPingTime.empty(); }));
    indicator->gameObject()->SetActive(false);
    // Twelve seconds is more than two measuring intervals, so a routine that was still running
    // would have sent further requests.
    engine.Advance(12);
    EXPECT_EQ(probe.requests(), 1);
    indicator->gameObject()->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return probe.requests() == 2; }));
}

TEST_F(IndicatorTest, TestShowsTheLevelOfTestSpeed) {
    NetworkStrengthIndicator* indicator = Make(4);
    indicator->testSpeed = 0.5f;
    indicator->test();
    // With 4 images, 0.5 seconds falls exactly on the start of level 1, and the 1.2 seconds below
    // gives 2.4 and so level 2.
    EXPECT_EQ(Shown(indicator), (std::vector<bool>{false, true, false, false}));
    indicator->IndicateSpeedLevel(1.2f);
    EXPECT_EQ(Shown(indicator), (std::vector<bool>{false, false, true, false}));
}

struct BadParentCase {
    const char* name;
    int children;
    bool withParent;
    const char* log;
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadParentTest : public IndicatorTest, public testing::WithParamInterface<BadParentCase> {};

TEST_P(BadParentTest, DisablesTheIndicatorWithALogLine) {
    const BadParentCase& c = GetParam();
    NetworkStrengthIndicator* indicator = Make(c.children, c.withParent);
    engine.Advance(1);
    // Exactly one line after a whole second of frames: the complaint is not repeated in each
    // frame.
    EXPECT_EQ(LogWith(c.log).size(), 1u);
    // With no coroutine left on the indicator, no probe can follow either.
    EXPECT_EQ(engine.scheduler().RunningCount(indicator), 0u);
    EXPECT_EQ(probe.requests(), 0);
}

INSTANTIATE_TEST_SUITE_P(Parents, BadParentTest,
                         testing::Values(BadParentCase{"Missing", 3, false, "Assign Indicator's parent"},
                                         BadParentCase{
                                             "OneChild", 1, true,
                                             "Indicator's parent has to have at least 2 children/indicators"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects the reasons that the handler's disconnected event reports, so that tests can check how
// often it fired and why.
class DisconnectionHandlerTest : public WatchdogTest {
  protected:
    DisconnectionHandler* Make() {
        auto* handler = engine.CreateObject("handler")->AddComponent<DisconnectionHandler>();
        // The listener is added after the component was enabled. It still hears the first report
        // because that check waits until the next frame.
        handler->disconnected.AddListener([this](const std::string& reason) { reasons.push_back(reason); });
        return handler;
    }
    // Returns void because ASSERT_TRUE leaves the function it stands in with a plain return.
    void LogIn() {
        bool done = false;
        ServerLink::Login("ann", "tok", GameStats::zone, [&] { done = true; });
        ASSERT_TRUE(StepUntil([&] { return done; }));
    }
    std::vector<std::string> reasons;
};

TEST_F(DisconnectionHandlerTest, ChecksTheConnectionOneFrameAfterBeingEnabled) {
    Make();
    EXPECT_TRUE(reasons.empty());  // not while it is being enabled: in the next frame
    engine.Step(kFrame);
    EXPECT_EQ(reasons, (std::vector<std::string>{"not connected"}));
    engine.Advance(2);
    // The check on enabling happens once; two more seconds without a connection add no second
    // report.
    EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(DisconnectionHandlerTest, ReactsToALossAndToAReturnFromPauseWithoutAConnection) {
    LogIn();
    DisconnectionHandler* handler = Make();
    engine.Advance(0.2);
    // The link is logged in, so the check made on enabling finds a connection and reports nothing.
    EXPECT_TRUE(reasons.empty());

    // The peer closes its side, so the loss reaches the handler through the network and not
    // through a direct call.
    peer.CloseClient(0);
    ASSERT_TRUE(StepUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons.size(), 1u);
    EXPECT_FALSE(ServerLink::connected());

    engine.SetPaused(true);
    engine.SetPaused(false);
    // No frame runs between the end of the pause and this line, so the check on resuming happens
    // at once.
    EXPECT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons.back(), "not connected");

    handler->gameObject()->SetActive(false);
    engine.SetPaused(true);
    engine.SetPaused(false);
    // Raises the event by hand, which shows that the inactive handler has dropped this
    // subscription as well as its reaction to pausing.
    ServerLink::ConnectionToServerLost.Invoke("gone");
    EXPECT_EQ(reasons.size(), 2u);  // a disabled handler listens to nothing
}

// The handler only reports. Even after it has found no connection it opens no popup, creates no
// client and does not connect; that is left to whoever listens.
TEST_F(DisconnectionHandlerTest, ItsReactionChangesNothing) {
    Make();
    engine.Advance(0.2);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_EQ(ServerLink::clientInstance(), nullptr);
    EXPECT_EQ(peer.ClientCount(), 0u);
}

}  // namespace
}  // namespace watchdog_test
