// Clocks on a manual wall clock that moves with the engine's manual game clock.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Text.h"
#include "ui/clocks/GameClock.h"
#include "ui/clocks/UIClock.h"

namespace {

using DateTimeExt::DateTime;
using DateTimeExt::MakeDateTime;
using DateTimeExt::TimeSpan;

// Drives clock labels and timed events from a wall clock computed as a start time plus the
// engine's time. Advancing the engine therefore moves both together, while changing the start
// alone makes the wall clock jump without running the frames between. The clock function and the
// event list are static and shared by all tests, so the fixture resets them before and after each
// one. Spans are written in fractional seconds and cut to the resolution of TimeSpan.
TimeSpan Seconds(double s) { return std::chrono::duration_cast<TimeSpan>(std::chrono::duration<double>(s)); }

class ClocksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameClock::ResetForTests();
        // Starting in the middle of a second keeps small rounding in the engine's time from
        // tipping a displayed second over.
        start = MakeDateTime(2026, 12, 22, 10, 0, 0) + Seconds(0.5);
        GameClock::now = [this] { return start + Seconds(engine.time().time); };
    }
    // The clock function captures this fixture, so it has to be dropped before the fixture is
    // destroyed.
    void TearDown() override { GameClock::ResetForTests(); }
    DateTime Now() const { return GameClock::now(); }

    // T must be a component with a text member, such as UIClock. The label is assigned between
    // BeginBuild and EndBuild so that it is in place when the clock starts up.
    template <class T>
    T* Clock(const std::string& name) {
        engine::GameObject* o = engine.CreateObject(name);
        auto* text = o->AddComponent<engine::Text>();
        engine.BeginBuild();
        auto* clock = o->AddComponent<T>();
        clock->text = text;
        engine.EndBuild();
        return clock;
    }

    engine::Engine engine;
    // The wall time at engine time zero; adding to it makes the clock jump.
    DateTime start;
};

// One span with the parts to show, and the text expected from a plain clock and from a ticker,
// which differ in some rows.
struct SpanCase {
    const char* name;
    double seconds;  // reference minus now (countdown)
    bool hours, minutes, seconds_;
    std::string clock, ticker;
};

TEST_F(ClocksTest, PartsAreShownAsAskedAndAPastTargetReadsZerosOrDashes) {
    // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds, with the fraction cut off. Without
    // hours the minutes take them over (62:05). With seconds alone the clock shows the total,
    // 3725, but the ticker only the part, 05. Hours do not wrap at a day: two days and 61 seconds
    // read 48:01:01.
    const std::vector<SpanCase> cases = {
        {"all parts", 3725.5, true, true, true, "01:02:05", "01:02:05"},
        {"no hours: total minutes", 3725.5, false, true, true, "62:05", "62:05"},
        {"seconds only: total seconds", 3725.5, false, false, true, "3725", "05"},
        {"hours only", 3725.5, true, false, false, "01", "01"},
        {"two days ahead", 2 * 86400 + 61, true, true, true, "48:01:01", "48:01:01"},
        {"past", -90, true, true, true, "00:00:00", "--:--:--"},
        {"past, minutes only", -90, false, true, false, "00", "--"},
    };
    UIClock* clock = Clock<UIClock>("clock");
    UITimeTicker* ticker = Clock<UITimeTicker>("ticker");
    for (const SpanCase& c : cases) {
        // The cast gives both list entries one type, so the same settings reach the clock and the
        // ticker.
        for (UIClock* each : {clock, static_cast<UIClock*>(ticker)}) {
            each->showHours = c.hours;
            each->showMinutes = c.minutes;
            each->showSeconds = c.seconds_;
        }
        EXPECT_EQ(clock->ClockText(Seconds(c.seconds), false), c.clock) << c.name;
        EXPECT_EQ(ticker->TickerText(Seconds(c.seconds), false), c.ticker) << c.name;
    }
}

TEST_F(ClocksTest, ACountdownRefreshesOnItsIntervalAndStopsAtZero) {
    UIClock* clock = Clock<UIClock>("timerText");
    clock->updateInterval = 1;
    clock->StartClock(Now() + Seconds(3725.5), true, true, true, true);
    EXPECT_EQ(clock->text->text, "01:02:05");
    // Just over one interval passes: 3724.45 seconds remain, shown as 01:02:04.
    engine.Advance(1.05);
    EXPECT_EQ(clock->text->text, "01:02:04");
    clock->StartClock(Now() + Seconds(2));
    // Runs 1.2 seconds past the new target; the text has to stay at zeros instead of going
    // negative.
    engine.Advance(3.2);
    EXPECT_EQ(clock->text->text, "00:00:00");
    clock->StopClock();
    const std::string stopped = clock->text->text;
    engine.Advance(5);
    EXPECT_EQ(clock->text->text, stopped);
}

TEST_F(ClocksTest, WithoutAReferenceACountingClockShowsTheTimeOfDay) {
    UIClock* clock = Clock<UIClock>("dayClock");
    clock->StartClock();
    EXPECT_EQ(clock->text->text, "10:00:00");
    // 10:00:00.5 plus 65 seconds is 10:01:05.5, shown without the fraction.
    engine.Advance(65);
    EXPECT_EQ(clock->text->text, "10:01:05");
}

TEST_F(ClocksTest, ATickerKeepsItsSpanAndBothLabelsAndRestoresItsReferenceFromText) {
    UITimeTicker* ticker = Clock<UITimeTicker>("bonusTicker");
    auto* pro = engine.CreateObject("bonusTickerPro")->AddComponent<engine::Text>();
    ticker->textPro = pro;
    ticker->countdown = true;
    const DateTime target = MakeDateTime(2026, 12, 22, 11, 30, 0);
    ticker->StartClock(target);
    // From 10:00:00.5 to 11:30:00 there are 1:29:59.5, so the label reads one second less than the
    // full hour and a half.
    EXPECT_EQ(ticker->text->text, "01:29:59");
    EXPECT_EQ(pro->text, "01:29:59");
    EXPECT_EQ(ticker->diff, target - Now());
    EXPECT_EQ(ticker->refTimeString, "2026-12-22 11:30:00");

    // A ticker made from saved data restores its reference from the text.
    engine.BeginBuild();
    auto* restored = engine.CreateObject("restoredTicker")->AddComponent<UITimeTicker>();
    // Must be set before EndBuild, since the reference is read from the text at start-up.
    restored->refTimeString = ticker->refTimeString;
    engine.EndBuild();
    EXPECT_EQ(restored->refTime, target);
}

TEST_F(ClocksTest, EventsFireAtTheirSecondAndTwoAtTheSameSecondBothFire) {
    std::vector<std::string> fired;
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 10, 0, 3), [&] { fired.push_back("a"); }});
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 10, 0, 3), [&] { fired.push_back("b"); }});
    // The exception must stay inside this event: the one a second later still has to fire, and
    // this one has to leave the list as well.
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 10, 0, 5), [&] { throw std::runtime_error("broken"); }});
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 10, 0, 6), [&] { fired.push_back("c"); }});
    // Adding an event is enough to bring the clock into being; nothing else in the test creates
    // it.
    ASSERT_TRUE(GameClock::instantiated);
    engine.Advance(2.4);  // 10:00:02.9
    EXPECT_TRUE(fired.empty());
    engine.Advance(0.2);  // 10:00:03.1
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
    // Reaches 10:00:06.1 and so passes both the failing event and the last one.
    engine.Advance(3.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(GameClock::allEvents.empty());
}

TEST_F(ClocksTest, AnEventHoursAheadJoinsTheHourlyListOnlyWhenTheHourComesNear) {
    bool fired = false;
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 12, 0, 0), [&] { fired = true; }});
    GameClock::AddEvent({MakeDateTime(2026, 12, 22, 10, 30, 0), [] {}});
    // The hourly list holds positions in allEvents. The event at 10:30 has position 1 and is about
    // half an hour away; the one at 12:00 has position 0 and is still two hours off.
    EXPECT_EQ(GameClock::hourlyEventIndexes, (std::vector<int>{1}));
    engine.Advance(60);
    EXPECT_EQ(GameClock::hourlyEventIndexes, (std::vector<int>{1}));
    // At 11:00:00 the 12:00 event is 60 minutes away, within the window, and its minute and
    // second come round without it being due.
    start += MakeDateTime(2026, 12, 22, 10, 59, 59) + Seconds(0.6) - Now();
    // The jump ended at 10:59:59.6, so this second crosses the full hour, when the list is made
    // anew.
    engine.Advance(1.0);
    EXPECT_EQ(GameClock::hourlyEventIndexes, (std::vector<int>{0}));
    EXPECT_FALSE(fired);
    // Jumps to 0.4 seconds before noon, and the next advance carries the clock over the event's
    // second.
    start += MakeDateTime(2026, 12, 22, 11, 59, 59) + Seconds(0.6) - Now();
    engine.Advance(1.0);
    EXPECT_TRUE(fired);
}

TEST_F(ClocksTest, RemovingOutOfRangeKeepsTheEventsAndTheFutureIsNowPlusSeconds) {
    GameClock::AddEvent({GameClock::GetFutureTime(30), [] {}});
    GameClock::RemoveEvent(5);
    GameClock::RemoveEvent(-1);
    EXPECT_EQ(GameClock::allEvents.size(), 1u);
    // The difference is exact because the engine has not moved since the event was added.
    EXPECT_EQ(GameClock::allEvents[0].invokeTime - Now(), Seconds(30));
    GameClock::RemoveEvent(0);
    EXPECT_TRUE(GameClock::allEvents.empty());
    // The hourly list must lose its entry too, or it would point past the end of allEvents.
    EXPECT_TRUE(GameClock::hourlyEventIndexes.empty());
}

}  // namespace
