// Refusals, missed turns, removals, set-up checks and the token states the table sends.

#include <gtest/gtest.h>

#include "tests/rules/RulesTestUtil.h"

namespace ludo::rules {
namespace {

using testing::All;
using testing::Arrange;
using testing::First;
using testing::ScriptedFaces;
using testing::SetupFor;

using Step = Refusal (*)(Game&, Events&);

// The preparation for refusals that can be reached from the start position.
Refusal Nothing(Game&, Events&) { return Refusal::kNone; }
Refusal RollThree(Game& g, Events& e) { return g.RollFace(0, 3, e); }
// Takes token 0 from square 10 to 13 and passes the turn to slot 2. That is why a second move by
// slot 0 is refused as out of turn and not as a move before rolling.
Refusal RollThreeAndMove(Game& g, Events& e) {
    g.RollFace(0, 3, e);
    return g.Move(0, 0, e);
}
Refusal End(Game& g, Events& e) { return g.EndNow(e); }

// Both steps are plain function pointers, so the lambdas in the table cannot capture anything.
// They work on the game and event list they are given.
struct RefusalCase {
    const char* name;
    Step prepare;  // accepted steps from the start position
    Step act;      // the action that is refused
    Refusal expected;
};

// GoogleTest finds this through the argument's namespace and prints the row's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// A fresh classic game: slots 0 and 2, slot 0 in turn with token 0 on square 10.
TEST_P(Refusals, ChangeNothingAndReportNothing) {
    const RefusalCase& c = GetParam();
    Position pos;
    pos.tokens[0] = {10, 0, 0, 0};
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 2}), pos);
    Events events;
    c.prepare(game, events);
    // A full copy taken after the preparation, so the comparison below sees only what the refused
    // action changed.
    const Game before = game;
    // The preparation may have reported events of its own; they must be gone before the list is
    // checked for being empty.
    events.clear();
    const Refusal r = c.act(game, events);
    EXPECT_EQ(r, c.expected) << RefusalName(r);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(game.phase(), before.phase());
    EXPECT_EQ(game.turnSlot(), before.turnSlot());
    EXPECT_EQ(game.turnNumber(), before.turnNumber());
    EXPECT_EQ(game.face(), before.face());
    EXPECT_EQ(game.playable(), before.playable());
    // Slots 0 and 2 are the only ones with players in this setup.
    for (int s : {0, 2}) {
        EXPECT_EQ(game.misses(s), before.misses(s));
        for (int t = 0; t < kTokenCount; ++t) EXPECT_EQ(game.tokenPlace(s, t), before.tokenPlace(s, t));
    }
}

// Some rows also fix the order of the checks. Slot 1 is both empty and out of turn, and the
// expected answer is a bad slot, so the slot is checked first. After the end, rolling and removing
// give kGameOver even for a slot that could otherwise act. The numeric rows use the nearest values
// outside the range: faces 0 and 7 around 1 to 6, and token 4 after 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    ::testing::Values(
        RefusalCase{"roll_out_of_turn", Nothing, [](Game& g, Events& e) { return g.RollFace(2, 3, e); },
                    Refusal::kNotInTurn},
        RefusalCase{"roll_by_empty_slot", Nothing, [](Game& g, Events& e) { return g.RollFace(1, 3, e); },
                    Refusal::kBadSlot},
        RefusalCase{"roll_by_no_slot", Nothing, [](Game& g, Events& e) { return g.RollFace(7, 3, e); },
                    Refusal::kBadSlot},
        RefusalCase{"face_zero", Nothing, [](Game& g, Events& e) { return g.RollFace(0, 0, e); }, Refusal::kBadFace},
        RefusalCase{"face_seven", Nothing, [](Game& g, Events& e) { return g.RollFace(0, 7, e); }, Refusal::kBadFace},
        RefusalCase{"move_before_roll", Nothing, [](Game& g, Events& e) { return g.Move(0, 0, e); },
                    Refusal::kNotRolled},
        RefusalCase{"second_roll", RollThree, RollThree, Refusal::kAlreadyRolled},
        RefusalCase{"yard_token_without_six", RollThree, [](Game& g, Events& e) { return g.Move(0, 1, e); },
                    Refusal::kNotPlayable},
        RefusalCase{"no_such_token", RollThree, [](Game& g, Events& e) { return g.Move(0, 4, e); }, Refusal::kBadToken},
        RefusalCase{"move_by_other_player", RollThree, [](Game& g, Events& e) { return g.Move(2, 0, e); },
                    Refusal::kNotInTurn},
        RefusalCase{"second_move", RollThreeAndMove, [](Game& g, Events& e) { return g.Move(0, 0, e); },
                    Refusal::kNotInTurn},
        RefusalCase{"miss_out_of_turn", Nothing, [](Game& g, Events& e) { return g.MissTurn(2, e); },
                    Refusal::kNotInTurn},
        RefusalCase{"remove_empty_slot", Nothing, [](Game& g, Events& e) { return g.Remove(3, e); }, Refusal::kBadSlot},
        RefusalCase{"roll_after_the_end", End, RollThree, Refusal::kGameOver},
        RefusalCase{"end_twice", End, End, Refusal::kGameOver},
        RefusalCase{"remove_after_the_end", End, [](Game& g, Events& e) { return g.Remove(2, e); },
                    Refusal::kGameOver}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Actions, NinjaRefusesChosenFaces) {
    Events events;
    // Six faces are scripted for two players with three moves each.
    ScriptedFaces dealer{1, 2, 3, 4, 5, 6};
    auto game = Game::Start(SetupFor(Mode::kNinja, {0, 2}, 3), dealer, events);
    ASSERT_TRUE(game);
    // Slot 0 and face 6 would be fine in a classic game. Here the dice are dealt at the start, so
    // choosing a face is refused for that reason.
    EXPECT_EQ(game->RollFace(0, 6, events), Refusal::kDealtDice);
}

struct SetupCase {
    const char* name;
    GameSetup setup;
    SetupError expected;
};

void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

class SetupChecks : public ::testing::TestWithParam<SetupCase> {};

// Check and Start have to agree: Start returns a game exactly when Check finds no error. The
// dealer has no faces to give, so the row that is accepted must start without drawing any.
TEST_P(SetupChecks, RefuseBadSetups) {
    EXPECT_EQ(Game::Check(GetParam().setup), GetParam().expected);
    Events events;
    ScriptedFaces dealer{};
    EXPECT_EQ(Game::Start(GetParam().setup, dealer, events).has_value(), GetParam().expected == SetupError::kNone);
}

// Works on its own copy of the setup, so a row can spoil one field of a valid setup and leave the
// rest as it was.
GameSetup With(GameSetup s, void (*change)(GameSetup&)) {
    change(s);
    return s;
}

// Most rows break a single rule. Slot 1 cannot begin when only 0 and 2 are taken, three winners
// are too many among three players, and kMaxMoves + 1 is the first number of moves over the limit.
// The first row is valid and shows that the basic setup is not itself the cause of a refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupChecks,
    ::testing::Values(
        SetupCase{"two_players", SetupFor(Mode::kClassic, {0, 2}), SetupError::kNone},
        SetupCase{"one_player", SetupFor(Mode::kClassic, {1}), SetupError::kTooFewPlayers},
        SetupCase{"first_slot_empty", With(SetupFor(Mode::kClassic, {0, 2}), [](GameSetup& s) { s.firstSlot = 1; }),
                  SetupError::kBadFirstSlot},
        SetupCase{"winners_too_many", With(SetupFor(Mode::kClassic, {0, 1, 2}), [](GameSetup& s) { s.winners = 3; }),
                  SetupError::kBadWinners},
        SetupCase{"winners_zero", With(SetupFor(Mode::kClassic, {0, 2}), [](GameSetup& s) { s.winners = 0; }),
                  SetupError::kBadWinners},
        SetupCase{"turbo_without_moves", SetupFor(Mode::kTurbo, {0, 2}, 0), SetupError::kBadMoves},
        SetupCase{"turbo_too_many_moves", SetupFor(Mode::kTurbo, {0, 2}, kMaxMoves + 1), SetupError::kBadMoves},
        SetupCase{"negative_miss_limit", With(SetupFor(Mode::kScore, {0, 2}), [](GameSetup& s) { s.missLimit = -1; }),
                  SetupError::kBadMissLimit}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Actions, PositionsThatCannotHappenAreRefused) {
    Events events;
    ScriptedFaces dealer{};
    Position yardInScore;
    // Place 0 is the yard. Score mode refuses a token there, while the classic games in these
    // tests start from it.
    yardInScore.tokens[0] = {0, 1, 1, 1};
    SetupError error = SetupError::kNone;
    EXPECT_FALSE(Game::Resume(SetupFor(Mode::kScore, {0, 2}), yardInScore, dealer, events, &error));
    EXPECT_EQ(error, SetupError::kBadPosition);
    Position pastHome;
    // Home is place 57, so 58 is the first place beyond the track.
    pastHome.tokens[2] = {58, 0, 0, 0};
    EXPECT_FALSE(Game::Resume(SetupFor(Mode::kClassic, {0, 2}), pastHome, dealer, events, &error));
    Position emptyTurn;
    // Slot 1 has no player and so cannot hold the turn.
    emptyTurn.turnSlot = 1;
    EXPECT_FALSE(Game::Resume(SetupFor(Mode::kClassic, {0, 2}), emptyTurn, dealer, events, &error));
}

TEST(Actions, MissedTurnsPassTheTurnAndTheFifthRemoves) {
    Events events;
    ScriptedFaces dice{};
    auto game = Game::Start(SetupFor(Mode::kClassic, {0, 1, 2}), dice, events);
    ASSERT_TRUE(game);
    // Each round starts and ends with slot 0 in turn. Slots 1 and 2 roll a 2 with all their tokens
    // in the yard, so they have no move and the turn passes on by itself.
    for (int miss = 1; miss <= 4; ++miss) {
        events.clear();
        ASSERT_EQ(game->MissTurn(0, events), Refusal::kNone);
        EXPECT_EQ(First<TurnMissed>(events)->misses, miss);
        EXPECT_EQ(First<TurnEnded>(events)->reason, TurnEndReason::kMissed);
        EXPECT_EQ(game->turnSlot(), 1);
        ASSERT_EQ(game->RollFace(1, 2, events), Refusal::kNone);  // no move: on to slot 2
        ASSERT_EQ(game->RollFace(2, 2, events), Refusal::kNone);
    }
    // A miss after rolling counts too.
    ASSERT_EQ(game->RollFace(0, 6, events), Refusal::kNone);
    events.clear();
    ASSERT_EQ(game->MissTurn(0, events), Refusal::kNone);
    EXPECT_EQ(game->misses(0), 5);
    EXPECT_TRUE(First<PlayerRemoved>(events));
    EXPECT_EQ(game->status(0), PlayerStatus::kRemoved);
    EXPECT_EQ(game->turnSlot(), 1);
    // Slots 1 and 2 are still playing, so the removal does not end the game.
    EXPECT_FALSE(game->IsOver());
    EXPECT_EQ(game->RollFace(0, 3, events), Refusal::kNotInTurn);
}

TEST(Actions, MissLimitZeroNeverRemoves) {
    GameSetup setup = SetupFor(Mode::kClassic, {0, 2});
    setup.missLimit = 0;
    Events events;
    ScriptedFaces dice{};
    auto game = Game::Start(setup, dice, events);
    ASSERT_TRUE(game);
    // The two players miss in turn, ten times each, which is twice the number that removes a
    // player in the test above.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(game->MissTurn(game->turnSlot(), events), Refusal::kNone);
    EXPECT_TRUE(All<PlayerRemoved>(events).empty());
    EXPECT_EQ(game->misses(0), 10);
}

TEST(Actions, RemovingThePlayerInTurnPassesTheTurn) {
    Events events;
    ScriptedFaces dice{};
    auto game = Game::Start(SetupFor(Mode::kClassic, {0, 1, 3}), dice, events);
    ASSERT_TRUE(game);
    // The six leaves slot 0 with a move to make. Removing the player now must also drop that
    // pending move, so that slot 1 starts with a roll.
    ASSERT_EQ(game->RollFace(0, 6, events), Refusal::kNone);
    events.clear();
    ASSERT_EQ(game->Remove(0, events), Refusal::kNone);
    EXPECT_EQ(First<TurnEnded>(events)->reason, TurnEndReason::kRemoved);
    EXPECT_EQ(game->turnSlot(), 1);
    EXPECT_EQ(game->phase(), Phase::kRoll);
    EXPECT_EQ(game->Remove(0, events), Refusal::kAlreadyRemoved);
    // Removing someone not in turn leaves the turn where it is; with one player left the game ends.
    events.clear();
    ASSERT_EQ(game->Remove(3, events), Refusal::kNone);
    ASSERT_TRUE(game->IsOver());
    const auto over = First<GameOver>(events);
    ASSERT_TRUE(over);
    // Indexed by slot, with 0 for the empty slot 2. Slot 1 is left over and wins, slot 3 was
    // removed last and comes second, and slot 0 was removed first and comes third.
    EXPECT_EQ(over->places, (std::array<int, kSlotCount>{3, 1, 0, 2}));  // the last removed ranks higher
}

TEST(Actions, TokenViewsFollowTheViewersSeat) {
    Position pos;
    // One token for each kind of place: the yard, the open track, the home column and home.
    pos.tokens[0] = {0, 5, 52, 57};
    pos.tokens[2] = {0, 0, 0, 0};
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 2}), pos);
    Events events;
    // Move counts depend on the rolled face, so the views are read while this six is waiting for a
    // move.
    ASSERT_EQ(game.RollFace(0, 6, events), Refusal::kNone);

    // The arguments are the owner's slot, the token and the viewer's slot. The six brings a yard
    // token to square 1 only, so the count is 1 and not 6.
    const TokenView yard = game.View(0, 0, 0);
    EXPECT_EQ(yard.tokenPlace, 0);
    EXPECT_FALSE(yard.isOpen);
    EXPECT_EQ(yard.boardIndex, board::kYardIndex);
    EXPECT_EQ(yard.moveCount, 1);

    // Token 1 at tokenPlace 5: square 5 for its own player, square 31 for the player opposite.
    EXPECT_EQ(game.View(0, 1, 0).boardIndex, 5);
    // The board turns by 13 squares per seat, so two seats add 26: 5 + 26 = 31.
    EXPECT_EQ(game.View(0, 1, 2).boardIndex, 31);
    EXPECT_EQ(game.View(0, 1, 0).moveCount, 6);
    EXPECT_TRUE(game.View(0, 1, 0).isOpen);
    EXPECT_FALSE(game.View(0, 1, 0).isSafe);

    // Home column and home square: numbered by the seat the viewer sees the owner in.
    EXPECT_EQ(game.View(0, 2, 0).boardIndex, 53);
    EXPECT_EQ(game.View(0, 2, 2).boardIndex, 65);
    EXPECT_TRUE(game.View(0, 2, 0).isSafe);
    const TokenView home = game.View(0, 3, 2);
    EXPECT_TRUE(home.home);
    EXPECT_EQ(home.boardIndex, 70);
    // A token that is home has no steps left, whatever the face.
    EXPECT_EQ(home.moveCount, 0);
    EXPECT_EQ(home.tokenCurrentIndex, 57);
    // The player not in turn has no move counts.
    EXPECT_EQ(game.View(2, 0, 0).moveCount, 0);
}

}  // namespace
}  // namespace ludo::rules
