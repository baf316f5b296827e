// What sets the five modes apart: start positions, how a game ends, points, moves and dealt dice.

#include <gtest/gtest.h>

#include "tests/rules/RulesTestUtil.h"

namespace ludo::rules {
namespace {

using testing::All;
using testing::Arrange;
using testing::First;
using testing::ScriptedFaces;
using testing::SetupFor;

using Places = std::array<int, kSlotCount>;

// Drives one Game at a time through its calls and checks both the resulting state and the events
// those calls append. Tables of cases run as parameterized suites, and single tests play out
// longer sequences. A game comes either from Game::Start, which gives a fresh opening position, or
// from Arrange, which takes a Position so that a case can begin one roll before the moment it
// checks. A roll comes before its Move, and the calls of a test share one Events list, so a test
// clears that list when an earlier call may have left an event of the same type.
struct StartCase {
    Mode mode;
    int tokenPlace;
};

class StartPositions : public ::testing::TestWithParam<StartCase> {};

// The place is checked for every token of every slot, then the first turn: slot 0 begins, with
// turn number 1 and no extra roll.
TEST_P(StartPositions, AreTheYardOrTheStartSquare) {
    Events events;
    // Twenty faces are enough for the Ninja deal, which takes one die per move for each seat: 4
    // seats times 5 moves.
    ScriptedFaces dealer{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2};
    auto game = Game::Start(SetupFor(GetParam().mode, {0, 1, 2, 3}, 5), dealer, events);
    ASSERT_TRUE(game);
    for (int s = 0; s < kSlotCount; ++s)
        for (int t = 0; t < kTokenCount; ++t) {
            EXPECT_EQ(game->tokenPlace(s, t), GetParam().tokenPlace);
            // A place counts along the player's own path, while BoardIndex names a square of the
            // shared board. Place 1 therefore gives a different index for each slot, and place 0
            // gives the one yard index for all of them.
            EXPECT_EQ(game->BoardIndex(s, t), GetParam().tokenPlace == 0 ? board::kYardIndex : board::StartPlace(s));
        }
    const auto started = First<TurnStarted>(events);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->slot, 0);
    EXPECT_EQ(started->turnNumber, 1);
    EXPECT_FALSE(started->extraRoll);
}

INSTANTIATE_TEST_SUITE_P(Modes, StartPositions,
                         ::testing::Values(StartCase{Mode::kClassic, 0}, StartCase{Mode::kQuick, 1},
                                           StartCase{Mode::kScore, 1}, StartCase{Mode::kTurbo, 1},
                                           StartCase{Mode::kNinja, 1}),
                         [](const auto& info) { return std::string(ModeName(info.param.mode)); });

// ---- Classic and quick: finishing ----

struct FinishCase {
    const char* name;
    Mode mode;
    // The occupied seats. Slots left out must show place 0 in the result.
    std::vector<int> slots;
    // How many players have to finish before the game ends; the rest are then ranked without
    // finishing.
    int winners;
    std::array<std::array<int, kTokenCount>, kSlotCount> tokens;  // slot 0 moves token 3 by 3
    bool over;
    Places places;  // the result, or the standing when the game goes on
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class Finishing : public ::testing::TestWithParam<FinishCase> {};

// Each row stands one exact roll before slot 0 finishes: token 3 goes from 54 to 57 with a 3. In
// classic that brings the fourth token home, in quick the first one is enough. The same steps then
// check either a finished game or one that goes on, depending on c.over.
TEST_P(Finishing, EndsTheGameWhenTheWinnersAreKnown) {
    const FinishCase& c = GetParam();
    GameSetup setup;
    setup.mode = c.mode;
    for (int s : c.slots) setup.seated[s] = true;
    setup.winners = c.winners;
    Position pos;
    pos.tokens = c.tokens;
    Game game = Arrange(setup, pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 3, events), Refusal::kNone);
    const auto finished = First<PlayerFinished>(events);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->place, 1);
    EXPECT_EQ(game.status(0), PlayerStatus::kDone);
    EXPECT_EQ(game.IsOver(), c.over);
    // Checked in both branches, because Places() also gives a standing while the game is still
    // running.
    EXPECT_EQ(game.Places(), c.places);
    if (c.over) {
        EXPECT_EQ(First<GameOver>(events)->places, c.places);
    } else {
        // The finisher's bonus roll is void: the next player rolls.
        EXPECT_EQ(First<TurnEnded>(events)->reason, TurnEndReason::kFinished);
        // Reaching home would normally earn another roll, so this catches a turn left with a
        // player who is already done.
        EXPECT_NE(game.turnSlot(), 0);
    }
}

// Three tokens home and one exactly 3 short: 54 + 3 = 57.
constexpr std::array<int, kTokenCount> kAllHomeButOne = {57, 57, 57, 54};
constexpr std::array<int, kTokenCount> kYard = {0, 0, 0, 0};
// Places after a tie are skipped: in classic_four_players_tie, 10 + 10 equals 20, so slots 1 and 2
// share place 2 and slot 3 gets 4. The quick row shows that the sum counts and not the leading
// token: slot 1 has 40 + 1 + 1 + 1 = 43, slot 2 has 30 + 20 + 1 + 1 = 52 and slot 3 has 50 + 1 + 1
// + 1 = 53, so slot 2 ranks above slot 1 although its best token is further back.
INSTANTIATE_TEST_SUITE_P(
    Table, Finishing,
    ::testing::Values(FinishCase{"classic_two_players",
                                 Mode::kClassic,
                                 {0, 2},
                                 1,
                                 {{kAllHomeButOne, kYard, {5, 0, 0, 0}, kYard}},
                                 true,
                                 {1, 0, 2, 0}},
                      // Others are placed by how far their tokens came; equal progress shares a place.
                      FinishCase{"classic_four_players_tie",
                                 Mode::kClassic,
                                 {0, 1, 2, 3},
                                 1,
                                 {{kAllHomeButOne, {10, 10, 0, 0}, {20, 0, 0, 0}, {5, 0, 0, 0}}},
                                 true,
                                 {1, 2, 2, 4}},
                      FinishCase{"classic_two_winners_goes_on",
                                 Mode::kClassic,
                                 {0, 1, 2},
                                 2,
                                 {{kAllHomeButOne, {30, 0, 0, 0}, {20, 0, 0, 0}, kYard}},
                                 false,
                                 {1, 2, 3, 0}},
                      FinishCase{"quick_first_token_home_wins",
                                 Mode::kQuick,
                                 {0, 1, 2, 3},
                                 1,
                                 {{{1, 1, 1, 54}, {40, 1, 1, 1}, {30, 20, 1, 1}, {50, 1, 1, 1}}},
                                 true,
                                 {1, 4, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Classic, SecondWinnerEndsAGameOfTwoWinners) {
    GameSetup setup = SetupFor(Mode::kClassic, {0, 1, 2});
    setup.winners = 2;
    Position pos;
    pos.tokens[0] = kAllHomeButOne;
    // One step from home, so that a roll of 1 finishes slot 1 on the very next turn.
    pos.tokens[1] = {57, 57, 57, 56};
    Game game = Arrange(setup, pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.turnSlot(), 1);
    ASSERT_EQ(game.RollFace(1, 1, events), Refusal::kNone);
    ASSERT_EQ(game.Move(1, 3, events), Refusal::kNone);
    ASSERT_TRUE(game.IsOver());
    EXPECT_EQ(game.Places(), (Places{1, 2, 3, 0}));
    // Slot 2 is ranked third when the game ends, but it did not finish, so it gets no
    // PlayerFinished event.
    EXPECT_EQ(All<PlayerFinished>(events).size(), 2u);
}

TEST(Classic, LastPlayerLeftEndsTheGame) {
    // Three players, two winners: one finishes, another leaves, so the one left takes second place.
    GameSetup setup = SetupFor(Mode::kClassic, {0, 1, 2});
    // With a single winner the game would already end at slot 0's finish, before anyone could
    // leave.
    setup.winners = 2;
    Position pos;
    pos.tokens[0] = kAllHomeButOne;
    Game game = Arrange(setup, pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 3, events), Refusal::kNone);
    ASSERT_FALSE(game.IsOver());
    ASSERT_EQ(game.Remove(2, events), Refusal::kNone);
    ASSERT_TRUE(game.IsOver());
    // The player who left ranks below the one still seated, and slot 3, never seated, keeps 0.
    EXPECT_EQ(game.Places(), (Places{1, 2, 3, 0}));
}

// Repeats the capture of the score test below, with 17 + 3 = 20 meeting slot 1's place 7 on square
// 20, so that a mode without points is compared on the same move.
TEST(Classic, NoPointsAreKept) {
    Position pos;
    pos.tokens[0] = {17, 0, 0, 0};
    pos.tokens[1] = {7, 0, 0, 0};
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 1}), pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 0, events), Refusal::kNone);
    EXPECT_EQ(First<TokenCaptured>(events)->points, 0);
    // No event may appear at all, not even one with a delta of 0.
    EXPECT_TRUE(All<PointsChanged>(events).empty());
    EXPECT_EQ(game.points(0), 0);
}

// ---- Point modes ----

TEST(Score, OnePointPerSquareAndCapturesMoveTheVictimsPoints) {
    Position pos;
    pos.tokens[0] = {17, 1, 1, 1};
    pos.tokens[1] = {7, 1, 1, 1};  // square 20, six squares walked
    // Slot 0's 16 is what its token walked from 1 to 17. Slot 1 holds more than the 6 its token
    // walked, so the test can tell losing those 6 from losing everything.
    pos.points = {16, 30, 0, 0};
    Game game = Arrange(SetupFor(Mode::kScore, {0, 1}), pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 0, events), Refusal::kNone);
    const auto captured = First<TokenCaptured>(events);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->points, 6);
    EXPECT_EQ(captured->to, 1);
    EXPECT_EQ(game.points(0), 16 + 3 + 6);
    EXPECT_EQ(game.points(1), 30 - 6);
    // The order is part of what is checked: the mover's walk (+3), the victim's loss (-6), then
    // the mover's gain, which brings its total to 16 + 3 + 6 = 25.
    const auto changes = All<PointsChanged>(events);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].delta, 3);
    EXPECT_EQ(changes[1].slot, 1);
    EXPECT_EQ(changes[1].delta, -6);
    EXPECT_EQ(changes[2].total, 25);
    // The victim restarts on its start square.
    EXPECT_EQ(game.tokenPlace(1, 0), 1);
}

struct EndCase {
    const char* name;
    std::array<int, kSlotCount> points;
    Places places;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ScoreEnd : public ::testing::TestWithParam<EndCase> {};

// EndNow stops the game with no roll played, so the ranking has to come from the given points
// alone.
TEST_P(ScoreEnd, RanksByPointsAndTiesSharePlaces) {
    Position pos;
    pos.points = GetParam().points;
    Game game = Arrange(SetupFor(Mode::kScore, {0, 1, 2, 3}), pos);
    Events events;
    ASSERT_EQ(game.EndNow(events), Refusal::kNone);
    EXPECT_TRUE(game.IsOver());
    EXPECT_EQ(First<GameOver>(events)->places, GetParam().places);
    EXPECT_EQ(game.Places(), GetParam().places);
}

// A place is one more than the number of players with more points. With 40, 40, 12, 0 the two
// leaders share 1, the next player gets 3 and place 2 stays empty.
INSTANTIATE_TEST_SUITE_P(Table, ScoreEnd,
                         ::testing::Values(EndCase{"distinct", {5, 40, 12, 0}, {3, 1, 2, 4}},
                                           EndCase{"tie_for_first", {40, 40, 12, 0}, {1, 1, 3, 4}},
                                           EndCase{"tie_for_second", {5, 40, 5, 0}, {2, 1, 2, 4}},
                                           EndCase{"all_equal", {0, 0, 0, 0}, {1, 1, 1, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Slot 2 is home from the outset, so slot 0's last token, 55 + 2 = 57, leaves nobody to play. Slot
// 0 ends on 202 points against 230 and takes second place.
TEST(Score, EveryPlayerHomeEndsTheGame) {
    Position pos;
    pos.tokens[0] = {57, 57, 57, 55};
    pos.tokens[2] = {57, 57, 57, 57};
    pos.points = {200, 0, 230, 0};
    Game game = Arrange(SetupFor(Mode::kScore, {0, 2}), pos);
    EXPECT_EQ(game.status(2), PlayerStatus::kDone);
    Events events;
    ASSERT_EQ(game.RollFace(0, 2, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 3, events), Refusal::kNone);
    ASSERT_TRUE(game.IsOver());
    EXPECT_EQ(game.Places(), (Places{2, 0, 1, 0}));
}

TEST(Turbo, EveryRollUsesAMoveAndTheLastMoveEndsTheGame) {
    Events events;
    // Starting a Turbo game draws no dice, so the script is used up by the rolls alone: slot 0
    // gets 3, slot 2 gets 2, slot 0 gets 6 and slot 2 gets 4.
    ScriptedFaces dice{3, 2, 6, 4};
    auto game = Game::Start(SetupFor(Mode::kTurbo, {0, 2}, 2), dice, events);
    ASSERT_TRUE(game);
    EXPECT_EQ(game->MovesLeft(0), 2);
    ASSERT_EQ(game->Roll(0, dice, events), Refusal::kNone);
    // The roll itself costs the move; the count has dropped before any token is moved.
    EXPECT_EQ(game->MovesLeft(0), 1);
    ASSERT_EQ(game->Move(0, 0, events), Refusal::kNone);  // 1 -> 4
    ASSERT_EQ(game->Roll(2, dice, events), Refusal::kNone);
    ASSERT_EQ(game->Move(2, 1, events), Refusal::kNone);  // 1 -> 3
    // A 6 gives a bonus roll, but with no moves left the turn ends.
    ASSERT_EQ(game->Roll(0, dice, events), Refusal::kNone);
    // Slot 0's first turn also left a TurnEnded in the list, and First would otherwise report that
    // one.
    events.clear();
    ASSERT_EQ(game->Move(0, 0, events), Refusal::kNone);  // 4 -> 10
    EXPECT_EQ(First<TurnEnded>(events)->reason, TurnEndReason::kOutOfMoves);
    EXPECT_EQ(game->status(0), PlayerStatus::kDone);
    EXPECT_EQ(game->MovesLeft(0), 0);
    ASSERT_EQ(game->turnSlot(), 2);
    ASSERT_EQ(game->Roll(2, dice, events), Refusal::kNone);
    ASSERT_EQ(game->Move(2, 1, events), Refusal::kNone);  // 3 -> 7
    ASSERT_TRUE(game->IsOver());
    // Squares walked: 3 + 6 for slot 0 and 2 + 4 for slot 2.
    EXPECT_EQ(game->points(0), 9);
    EXPECT_EQ(game->points(2), 6);
    EXPECT_EQ(game->Places(), (Places{1, 0, 2, 0}));
}

TEST(Turbo, AMissBeforeTheRollUsesAMove) {
    Events events;
    ScriptedFaces dice{};
    auto game = Game::Start(SetupFor(Mode::kTurbo, {0, 2}, 3), dice, events);
    ASSERT_TRUE(game);
    // Missed while a roll was still due, so the miss itself costs a move: 3 becomes 2.
    ASSERT_EQ(game->MissTurn(0, events), Refusal::kNone);
    EXPECT_EQ(game->MovesLeft(0), 2);
    ASSERT_EQ(game->RollFace(2, 2, events), Refusal::kNone);
    ASSERT_EQ(game->MissTurn(2, events), Refusal::kNone);  // after the roll: the roll used the move
    EXPECT_EQ(game->MovesLeft(2), 2);
}

TEST(Ninja, DealtDiceAreUsedInOrderWhateverTheDiceSay) {
    Events events;
    ScriptedFaces dealer{2, 5, 6, 1};  // slot 0 gets 2, 5; slot 2 gets 6, 1
    auto game = Game::Start(SetupFor(Mode::kNinja, {0, 2}, 2), dealer, events);
    ASSERT_TRUE(game);
    const auto dealt0 = game->DealtDice(0);
    ASSERT_EQ(dealt0.size(), 2u);
    EXPECT_EQ(dealt0[0], 2);
    EXPECT_EQ(dealt0[1], 5);
    EXPECT_TRUE(game->DealtDice(1).empty());
    // An empty script: the rolls below must take their faces from the deal, and used() confirms at
    // the end that nothing was drawn from here.
    ScriptedFaces unused{};
    // Table order differs from the dealt order because of the bonus roll: slot 0 plays 2, slot 2
    // plays 6 and then 1, and slot 0 comes back for its 5.
    const int expected[] = {2, 6, 1, 5};  // slot 2's 6 gives it its second die at once
    const int slots[] = {0, 2, 2, 0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(game->turnSlot(), slots[i]) << i;
        events.clear();
        ASSERT_EQ(game->Roll(slots[i], unused, events), Refusal::kNone);
        EXPECT_EQ(First<Rolled>(events)->face, expected[i]);
        ASSERT_EQ(game->Move(slots[i], 0, events), Refusal::kNone);
    }
    EXPECT_EQ(unused.used(), 0u);
    EXPECT_EQ(game->movesUsed(0), 2);
    ASSERT_TRUE(game->IsOver());
    EXPECT_EQ(game->Places(), (Places{1, 0, 1, 0}));  // 7 points each
}

TEST(Ninja, DealtDiceCanBeGivenInThePosition) {
    Position pos;
    pos.dealt[0] = {4, 4, 4};
    pos.dealt[1] = {3, 3, 3};
    // Slot 0 has already used its first die, so 2 of its 3 moves are left. The turn is set to slot
    // 1 to match.
    pos.movesUsed = {1, 0, 0, 0};
    pos.turnSlot = 1;
    Game game = Arrange(SetupFor(Mode::kNinja, {0, 1}, 3), pos);
    EXPECT_EQ(game.MovesLeft(0), 2);
    Events events;
    ScriptedFaces unused{};
    ASSERT_EQ(game.Roll(1, unused, events), Refusal::kNone);
    EXPECT_EQ(game.face(), 3);
}

}  // namespace
}  // namespace ludo::rules
