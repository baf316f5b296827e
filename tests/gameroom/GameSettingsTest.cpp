// The game rooms' settings: the repository's file, the defaults, and refusals that name the key.

#include <gtest/gtest.h>

#include "server/game/Contests.h"
#include "server/game/GameSettings.h"
#include "server/game/PrivateTables.h"

namespace server::game {
namespace {

// These values mirror the repository's file, so a change of the settings there has to be repeated
// here.
TEST(GameSettingsTest, RepositoryFileHasTheTableFlowPrivateTablesAndContests) {
    auto s = LoadGameSettings(std::string(LUDO_SOURCE_DIR) + "/config/ludo-server.toml");
    ASSERT_TRUE(s) << s.Error();
    EXPECT_EQ(s->turnSeconds, 15);
    EXPECT_EQ(s->waitSeconds, 15);
    EXPECT_TRUE(s->botsActive);
    EXPECT_EQ(s->missLimit, 5);
    // Row 1 holds the shares for two prize places, as percentages: 70 + 30 = 100.
    EXPECT_EQ(s->prizeShares[1], (std::vector<double>{70, 30}));
    EXPECT_EQ(s->privateTables.codeLength, 6);
    EXPECT_EQ(s->privateTables.minFee, 500);
    EXPECT_EQ(s->contests.mode, ludo::rules::Mode::kScore);
    // ASSERT stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(s->contests.list.size(), 3u);
    EXPECT_EQ(s->contests.list[1].key, "cup-10");
    EXPECT_EQ(s->contests.list[2].winAmount, (std::vector<double>{60, 25}));
    EXPECT_EQ(s->contests.list[2].offsetMinutes, 5);
}

// The text has neither a game nor a contests section. Comparing with a default-constructed
// GameSettings keeps the test valid when a default changes.
TEST(GameSettingsTest, MissingSectionsKeepTheDefaults) {
    auto s = ParseGameSettings("[server]\nport = 1\n");
    ASSERT_TRUE(s) << s.Error();
    const GameSettings defaults;
    EXPECT_EQ(s->turnSeconds, defaults.turnSeconds);
    EXPECT_EQ(s->botNames, defaults.botNames);
    EXPECT_TRUE(s->contests.list.empty());
}

// The name becomes part of the GoogleTest case name, so it must be unique and made of letters and
// digits.
struct BadSetting {
    const char* name;
    const char* toml;
    const char* key;  // the error begins with it
};

class BadSettingTest : public ::testing::TestWithParam<BadSetting> {};

TEST_P(BadSettingTest, IsRefusedNamingTheKey) {
    auto s = ParseGameSettings(GetParam().toml);
    ASSERT_FALSE(s);
    // rfind with position 0 tests for a prefix, so the key must open the message while the wording
    // after it is free to change.
    EXPECT_EQ(s.Error().rfind(GetParam().key, 0), 0u) << s.Error();
}

// Each text breaks one rule. Some rules span values: the shares 80 + 30 make 110, above the whole,
// and a 5000 ms bot delay exceeds a 3 s turn. List errors carry a zero-based index, so a repeated
// key is blamed on the second entry, list[1]. Text that doesn't parse has no key to name, so its
// error begins with the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSettingTest,
    ::testing::Values(
        BadSetting{"TurnTooShort", "[game]\nturn_seconds = 1\n", "game.turn_seconds"},
        BadSetting{"TurnAsText", "[game]\nturn_seconds = \"15\"\n", "game.turn_seconds"},
        BadSetting{"SharesOfTheWrongShape", "[game]\nprize_shares = [[100.0]]\n", "game.prize_shares"},
        BadSetting{"SharesAboveTheWhole", "[game]\nprize_shares = [[100.0], [80.0, 30.0], [50.0, 30.0, 20.0]]\n",
                   "game.prize_shares"},
        BadSetting{"NoBots", "[game]\nbot_names = []\n", "game.bot_names"},
        BadSetting{"BotsSlowerThanATurn", "[game]\nturn_seconds = 3\nbot_roll_delay_milliseconds = 5000\n",
                   "game.bot_roll_delay_milliseconds"},
        BadSetting{"FeesTheWrongWayRound", "[private_tables]\nmin_fee = 500.0\nmax_fee = 100.0\n",
                   "private_tables.max_fee"},
        BadSetting{"UnknownContestMode", "[contests]\nmode = \"fast\"\n", "contests.mode"},
        BadSetting{"PrizeMissing",
                   "[[contests.list]]\nkey = \"a\"\ntotalPlayer = 4\ntotalWinner = 2\nwinAmount = [10.0]\n",
                   "contests.list[0].winAmount"},
        BadSetting{"KeyWithBlanks", "[[contests.list]]\nkey = \"a b\"\nwinAmount = [1.0]\n", "contests.list[0].key"},
        BadSetting{
            "KeyTwice",
            "[[contests.list]]\nkey = \"a\"\nwinAmount = [1.0]\n[[contests.list]]\nkey = \"a\"\nwinAmount = [1.0]\n",
            "contests.list[1].key"},
        BadSetting{"NotToml", "[game\n", "line 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Interval and offset are in minutes, while now and next are unix seconds.
struct Start {
    int interval;
    int offset;
    int64_t now;
    int64_t next;
};

class ContestStartTest : public ::testing::TestWithParam<Start> {};

// The result lies strictly after now: asked exactly at a start, NextStart gives the following one.
TEST_P(ContestStartTest, IsTheNextMultipleOfTheIntervalAfterNow) {
    ContestSetting c;
    c.intervalMinutes = GetParam().interval;
    c.offsetMinutes = GetParam().offset;
    EXPECT_EQ(Contests::NextStart(c, GetParam().now), GetParam().next);
}

// With interval 30 and offset 5, starts fall 5 and 35 minutes past the hour. From midnight the
// next is 300 s away; asked at that very second, the answer is 300 + 1800 = 2100 s after midnight.
INSTANTIATE_TEST_SUITE_P(Cases, ContestStartTest,
                         ::testing::Values(Start{15, 0, 1767225600, 1767225600 + 900},  // at a start: the next one
                                           Start{15, 0, 1767225601, 1767225600 + 900},  // just after it
                                           Start{15, 0, 1767225600 + 899, 1767225600 + 900},  // just before the next
                                           Start{30, 5, 1767225600, 1767225600 + 300},        // offset from midnight
                                           Start{30, 5, 1767225600 + 300, 1767225600 + 2100}));

// Blanks at the ends are dropped and letters raised to capitals, so a code typed by hand matches
// the stored form; an empty code stays empty.
TEST(PrivateCodeTest, CodesCompareWithoutCaseOrBlanks) {
    EXPECT_EQ(PrivateTables::NormalCode(" ab3dE7 "), "AB3DE7");
    EXPECT_EQ(PrivateTables::NormalCode("AB3DE7"), "AB3DE7");
    EXPECT_EQ(PrivateTables::NormalCode(""), "");
}

}  // namespace
}  // namespace server::game
