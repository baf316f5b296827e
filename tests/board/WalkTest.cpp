/*
 * Drives token moves on a board with seats 0 and 2 and checks the two halves of a move apart: the
 * numbers MoveToken changes before it returns, and the sounds, flashes, square lists and positions
 * that follow while Run lets time pass. The tests place tokens, start a move, run part or all of
 * the walk and compare. A hook stores the check made at the end of a walk, so the tests can tell
 * which walks finished, in what order and on which place.
 */
#include <gtest/gtest.h>

#include "common/ludo/BoardGeometry.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "tests/board/BoardFixture.h"

namespace {

using board_test::BoardTest;
namespace geo = ludo::board;

class WalkTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        SeatPlayer(0, kLocal);
        SeatPlayer(2, "bob");
        // Stores the call as data and does nothing else, so no capture follows in these tests. The
        // lambda holds this fixture and may run only while the fixture lives.
        BoardHooks::onOtherAtSamePoint = [this](Player* p, int place, bool home) {
            checks.push_back({p, place, home});
        };
    }

    struct Check {
        Player* player;
        int place;
        bool home;
    };
    std::vector<Check> checks;
};

// A step takes 0.2 s and its sound comes at its start: 0, 0.2 and 0.4 s. So 0.3 s gives two
// sounds, and 0.62 s gives all three with the token listed on its last square.
TEST_F(WalkTest, ThreeSquaresTakeSixTenthsOfASecondWithAStepSoundEach) {
    PlaceToken(0, 1, 2);
    Tokens* t = Token(0, 1);
    // wayPoints counts from 0 and currentIndex from 1: index 2 plus 3 steps is 5, which is
    // wayPoints[4]. The square left behind, index 2, is wayPoints[1].
    Waypoint* target = Seat(0)->wayPoints[4];
    Seat(0)->MoveToken(t, 3);
    // The move stands at once; the token is on its new square when the walk ends.
    EXPECT_EQ(t->currentIndex(), 5);
    EXPECT_EQ(t->currentWaypointNum(), target->place);
    EXPECT_EQ(t->reversePoints.size(), 6u);
    EXPECT_TRUE(Seat(0)->wayPoints[1]->tokens.empty());
    Run(0.3);
    EXPECT_EQ(audio.Count("sfx/move"), 2);
    EXPECT_TRUE(target->tokens.empty());
    EXPECT_TRUE(checks.empty());
    Run(0.32);
    EXPECT_EQ(audio.Count("sfx/move"), 3);
    EXPECT_EQ(target->tokens, std::vector<Tokens*>{t});
    Run(0.08);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].player, Seat(0));
    EXPECT_EQ(checks[0].place, target->place);
    EXPECT_FALSE(checks[0].home);
    EXPECT_NEAR(t->gameObject()->position().x, target->gameObject()->position().x, 1e-3);
    EXPECT_NEAR(t->gameObject()->position().y, target->gameObject()->position().y, 1e-3);
    EXPECT_FLOAT_EQ(t->gameObject()->localScale().x, 1.f);
}

// From index 1, two steps pass wayPoints[1] and [2] in 0.4 s. Both must still be lit at 0.5 s,
// while the next square stays dark.
TEST_F(WalkTest, EverySquarePassedFlashesInTheSeatColour) {
    PlaceToken(2, 0, 1);
    Seat(2)->MoveToken(Token(2, 0), 2);
    Run(0.5);
    for (int i : {1, 2}) {
        Waypoint* w = Seat(2)->wayPoints[i];
        EXPECT_TRUE(w->animObject->activeSelf()) << i;
        EXPECT_EQ(w->animObjImage->sprite, "square_flash_green");
        EXPECT_FALSE(w->animObjImage->raycastTarget);
    }
    EXPECT_FALSE(Seat(2)->wayPoints[3]->animObject->activeSelf());
}

TEST_F(WalkTest, LandingOnAStarPlaysTheSafeSound) {
    PlaceToken(0, 0, 6);
    Seat(0)->MoveToken(Token(0, 0), 3);  // tokenPlace 9: the star eight squares after the start
    Run(0.7);
    EXPECT_TRUE(Token(0, 0)->isSafe);
    EXPECT_EQ(audio.Count("sfx/safe"), 1);
}

// Index 53 sets isSafe just as a star does, so the sound cannot be chosen from isSafe alone;
// isHomePath tells the two apart.
TEST_F(WalkTest, TheHomeColumnIsSafeWithoutTheSafeSound) {
    PlaceToken(0, 0, 50);
    Seat(0)->MoveToken(Token(0, 0), 3);
    Run(0.7);
    EXPECT_TRUE(Token(0, 0)->isSafe);
    EXPECT_TRUE(Token(0, 0)->isHomePath);
    EXPECT_EQ(audio.Count("sfx/safe"), 0);
}

// 54 + 3 = 57 is the last index. The count and the home flag change inside MoveToken, while sound
// and particles wait for the walk to end. The end check still runs, with home set.
TEST_F(WalkTest, ReachingHomeCountsAndCelebrates) {
    PlaceToken(0, 3, 54);
    Seat(0)->MoveToken(Token(0, 3), 3);
    EXPECT_EQ(Seat(0)->totalHomeCount, 1);
    EXPECT_TRUE(Token(0, 3)->home);
    Run(0.7);
    EXPECT_EQ(audio.Count("sfx/home"), 1);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].home);
    EXPECT_TRUE(Seat(0)->winParticle->gameObject()->activeSelf());
    EXPECT_TRUE(Seat(0)->winParticle->isPlaying());
}

// 55 + 3 = 58 is past 57. The whole move is dropped, not shortened to the two steps that would
// fit.
TEST_F(WalkTest, AMoveLongerThanThePathIsRefused) {
    PlaceToken(0, 2, 55);
    Seat(0)->MoveToken(Token(0, 2), 3);
    EXPECT_EQ(Token(0, 2)->currentIndex(), 55);
    Run(0.7);
    EXPECT_EQ(audio.Count("sfx/move"), 0);
    EXPECT_TRUE(checks.empty());
}

TEST_F(WalkTest, WhilePausedTheMoveStandsButIsNotShown) {
    PlaceToken(0, 1, 2);
    const engine::Vec3 before = Token(0, 1)->gameObject()->position();
    GameRoomState::isPause = true;
    Seat(0)->MoveToken(Token(0, 1), 2);
    Run(0.7);
    EXPECT_EQ(Token(0, 1)->currentIndex(), 4);
    EXPECT_EQ(Token(0, 1)->gameObject()->position(), before);
    EXPECT_TRUE(Seat(0)->wayPoints[3]->tokens.empty());
    EXPECT_EQ(audio.Count("sfx/move"), 0);
    EXPECT_TRUE(checks.empty());
    // The state after the pause puts the token where the server has it.
    GameRoomState::isPause = false;
    // The state names token 1, index 4 and the place of that index on seat 0's path.
    Seat(0)->SetTokenData(States({{1, 4, geo::PlaceOnPath(0, 4)}}));
    EXPECT_EQ(Token(0, 1)->currentWaypointNum(), geo::PlaceOnPath(0, 4));
}

// The first walk needs 0.8 s and is cut at 0.1 s. No time runs between the second MoveToken and
// the expectations, so the finishing happens inside that call.
TEST_F(WalkTest, ANewMoveEndsTheRunningWalkAtOnceWithItsCaptureCheck) {
    PlaceToken(0, 0, 1);
    PlaceToken(0, 1, 1);
    Seat(0)->MoveToken(Token(0, 0), 4);
    Run(0.1);
    Seat(0)->MoveToken(Token(0, 1), 1);
    // The cut walk's token stands on its last square and its check has run, with its own place.
    Waypoint* first = Seat(0)->wayPoints[4];
    EXPECT_EQ(first->tokens, std::vector<Tokens*>{Token(0, 0)});
    EXPECT_NEAR(Token(0, 0)->gameObject()->position().x, first->gameObject()->position().x, 1e-3);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].place, geo::PlaceOnPath(0, 5));
    // Long enough for the rest of the first walk too, so a count of two shows that its check is
    // not made again.
    Run(0.8);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[1].place, geo::PlaceOnPath(0, 2));
    EXPECT_EQ(Seat(0)->playableToken, Token(0, 1));
}

// StopRoutines drops the walk together with its pending finish, so the only check is the second
// token's, at index 1 + 1 = 2.
TEST_F(WalkTest, AWalkStoppedWithTheSeatIsNotFinishedByTheNextMove) {
    PlaceToken(0, 0, 1);
    PlaceToken(0, 1, 1);
    Seat(0)->MoveToken(Token(0, 0), 4);
    Run(0.1);
    Seat(0)->StopRoutines();
    Seat(0)->MoveToken(Token(0, 1), 1);
    Run(0.8);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].place, geo::PlaceOnPath(0, 2));
}

}  // namespace
