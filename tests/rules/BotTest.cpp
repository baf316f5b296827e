// The computer player's choice.

#include <gtest/gtest.h>

#include "server/game/rules/Bot.h"
#include "tests/rules/RulesTestUtil.h"

namespace ludo::rules {
namespace {

using testing::Arrange;
using testing::SetupFor;

struct PreferenceCase {
    const char* name;
    std::array<std::array<int, kTokenCount>, kSlotCount> tokens;  // slots 0 and 1 (and 2) play; slot 0 rolls
    int face;
    int preferred;  // the token slot 0's bot likes best
};

void PrintTo(const PreferenceCase& c, std::ostream* os) { *os << c.name; }

class Preferences : public ::testing::TestWithParam<PreferenceCase> {};

Game PositionFor(const PreferenceCase& c) {
    Position pos;
    pos.tokens = c.tokens;
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 1, 2}), pos);
    Events events;
    EXPECT_EQ(game.RollFace(0, c.face, events), Refusal::kNone);
    EXPECT_EQ(game.phase(), Phase::kMove);
    return game;
}

TEST_P(Preferences, ScoreTheSensibleMoveHighest) {
    const PreferenceCase& c = GetParam();
    const Game game = PositionFor(c);
    std::array<int, kTokenCount> tokens{};
    const int n = game.playable().List(tokens);
    ASSERT_GE(n, 2);
    for (int i = 0; i < n; ++i) {
        if (tokens[i] == c.preferred) continue;
        EXPECT_GT(ScoreMove(game, c.preferred), ScoreMove(game, tokens[i])) << "token " << tokens[i];
    }
}

TEST_P(Preferences, AreFollowedMostOfTheTime) {
    const Game game = PositionFor(GetParam());
    SeededRandom random(7);
    int chosen = 0;
    for (int i = 0; i < 1000; ++i) chosen += ChooseToken(game, random) == GetParam().preferred ? 1 : 0;
    // One move in ten is careless and picks any token; the rest follow the preference.
    EXPECT_GT(chosen, 850);
    EXPECT_LT(chosen, 1000);
}

// Slot 1's tokenPlace p stands on square 1 + (12 + p) mod 52, slot 2's on 1 + (25 + p) mod 52.
constexpr std::array<int, kTokenCount> kYard = {0, 0, 0, 0};
INSTANTIATE_TEST_SUITE_P(
    Table, Preferences,
    ::testing::Values(
        // 17 + 3 captures slot 1's token on square 20; 30 + 3 is a plain move.
        PreferenceCase{"capture", {{{30, 17, 0, 0}, {7, 0, 0, 0}, kYard, kYard}}, 3, 1},
        PreferenceCase{"reach_home", {{{10, 54, 0, 0}, kYard, kYard, kYard}}, 3, 1},
        PreferenceCase{"open_with_a_six", {{{20, 0, 57, 57}, kYard, kYard, kYard}}, 6, 1},
        // Token 0 on square 20 has slot 1's token (square 17) three behind it; a 2 takes it to the star.
        PreferenceCase{"escape", {{{20, 30, 0, 0}, {4, 0, 0, 0}, kYard, kYard}}, 2, 0},
        // 30 + 4 stops three squares ahead of slot 2's token on square 31; 3 + 4 is out of reach.
        PreferenceCase{"avoid_danger", {{{30, 3, 0, 0}, kYard, {5, 0, 0, 0}, kYard}}, 4, 1},
        PreferenceCase{"into_home_column", {{{20, 49, 0, 0}, kYard, kYard, kYard}}, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Bot, ThreatsEndWhereTheOpponentTurnsHome) {
    Position pos;
    pos.tokens[1] = {50, 0, 0, 0};  // square 11; its last ring square is 12
    const Game game = Arrange(SetupFor(Mode::kClassic, {0, 1}), pos);
    EXPECT_TRUE(IsThreatened(game, 0, 12));
    EXPECT_FALSE(IsThreatened(game, 0, 13));
    EXPECT_FALSE(IsThreatened(game, 0, 10));  // behind it
    EXPECT_FALSE(IsThreatened(game, 1, 12));  // its own token is no threat
}

TEST(Bot, ChoosesNothingWithoutAMoveAndTheOnlyTokenWhenAlone) {
    Position pos;
    pos.tokens[0] = {10, 0, 0, 0};
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 2}), pos);
    SeededRandom random(1);
    EXPECT_EQ(ChooseToken(game, random), -1);
    Events events;
    ASSERT_EQ(game.RollFace(0, 4, events), Refusal::kNone);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(ChooseToken(game, random), 0);
}

TEST(Bot, SameSeedSameChoices) {
    Position pos;
    pos.tokens[0] = {10, 20, 30, 40};
    Game game = Arrange(SetupFor(Mode::kScore, {0, 2}), pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 2, events), Refusal::kNone);
    SeededRandom a(99), b(99);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(ChooseToken(game, a), ChooseToken(game, b));
}

// Plays a two-player classic game: slot 0 by the bot, slot 2 by uniformly random choices.
int PlayBotAgainstRandom(SeededRandom& random) {
    Events events;
    auto game = Game::Start(SetupFor(Mode::kClassic, {0, 2}), random, events);
    while (!game->IsOver()) {
        const int slot = game->turnSlot();
        game->Roll(slot, random, events);
        if (game->phase() != Phase::kMove) continue;
        std::array<int, kTokenCount> tokens{};
        const int n = game->playable().List(tokens);
        const int token = slot == 0 ? ChooseToken(*game, random) : tokens[random.Below(static_cast<std::uint32_t>(n))];
        game->Move(slot, token, events);
        events.clear();
    }
    return game->Places()[0] == 1 ? 1 : 0;
}

TEST(Bot, BeatsARandomPlayerMoreOftenThanNot) {
    SeededRandom random(2024);
    int wins = 0;
    constexpr int kGames = 2000;
    for (int i = 0; i < kGames; ++i) wins += PlayBotAgainstRandom(random);
    EXPECT_GT(wins, kGames * 55 / 100) << wins;
}

}  // namespace
}  // namespace ludo::rules
