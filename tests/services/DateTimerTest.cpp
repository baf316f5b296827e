/*
 * Checks a countdown that writes the time left into a text label. Run works out the start from the
 * timer's fields and starts a routine on the common host, whose handle is kept in `cr`. Each frame
 * takes its length off the time left and writes the rest as a clock with fractions of a second cut
 * off. Time moves only through Step and Advance, so the exact text at each moment can be worked
 * out.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Text.h"
#include "services/DateTimer.h"
#include "util/CommonHost.h"

namespace {

class DateTimerTest : public ::testing::Test {
  protected:
    engine::Text* NewLabel(const char* name) { return engine.CreateObject(name)->AddComponent<engine::Text>(); }

    // The order of these members matters: the label is created in the engine, so the engine comes
    // first. The timer comes last and is destroyed first, while the engine with its host still
    // exists.
    engine::Engine engine;
    engine::Text* label = NewLabel("label");
    DateTimer timer;
};

TEST_F(DateTimerTest, OneMinuteLeftShowsFiftyNineAfterTheFirstFrameAndEndsAtZero) {
    timer.addSeconds = 90;
    timer.reminingSeconds = 30;
    timer.Run(label, "", nullptr);
    EXPECT_EQ(label->text, "");  // nothing before the first frame
    // The start is 90 - 30 = 60 seconds. One frame leaves about 59.98, which is cut to 59.
    engine.Step(1.0 / 60);
    EXPECT_EQ(label->text, "00:00:59");
    // 58.5 seconds more leave about 1.48, shown as 1. The next half second leaves 0.98, which is
    // below one second, so the text becomes zero and the routine ends.
    engine.Advance(58.5, 0.25);
    EXPECT_EQ(label->text, "00:00:01");
    EXPECT_TRUE(CommonHost::IsRunning(timer.cr));
    engine.Advance(0.5, 0.25);  // below one second left: the last text, and the end
    EXPECT_EQ(label->text, "00:00:00");
    EXPECT_FALSE(CommonHost::IsRunning(timer.cr));
    engine.Advance(1, 0.25);
    EXPECT_EQ(label->text, "00:00:00");
}

TEST_F(DateTimerTest, WritesThePrefixAndTheFormat) {
    timer.addHours = 1;
    timer.addMinute = 2;
    timer.addSeconds = 6;
    timer.format = "H'h' mm'm' ss's'";
    timer.Run(label, "Ends in ", nullptr);
    // The start is 3600 + 120 + 6 = 3726 seconds; a quarter second less gives 3725.75, or 1 h 2
    // min 5 s.
    engine.Step(0.25);
    EXPECT_EQ(label->text, "Ends in 1h 02m 05s");
    EXPECT_EQ(timer.appendText_, "Ends in ");
}

TEST_F(DateTimerTest, AFrameLongerThanTheTimeLeftEndsWithoutANegativeValue) {
    // The engine caps the length of a frame, so the cap is raised to let the 5-second step count
    // in full against the 2 seconds left.
    engine.time().maximumDeltaTime = 10;
    timer.addSeconds = 2;
    timer.Run(label, "", nullptr);
    engine.Step(5);
    EXPECT_EQ(label->text, "00:00:00");
    engine.Step(0.1);
    EXPECT_FALSE(CommonHost::IsRunning(timer.cr));
    EXPECT_EQ(label->text, "00:00:00");
}

TEST_F(DateTimerTest, RunningAgainReplacesTheCountdown) {
    engine::Text* other = NewLabel("other");
    timer.addSeconds = 100;
    timer.Run(label, "", nullptr);
    engine.Step(0.25);
    // The handle is copied because the second Run overwrites `cr`.
    const HostRoutine first = timer.cr;
    EXPECT_EQ(label->text, "00:01:39");
    timer.addSeconds = 30;
    timer.Run(other, "", nullptr);
    EXPECT_FALSE(CommonHost::IsRunning(first));
    // Steps of a quarter second add up exactly in binary, so 30 - 2 is exactly 28 and not a shade
    // less, which would show 27.
    engine.Advance(2, 0.25);
    EXPECT_EQ(label->text, "00:01:39");  // the first countdown no longer writes
    EXPECT_EQ(other->text, "00:00:28");
}

TEST_F(DateTimerTest, ADestroyedLabelIsNoLongerWrittenAndTheCountGoesOn) {
    timer.addSeconds = 3;
    timer.Run(label, "", nullptr);
    engine.Step(0.25);
    engine.Destroy(label->gameObject());
    EXPECT_EQ(timer.text(), nullptr);
    // The routine lives on the common host and not on the label, so it outlasts it. Of 3 seconds,
    // 1.75 are left after this line and 0.75 after the next advance, which ends the count.
    engine.Advance(1, 0.25);
    EXPECT_TRUE(CommonHost::IsRunning(timer.cr));
    engine.Advance(1, 0.25);
    EXPECT_FALSE(CommonHost::IsRunning(timer.cr));
}

TEST_F(DateTimerTest, TheSuccessCallbackIsKeptButNeverCalled) {
    bool called = false;
    timer.addSeconds = 1;
    timer.Run(label, "", [&called] { called = true; });
    engine.Advance(2, 0.25);
    EXPECT_FALSE(called);
    EXPECT_TRUE(static_cast<bool>(timer.successCallback));
}

TEST_F(DateTimerTest, DestroyingTheTimerStopsIt) {
    auto owned = std::make_unique<DateTimer>();
    owned->addSeconds = 10;
    owned->Run(label, "", nullptr);
    // The handle is copied out first, as `cr` goes away with the timer.
    const HostRoutine running = owned->cr;
    owned.reset();
    EXPECT_FALSE(CommonHost::IsRunning(running));
}

TEST_F(DateTimerTest, DaysAreLeftOutOfTheClock) {
    timer.addDays = 1;
    timer.addSeconds = 2;
    timer.Run(label, "", nullptr);
    // 86402 - 0.25 seconds is one day and 1.75 seconds; the clock shows only the part within the
    // day.
    engine.Step(0.25);
    EXPECT_EQ(label->text, "00:00:01");
}

struct StartCase {
    int days, hours;
    double minutes;
    int seconds, remaining;
    double expected;
};

class DateTimerStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(DateTimerStartTest, AddsThePositiveFieldsAndTakesOffTheRemainingSeconds) {
    const StartCase c = GetParam();
    // StartSeconds only does arithmetic on the fields, so this test needs neither an engine nor a
    // label.
    DateTimer timer;
    timer.addDays = c.days;
    timer.addHours = c.hours;
    timer.addMinute = c.minutes;
    timer.addSeconds = c.seconds;
    timer.reminingSeconds = c.remaining;
    EXPECT_DOUBLE_EQ(timer.StartSeconds(), c.expected);
}

// The second case is 86400 + 7200 + 3 * 60 + 4. Negative fields count as zero, a negative
// remainder is ignored (10 and -20 give 10), and a remainder above the sum gives 0 (10 and 20).
INSTANTIATE_TEST_SUITE_P(Fields, DateTimerStartTest,
                         ::testing::Values(StartCase{0, 0, 0, 90, 30, 60}, StartCase{1, 2, 3, 4, 0, 86400 + 7200 + 184},
                                           StartCase{0, 0, 1.5, 0, 0, 90}, StartCase{-1, -2, -3, -4, -5, 0},
                                           StartCase{0, 0, 0, 10, 20, 0}, StartCase{0, 0, 0, 10, -20, 10}));

struct FormatCase {
    double seconds;
    const char* format;
    const char* expected;
};

class DateTimerFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DateTimerFormatTest, Formats) {
    const FormatCase c = GetParam();
    EXPECT_EQ(DateTimer::FormatClock(c.seconds, c.format), c.expected);
}

// Seconds are cut, not rounded (3725.9 shows 05), negative times show as zero and whole days are
// dropped. Hour 0 reads as 12 AM and hour 13 as 01 PM. Text in quotes or after a backslash is
// copied literally, as are brackets.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DateTimerFormatTest,
    ::testing::Values(FormatCase{3725, "HH:mm:ss", "01:02:05"}, FormatCase{3725.9, "HH:mm:ss", "01:02:05"},
                      FormatCase{3725, "H:m:s", "1:2:5"}, FormatCase{0, "HH:mm:ss", "00:00:00"},
                      FormatCase{-5, "HH:mm:ss", "00:00:00"}, FormatCase{13 * 3600 + 60, "hh:mm tt", "01:01 PM"},
                      FormatCase{0, "h tt", "12 AM"}, FormatCase{65.25, "m:ss.ff", "1:05.25"},
                      FormatCase{125, "mm'm' ss\"s\"", "02m 05s"}, FormatCase{125, "mm\\:ss", "02:05"},
                      FormatCase{86400 + 61, "HH:mm:ss", "00:01:01"}, FormatCase{7, "[ss]", "[07]"}));

}  // namespace
