/*
 * Covers parsing, formatting, rounding and time zone offsets. Most tests are plain comparisons
 * with MakeDateTime, but the zone tests change state shared by the whole process: the TZ variable,
 * the cached offset and its text, and systemOffsetSpan. LocalOffsetTest resets these so that tests
 * do not depend on their order. The failed-parse test also clears the engine log and mutes its
 * echo to stderr while it runs.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/engine/Log.h"
#include "util/DateTimeExt.h"

namespace {

using namespace std::chrono_literals;
using DateTimeExt::DateTime;
using DateTimeExt::MakeDateTime;
using DateTimeExt::TimeSpan;

// Looks through the lines the engine log hands back and stops at the first that contains the text.
// The value left in next is not used.
bool LogHas(const std::string& text) {
    std::size_t next = 0;
    for (const auto& line : engine::Log::Lines(0, &next))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(DateTimeExt, ParsesServerTimes) {
    EXPECT_EQ(DateTimeExt::Parse("2023-05-01T10:20:30Z"), MakeDateTime(2023, 5, 1, 10, 20, 30));
    // Missing seconds count as 0, and a date without a time, as in the next case, means midnight.
    EXPECT_EQ(DateTimeExt::Parse("2023-05-01 10:20"), MakeDateTime(2023, 5, 1, 10, 20, 0));
    EXPECT_EQ(DateTimeExt::Parse("2023/12/31"), MakeDateTime(2023, 12, 31));
    EXPECT_EQ(DateTimeExt::Parse("2024-02-29T23:59:59.25Z"), MakeDateTime(2024, 2, 29, 23, 59, 59) + 250ms);
    EXPECT_EQ(DateTimeExt::Format(DateTimeExt::Parse("2023-05-01T10:20:30Z")), "2023-05-01 10:20:30");
}

TEST(DateTimeExt, UnparsableTextLogsAndGivesTheZeroDate) {
    engine::Log::SetEchoToStderr(false);
    for (const char* bad : {"yesterday", "2023-13-01", "2023-02-30", "2023-05-01 25:00", ""}) {
        // Clearing in each round keeps a message from an earlier text from satisfying the check
        // below.
        engine::Log::Clear();
        EXPECT_EQ(DateTimeExt::Parse(bad), DateTimeExt::defDateTime) << bad;
        EXPECT_TRUE(LogHas(std::string("Time: ") + bad + " could not be parsed.")) << bad;
    }
    // The log is shared by the process, so its echo must be turned on again for the tests that
    // follow.
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(DateTimeExt::Ticks(DateTimeExt::defDateTime), 0);
    EXPECT_EQ(DateTimeExt::Format(DateTimeExt::defDateTime), "0001-01-01 00:00:00");
}

TEST(DateTimeExt, TicksCountFromYearOne) {
    // 1970-01-01 is 621,355,968,000,000,000 ticks after 0001-01-01.
    EXPECT_EQ(DateTimeExt::Ticks(MakeDateTime(1970, 1, 1)), 621'355'968'000'000'000);
    EXPECT_EQ(DateTimeExt::ToUnixTimeMilliseconds(MakeDateTime(1970, 1, 1, 0, 0, 1)), 1000);
}

TEST(DateTimeExt, RoundsToSpans) {
    const DateTime t = MakeDateTime(2023, 5, 1, 10, 22, 30);
    EXPECT_EQ(DateTimeExt::RoundUp(t, 15min), MakeDateTime(2023, 5, 1, 10, 30, 0));
    EXPECT_EQ(DateTimeExt::RoundDown(t, 15min), MakeDateTime(2023, 5, 1, 10, 15, 0));
    EXPECT_EQ(DateTimeExt::RoundToNearest(t, 15min), MakeDateTime(2023, 5, 1, 10, 15, 0));  // 7.5 min: not over half
    EXPECT_EQ(DateTimeExt::RoundToNearest(t + 1s, 15min), MakeDateTime(2023, 5, 1, 10, 30, 0));
    // A time already on a boundary must stay there rather than move up to 10:45.
    EXPECT_EQ(DateTimeExt::RoundUp(MakeDateTime(2023, 5, 1, 10, 30, 0), 15min), MakeDateTime(2023, 5, 1, 10, 30, 0));
    // A zero span has no boundaries to round to, so the time comes back unchanged.
    EXPECT_EQ(DateTimeExt::RoundUp(t, TimeSpan(0)), t);
    // Whole weeks count from 0001-01-01 (a Monday), not from 1970.
    EXPECT_EQ(DateTimeExt::RoundDown(MakeDateTime(2023, 5, 3), std::chrono::days(7)), MakeDateTime(2023, 5, 1));
}

class LocalOffsetTest : public ::testing::Test {
  protected:
    // Call this before reading an offset. tzset makes the C library read TZ again, and both cached
    // values must be dropped with it, or the offset of an earlier zone would still be returned.
    void UseZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
        DateTimeExt::localTimeOffsetSpan = DateTimeExt::kUnsetOffset;
        DateTimeExt::timezoneOffsetString.clear();
    }
    // Runs even after a failed assertion, so the zone and offsets set by one test do not leak into
    // the next. systemOffsetSpan is reset only here, since UseZone leaves it alone.
    ~LocalOffsetTest() override {
        unsetenv("TZ");
        tzset();
        DateTimeExt::localTimeOffsetSpan = DateTimeExt::kUnsetOffset;
        DateTimeExt::timezoneOffsetString.clear();
        DateTimeExt::systemOffsetSpan = TimeSpan(0);
    }
};

TEST_F(LocalOffsetTest, IndiaIsPlusThreeHundredThirty) {
    // A POSIX TZ value states what to add to local time to reach UTC, so its sign is the reverse
    // of the offset: -5:30 means 330 minutes ahead.
    UseZone("IST-5:30");
    EXPECT_EQ(DateTimeExt::LocalTimeOffset(), std::chrono::duration_cast<TimeSpan>(330min));
    EXPECT_EQ(DateTimeExt::TimezoneOffsetString(), "+330");
    // Computed once: a later change of zone is not seen.
    setenv("TZ", "EST5", 1);
    tzset();
    EXPECT_EQ(DateTimeExt::TimezoneOffsetString(), "+330");
}

TEST_F(LocalOffsetTest, WestAndUtc) {
    UseZone("EST5");
    EXPECT_EQ(DateTimeExt::TimezoneOffsetString(), "-300");
    // A second zone within one test works because UseZone empties the cache first. A zero offset
    // is written without a sign.
    UseZone("UTC0");
    EXPECT_EQ(DateTimeExt::TimezoneOffsetString(), "0");
}

TEST_F(LocalOffsetTest, NowFollowsTheOffsets) {
    UseZone("IST-5:30");
    DateTimeExt::systemOffsetSpan = std::chrono::duration_cast<TimeSpan>(10min);
    // Reading the system clock on both sides of the calls gives limits that hold however long the
    // calls take. UtcNow must lie between them once the 10 minutes of systemOffsetSpan are
    // subtracted.
    const auto before = std::chrono::system_clock::now();
    const DateTime utc = DateTimeExt::UtcNow();
    const DateTime local = DateTimeExt::Now();
    const auto after = std::chrono::system_clock::now();
    EXPECT_GE(utc, std::chrono::time_point_cast<TimeSpan>(before) - 10min);
    EXPECT_LE(utc, std::chrono::time_point_cast<TimeSpan>(after) - 10min);
    // Now is read after UtcNow, so the difference is at least 330 minutes and exceeds that by no
    // more than the time elapsed between before and after.
    EXPECT_GE(local - utc, std::chrono::duration_cast<TimeSpan>(330min));
    EXPECT_LE(local - utc, std::chrono::duration_cast<TimeSpan>(330min) + (after - before));
    // 10:00 plus the zone's 5:30 is 15:30, and the 10 minutes of systemOffsetSpan are added here,
    // giving 15:40.
    EXPECT_EQ(DateTimeExt::ParseGMTToLocal("2023-05-01T10:00:00Z"), MakeDateTime(2023, 5, 1, 15, 40, 0));
}

TEST(DateTimeExt, MonthNames) {
    // The blank entry at 0 lets a month number from 1 to 12 be used directly as the index.
    ASSERT_EQ(DateTimeExt::monthsShort.size(), 13u);
    EXPECT_EQ(DateTimeExt::monthsShort[0], "");
    EXPECT_EQ(DateTimeExt::monthsShort[1], "Jan");
    EXPECT_EQ(DateTimeExt::monthsShort[12], "Dec");
}

}  // namespace
