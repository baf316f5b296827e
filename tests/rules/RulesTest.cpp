// The rules of a single roll and move, table by table.

#include <gtest/gtest.h>

#include "tests/rules/RulesTestUtil.h"

namespace ludo::rules {
namespace {

using testing::All;
using testing::Arrange;
using testing::First;
using testing::ScriptedFaces;
using testing::SetupFor;
using testing::Tokens;

using TokenPlaces = std::array<int, kTokenCount>;

// ---- Playable tokens ----

struct PlayableCase {
    const char* name;
    Mode mode;
    // Slot 0's tokens; 0 is the yard and 57 is home.
    TokenPlaces tokens;
    int face;
    // The tokens that may move. An empty set also means that the test expects the turn to pass.
    TokenSet playable;
};

// Lets GoogleTest show the case's name in a failure instead of the bytes of the struct.
void PrintTo(const PlayableCase& c, std::ostream* os) { *os << c.name; }

class PlayableTokens : public ::testing::TestWithParam<PlayableCase> {};

// The playable set is checked twice, in the Rolled event and in the game's own state, since both
// must agree on what the player may choose.
TEST_P(PlayableTokens, FollowTheRoll) {
    const PlayableCase& c = GetParam();
    Position pos;
    pos.tokens[0] = c.tokens;
    // Slot 1 stays empty, so a turn that passes has to skip it and reach slot 2.
    Game game = Arrange(SetupFor(c.mode, {0, 2}), pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, c.face, events), Refusal::kNone);
    const auto rolled = First<Rolled>(events);
    ASSERT_TRUE(rolled);
    EXPECT_EQ(rolled->face, c.face);
    EXPECT_EQ(rolled->playable, c.playable);
    if (c.playable.Empty()) {
        // No move: the turn passes at once.
        EXPECT_EQ(game.turnSlot(), 2);
        // A roll without a legal move ends the turn inside RollFace; no Move call follows.
        EXPECT_EQ(First<TurnEnded>(events)->reason, TurnEndReason::kNoMove);
    } else {
        EXPECT_EQ(game.phase(), Phase::kMove);
        EXPECT_EQ(game.playable(), c.playable);
    }
}

// Home needs an exact roll: from 55 a 2 gives 57 and is playable, while a 3 gives 58 and is not.
// With 52, 56, 57, 0 and a 5, only token 0 fits: 52 + 5 = 57, 56 + 5 overshoots, 57 is already
// home and the yard needs a 6. In the last row the 6 opens token 0, moves 30 to 36 and 1 to 7, but
// would take 54 to 60, so token 2 is left out.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayableTokens,
    ::testing::Values(
        PlayableCase{"yard_needs_six", Mode::kClassic, {0, 0, 0, 0}, 5, {}},
        PlayableCase{"six_opens_every_yard_token", Mode::kClassic, {0, 0, 0, 0}, 6, Tokens({0, 1, 2, 3})},
        PlayableCase{"open_token_moves_on_any_face", Mode::kClassic, {0, 10, 0, 0}, 3, Tokens({1})},
        PlayableCase{"exact_roll_reaches_home", Mode::kClassic, {55, 0, 0, 0}, 2, Tokens({0})},
        PlayableCase{"overshooting_home_is_not_playable", Mode::kClassic, {55, 0, 0, 0}, 3, {}},
        PlayableCase{"home_token_never_moves", Mode::kClassic, {57, 20, 0, 0}, 1, Tokens({1})},
        PlayableCase{"home_column_token_moves_exactly", Mode::kClassic, {52, 56, 57, 0}, 5, Tokens({0})},
        PlayableCase{"start_open_modes_move_from_start", Mode::kScore, {1, 1, 1, 1}, 4, Tokens({0, 1, 2, 3})},
        PlayableCase{"quick_six_moves_open_and_yard", Mode::kQuick, {0, 30, 54, 1}, 6, Tokens({0, 1, 3})}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Landing: captures, blocks and safe squares ----

struct LandingCase {
    const char* name;
    // Decides where a captured token goes: back to the yard in classic and quick, to its start
    // square in score and turbo.
    Mode mode;
    TokenPlaces mover;                  // slot 0's tokens; token 0 moves
    std::array<TokenPlaces, 3> others;  // slots 1, 2, 3
    int face;
    bool captures;
    // Rows without a capture put -1 here. The test reads it only when captures is true, because it
    // also serves as an index.
    int victimSlot;  // when captured
    int victimTo;    // tokenPlace the victim goes to
};

void PrintTo(const LandingCase& c, std::ostream* os) { *os << c.name; }

class Landing : public ::testing::TestWithParam<LandingCase> {};

// Slot 0 rolls once and moves token 0 in every row, so a row must give a face with which token 0
// can move. The number of captures is checked as well as the victim, so a landing that took two
// tokens would fail.
TEST_P(Landing, CapturesExactlyOneOpenOpponentOffTheSafeSquares) {
    const LandingCase& c = GetParam();
    Position pos;
    pos.tokens[0] = c.mover;
    // The table leaves slot 0 out of others, hence the shift by one: others[0] belongs to slot 1.
    for (int s = 1; s < kSlotCount; ++s) pos.tokens[s] = c.others[s - 1];
    // The 10 is the number of moves per player. It matters in the turbo row, where slot 0 needs
    // moves left after this roll to keep the turn for its extra roll.
    Game game = Arrange(SetupFor(c.mode, {0, 1, 2, 3}, 10), pos);
    Events events;
    ASSERT_EQ(game.RollFace(0, c.face, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 0, events), Refusal::kNone);
    const auto captured = All<TokenCaptured>(events);
    ASSERT_EQ(captured.size(), c.captures ? 1u : 0u);
    if (c.captures) {
        EXPECT_EQ(captured[0].slot, c.victimSlot);
        EXPECT_EQ(captured[0].bySlot, 0);
        EXPECT_EQ(captured[0].to, c.victimTo);
        // The event could name the right place while the board kept the old one, so the token
        // itself is looked up too.
        EXPECT_EQ(game.tokenPlace(c.victimSlot, captured[0].token), c.victimTo);
    }
    // A capture (or a 6) gives another roll; otherwise the turn passes to slot 1.
    const bool again = c.captures || c.face == 6;
    // All four seats are taken, so the next player is slot 1 in every row.
    EXPECT_EQ(game.turnSlot(), again ? 0 : 1);
    EXPECT_EQ(game.extraRoll(), again);
}

// Slot 1's tokenPlace p stands on square 1 + (13 + p - 1) mod 52; slot 0's token at tokenPlace q on
// square q. So slot 0 reaching 20 meets slot 1 at 7, slot 2 at 46 and slot 3 at 33.
constexpr TokenPlaces kYard = {0, 0, 0, 0};
// Most rows land on square 20 with 17 + 3. The number of opposing tokens there decides: one is
// captured, two or more block, whether they belong to one player or to several, and the mover's
// own token is not counted. The safe rows use other squares: 5 + 4 = 9 meets slot 1's place 48,
// since 1 + (13 + 47) mod 52 = 9, and 10 + 4 = 14 is slot 1's start. The opening row puts slot 3's
// place 14 on square 1, since 1 + (39 + 13) mod 52 = 1.
INSTANTIATE_TEST_SUITE_P(
    Table, Landing,
    ::testing::Values(
        LandingCase{"single_opponent_is_captured_to_yard",
                    Mode::kClassic,
                    {17, 0, 0, 0},
                    {{{7, 0, 0, 0}, kYard, kYard}},
                    3,
                    true,
                    1,
                    0},
        LandingCase{"capture_in_quick_goes_to_yard",
                    Mode::kQuick,
                    {17, 1, 1, 1},
                    {{{7, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
                    3,
                    true,
                    1,
                    0},
        LandingCase{"capture_in_score_goes_to_start",
                    Mode::kScore,
                    {17, 1, 1, 1},
                    {{{1, 1, 1, 1}, {46, 1, 1, 1}, {1, 1, 1, 1}}},
                    3,
                    true,
                    2,
                    1},
        LandingCase{"capture_in_turbo_goes_to_start",
                    Mode::kTurbo,
                    {17, 1, 1, 1},
                    {{{1, 1, 1, 1}, {1, 1, 1, 1}, {33, 1, 1, 1}}},
                    3,
                    true,
                    3,
                    1},
        LandingCase{"two_tokens_of_one_opponent_block",
                    Mode::kClassic,
                    {17, 0, 0, 0},
                    {{{7, 7, 0, 0}, kYard, kYard}},
                    3,
                    false,
                    -1,
                    0},
        LandingCase{"two_tokens_of_two_opponents_block",
                    Mode::kClassic,
                    {17, 0, 0, 0},
                    {{{7, 0, 0, 0}, {46, 0, 0, 0}, kYard}},
                    3,
                    false,
                    -1,
                    0},
        LandingCase{"three_opponent_tokens_block",
                    Mode::kClassic,
                    {17, 0, 0, 0},
                    {{{7, 7, 0, 0}, kYard, {33, 0, 0, 0}}},
                    3,
                    false,
                    -1,
                    0},
        LandingCase{"own_token_there_does_not_protect",
                    Mode::kClassic,
                    {17, 20, 0, 0},
                    {{{7, 0, 0, 0}, kYard, kYard}},
                    3,
                    true,
                    1,
                    0},
        LandingCase{
            "star_square_is_safe", Mode::kClassic, {5, 0, 0, 0}, {{{48, 0, 0, 0}, kYard, kYard}}, 4, false, -1, 0},
        LandingCase{"opponent_start_square_is_safe",
                    Mode::kClassic,
                    {10, 0, 0, 0},
                    {{{1, 0, 0, 0}, kYard, kYard}},
                    4,
                    false,
                    -1,
                    0},
        LandingCase{"opening_onto_own_start_never_captures",
                    Mode::kClassic,
                    {0, 0, 0, 0},
                    {{kYard, kYard, {14, 0, 0, 0}}},
                    6,
                    false,
                    -1,
                    0},
        LandingCase{"capture_with_a_six", Mode::kClassic, {14, 0, 0, 0}, {{{7, 0, 0, 0}, kYard, kYard}}, 6, true, 1, 0},
        LandingCase{"passing_over_an_opponent_captures_nothing",
                    Mode::kClassic,
                    {15, 0, 0, 0},
                    {{{7, 0, 0, 0}, kYard, kYard}},
                    6,
                    false,
                    -1,
                    0},
        LandingCase{"opponent_in_its_home_column_is_out_of_reach",
                    Mode::kClassic,
                    {50, 0, 0, 0},
                    {{kYard, kYard, {52, 0, 0, 0}}},
                    1,
                    false,
                    -1,
                    0}),
    [](const auto& info) { return std::string(info.param.name); });

// Slots 1 and 2 both have a token on square 20, which blocks in the landing table. Once slot 2 is
// removed, only slot 1's token counts and it is captured.
TEST(Rules, RemovedPlayersTokensNeitherFallNorBlock) {
    Position pos;
    pos.tokens[0] = {17, 0, 0, 0};
    pos.tokens[1] = {7, 0, 0, 0};
    pos.tokens[2] = {46, 0, 0, 0};
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 1, 2}), pos);
    Events events;
    // Removed out of turn, so the turn stays with slot 0 and the roll below is accepted.
    ASSERT_EQ(game.Remove(2, events), Refusal::kNone);
    ASSERT_EQ(game.RollFace(0, 3, events), Refusal::kNone);
    ASSERT_EQ(game.Move(0, 0, events), Refusal::kNone);
    const auto captured = All<TokenCaptured>(events);
    ASSERT_EQ(captured.size(), 1u);  // slot 2's token no longer makes a block with slot 1's
    EXPECT_EQ(captured[0].slot, 1);
}

// ---- Opening, bonus rolls, the third 6 ----

TEST(Rules, SixOpensATokenOntoItsStartSquareAndRollsAgain) {
    // Starting a classic game draws no dice, so the scripted 6 is still there for the first Roll.
    Events events;
    ScriptedFaces dice{6};
    auto game = Game::Start(SetupFor(Mode::kClassic, {0, 2}), dice, events);
    ASSERT_TRUE(game);
    ASSERT_EQ(game->Roll(0, dice, events), Refusal::kNone);
    EXPECT_EQ(game->StepsFor(2), 1);  // the client walks one square from the yard
    // All four tokens could open here. Choosing token 2 shows that the chosen one moves and not
    // simply the first.
    ASSERT_EQ(game->Move(0, 2, events), Refusal::kNone);
    EXPECT_EQ(game->tokenPlace(0, 2), 1);
    EXPECT_EQ(game->BoardIndex(0, 2), board::StartPlace(0));
    EXPECT_EQ(game->turnSlot(), 0);
    EXPECT_TRUE(game->extraRoll());
}

// One run of rolls by slot 0 and how it should end. The faces stop at the roll that passes the
// turn, so rollsByFirstPlayer equals their number.
struct SequenceCase {
    const char* name;
    int start;               // slot 0's token 0 starts here; its other tokens are in the yard
    std::vector<int> faces;  // slot 0 rolls these, moving token 0 whenever it can
    int rollsByFirstPlayer;  // how many of them slot 0 gets before the turn passes
    TurnEndReason reason;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class RollSequences : public ::testing::TestWithParam<SequenceCase> {};

// Plays the faces one by one for as long as slot 0 keeps the turn, then checks how many it got and
// why the turn ended.
TEST_P(RollSequences, EndTheTurnAsTheRulesSay) {
    const SequenceCase& c = GetParam();
    Position pos;
    pos.tokens[0] = {c.start, 0, 0, 0};
    // On the mover's path square 25 is place 25, since 1 + (26 + 50) mod 52 = 25. A token that
    // goes 10, 16, 22 and then rolls a 3 lands there and captures.
    pos.tokens[2] = {51, 0, 0, 0};  // slot 2's last ring square is square 25
    Game game = Arrange(SetupFor(Mode::kClassic, {0, 2}), pos);
    Events events;
    int rolls = 0;
    for (int face : c.faces) {
        // Stops the test if the turn passed too early, before a face is rolled for the wrong
        // player.
        ASSERT_EQ(game.turnSlot(), 0);
        // Keeps only the events of the latest roll and its move, so the single TurnEnded expected
        // after the loop is the one that closed the run.
        events.clear();
        ASSERT_EQ(game.RollFace(0, face, events), Refusal::kNone);
        ++rolls;
        // A third 6, or a roll that fits no token, ends the turn without reaching the move phase,
        // and there is nothing to move then.
        if (game.phase() == Phase::kMove) {
            ASSERT_EQ(game.Move(0, 0, events), Refusal::kNone);
        }
        if (game.turnSlot() != 0) break;
    }
    // Together with the next check this catches both errors: a turn that passes too soon gives too
    // few rolls, and one that never passes leaves slot 0 on turn.
    EXPECT_EQ(rolls, c.rollsByFirstPlayer);
    EXPECT_EQ(game.turnSlot(), 2);
    // The new player starts with a normal roll; slot 0's bonus must not carry over.
    EXPECT_FALSE(game.extraRoll());
    const auto ended = All<TurnEnded>(events);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].reason, c.reason);
}

// In two_sixes_roll_again the token goes 10, 16, 22, 23 and the turn passes after the 1. In
// third_six_ends_the_turn it stops at 22, because the third 6 is not played. After the capture on
// 25 the count of sixes is back at zero: 6 and 6 lead to 31 and 37, then a 2 ends the turn
// normally on 39, while another 6 ends it as a third six.
INSTANTIATE_TEST_SUITE_P(
    Table, RollSequences,
    ::testing::Values(SequenceCase{"plain_roll_passes", 10, {3}, 1, TurnEndReason::kMoved},
                      SequenceCase{"six_rolls_again", 10, {6, 2}, 2, TurnEndReason::kMoved},
                      SequenceCase{"two_sixes_roll_again", 10, {6, 6, 1}, 3, TurnEndReason::kMoved},
                      SequenceCase{"third_six_ends_the_turn", 10, {6, 6, 6}, 3, TurnEndReason::kThirdSix},
                      // 16, 22, then a 3 captures on square 25: another roll, and the run of sixes
                      // starts again, so two more sixes do not end the turn.
                      SequenceCase{
                          "capture_rolls_again_and_breaks_the_run", 10, {6, 6, 3, 6, 6, 2}, 6, TurnEndReason::kMoved},
                      SequenceCase{"three_sixes_after_a_capture", 10, {6, 6, 3, 6, 6, 6}, 6, TurnEndReason::kThirdSix},
                      // Home with an exact 3 rolls again; a 2 then moves nothing (the rest are in the yard).
                      SequenceCase{"home_rolls_again", 54, {3, 2}, 2, TurnEndReason::kNoMove}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ludo::rules
