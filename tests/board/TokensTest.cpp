/*
 * Checks how tokens stand on squares and how token states move them. A state names a token, its
 * step and its board place; the seat applies it by taking the token off its old square, putting it
 * on the new one and updating its lists of points behind and squares ahead. Each square keeps its
 * tokens in order of arrival and derives their scale and sideways offset from how many there are.
 * Steps count from 1 along a path of 57 squares, while wayPoints counts from 0, so step n is
 * wayPoints[n - 1].
 */
#include <gtest/gtest.h>

#include "common/ludo/BoardGeometry.h"
#include "game/board/UIManager.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/board/BoardFixture.h"

namespace {

using board_test::BoardTest;
namespace geo = ludo::board;

// The expected scale for a number of tokens on one square, with one offset for each of them.
struct StackCase {
    int count;
    float scale;
    std::vector<float> offsets;  // with r = 0.1
};

class StackLayoutTest : public testing::TestWithParam<StackCase> {};

TEST_P(StackLayoutTest, ShownTokensShareTheSquare) {
    const StackCase& c = GetParam();
    EXPECT_FLOAT_EQ(Waypoint::StackScale(c.count), c.scale);
    // The offsets run evenly from -r to r: for token i of n it is -r + 2r * i / (n - 1). Token 1
    // of 4 with r = 0.1 gets -0.1 + 0.0667 = -0.0333. A lone token has n - 1 = 0 and stands at the
    // centre instead.
    for (int i = 0; i < c.count; ++i) EXPECT_NEAR(Waypoint::StackOffset(i, c.count, 0.1f), c.offsets[i], 1e-4) << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, StackLayoutTest,
                         testing::Values(StackCase{1, 1.f, {0}}, StackCase{2, 0.65f, {-0.1f, 0.1f}},
                                         StackCase{3, 0.5f, {-0.1f, 0.f, 0.1f}},
                                         StackCase{4, 0.5f, {-0.1f, -0.0333f, 0.0333f, 0.1f}}));

class TokensTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        SeatPlayer(0, kLocal);
        SeatPlayer(1, "bob");
    }
};

TEST_F(TokensTest, AStateWithFiveStepsPutsTheTokenOnTheFifthSquare) {
    PlaceToken(0, 2, 5);
    Tokens* t = Token(0, 2);
    Waypoint* fifth = Seat(0)->wayPoints[4];
    EXPECT_EQ(t->currentIndex(), 5);
    EXPECT_EQ(t->currentWaypointNum(), fifth->place);
    EXPECT_TRUE(t->isOpen());
    EXPECT_EQ(t->reversePoints.size(), 6u);  // the yard, then five squares
    EXPECT_EQ(t->reversePoints.front(), t->startPoition);
    // Five of the 57 squares are behind the token, which leaves 52 ahead.
    EXPECT_EQ(t->wayPoints.size(), 52u);
    EXPECT_EQ(fifth->tokens, std::vector<Tokens*>{t});
    EXPECT_EQ(t->gameObject()->parent(), board.uiManager->Layer(fifth->sortingOrder));
    EXPECT_NEAR(t->gameObject()->position().x, fifth->gameObject()->position().x, 1e-3);
    EXPECT_NEAR(t->gameObject()->position().y, fifth->gameObject()->position().y, 1e-3);
}

TEST_F(TokensTest, ATokenAlreadyOnTheStatedSquareIsLeftAlone) {
    PlaceToken(0, 1, 5);
    const int place = Token(0, 1)->currentWaypointNum();
    // The step says 9 but the place is the one the token already stands on. The place decides, so
    // the token stays on step 5.
    Seat(0)->SetTokenData(States({{1, 9, place}}));
    EXPECT_EQ(Token(0, 1)->currentIndex(), 5);
    // Now the place differs as well, so the token moves and its old square is emptied.
    Seat(0)->SetTokenData(States({{1, 9, geo::PlaceOnPath(0, 9)}}));
    EXPECT_EQ(Token(0, 1)->currentIndex(), 9);
    EXPECT_TRUE(Seat(0)->wayPoints[4]->tokens.empty());
}

TEST_F(TokensTest, AStateInTheYardSendsTheTokenHome) {
    PlaceToken(0, 3, 12);
    Seat(0)->SetTokenData(States({{3, 0, geo::kYardIndex}}));
    Tokens* t = Token(0, 3);
    EXPECT_EQ(t->currentWaypointNum(), -1);
    EXPECT_FALSE(t->isOpen());
    EXPECT_EQ(t->gameObject()->parent(), Seat(0)->tokensParent);
    EXPECT_EQ(t->gameObject()->position(), t->startPoition);
    // Back in the yard the token has its whole path ahead of it again.
    EXPECT_EQ(t->wayPoints.size(), 57u);
    EXPECT_TRUE(Seat(0)->wayPoints[11]->tokens.empty());
    EXPECT_FALSE(Seat(0)->open);
}

TEST_F(TokensTest, StatesForOtherTokensOrOffThePathChangeNothing) {
    PlaceToken(0, 0, 3);
    // Seat 0 has no token 7, and step 58 lies beyond the 57 squares of the path. Both states are
    // ignored.
    Seat(0)->SetTokenData(States({{7, 4, 5}, {0, 58, 60}}));
    EXPECT_EQ(Token(0, 0)->currentIndex(), 3);
}

TEST_F(TokensTest, TwoTokensOnOneSquareShrinkAndStandApart) {
    PlaceToken(0, 0, 5);
    PlaceToken(0, 1, 5);
    Waypoint* square = Seat(0)->wayPoints[4];
    const float r = square->multiChipsPosOffsetRadius;
    const float centre = square->gameObject()->position().x;
    ASSERT_EQ(square->tokens.size(), 2u);
    EXPECT_FLOAT_EQ(Token(0, 0)->gameObject()->localScale().x, 0.65f);
    EXPECT_FLOAT_EQ(Token(0, 1)->gameObject()->localScale().x, 0.65f);
    EXPECT_NEAR(Token(0, 0)->gameObject()->position().x, centre - r, 1e-3);
    EXPECT_NEAR(Token(0, 1)->gameObject()->position().x, centre + r, 1e-3);

    // Leaving lays the square out again, so the token that remains returns to full size and to the
    // centre.
    PlaceToken(0, 0, 8);  // one leaves
    EXPECT_EQ(square->tokens, std::vector<Tokens*>{Token(0, 1)});
    EXPECT_FLOAT_EQ(Token(0, 1)->gameObject()->localScale().x, 1.f);
    EXPECT_NEAR(Token(0, 1)->gameObject()->position().x, centre, 1e-3);
}

TEST_F(TokensTest, TokensOfTwoSeatsMeetOnASharedSquare) {
    PlaceToken(0, 0, 14);  // seat 0's fourteenth square is seat 1's start square
    PlaceToken(1, 3, 1);
    Waypoint* square = Square(geo::StartPlace(1));
    // The list keeps the order of arrival and mixes seats freely. Scale depends only on the number
    // of tokens, so these two shrink to 0.65 as two of one seat would.
    EXPECT_EQ(square->tokens, (std::vector<Tokens*>{Token(0, 0), Token(1, 3)}));
    EXPECT_EQ(Token(0, 0)->currentWaypointNum(), Token(1, 3)->currentWaypointNum());
    EXPECT_FLOAT_EQ(Token(1, 3)->gameObject()->localScale().x, 0.65f);
}

TEST_F(TokensTest, FourTokensSpreadOverTheWholeWidth) {
    for (int v = 0; v < 4; ++v) PlaceToken(0, v, 20);
    Waypoint* square = Seat(0)->wayPoints[19];
    const float r = square->multiChipsPosOffsetRadius;
    const float centre = square->gameObject()->position().x;
    // Four tokens stand 2r / 3 apart, which puts the inner two at a third of the radius.
    const std::array<float, 4> expected = {-r, -r / 3, r / 3, r};
    for (int v = 0; v < 4; ++v) {
        EXPECT_NEAR(Token(0, v)->gameObject()->position().x - centre, expected[v], 1e-3) << v;
        EXPECT_FLOAT_EQ(Token(0, v)->gameObject()->localScale().x, 0.5f);
    }
}

// Adding a token twice keeps one entry, and removing one that is not there does nothing, so
// callers need not check first.
TEST_F(TokensTest, ASquareHoldsEachTokenOnce) {
    Waypoint* square = Square(30);
    square->AddToken(Token(0, 2));
    square->AddToken(Token(0, 2));
    EXPECT_EQ(square->tokens.size(), 1u);
    square->RemoveToken(Token(0, 3));  // not here: nothing
    EXPECT_EQ(square->tokens.size(), 1u);
    square->RemoveToken(Token(0, 2));
    EXPECT_TRUE(square->tokens.empty());
}

TEST_F(TokensTest, ClassicCaptureGoesBackToTheYardPointGamesToTheStartSquare) {
    PlaceToken(0, 0, 10);
    // The token is taken off its square before it is reset, in both halves of this test.
    Token(0, 0)->RemoveTokeFromWaypoints();
    Token(0, 0)->ResetToken();
    EXPECT_EQ(Token(0, 0)->gameObject()->parent(), Seat(0)->tokensParent);
    EXPECT_FALSE(Token(0, 0)->isOpen());
    // Only the yard is left in the list of points behind, as for a token that has not yet moved.
    EXPECT_EQ(Token(0, 0)->reversePoints, std::vector<engine::Vec3>{Token(0, 0)->startPoition});

    LoadInfo::isTurboMode = true;
    PlaceToken(0, 1, 10);
    Token(0, 1)->RemoveTokeFromWaypoints();
    Token(0, 1)->ResetToken();
    Waypoint* start = Seat(0)->wayPoints[0];
    EXPECT_TRUE(Token(0, 1)->isOpen());
    EXPECT_EQ(start->tokens, std::vector<Tokens*>{Token(0, 1)});
    EXPECT_TRUE(Token(0, 1)->reversePoints.empty());
    // Right after the reset the start square still counts as ahead. It is dropped a moment later,
    // which is why the clock runs before the next check.
    EXPECT_EQ(Token(0, 1)->wayPoints.size(), 57u);
    Run(0.12);
    EXPECT_EQ(Token(0, 1)->wayPoints.size(), 56u);
    EXPECT_EQ(Token(0, 1)->wayPoints.front(), Seat(0)->wayPoints[1]);
    EXPECT_TRUE(Seat(0)->open);
}

TEST_F(TokensTest, ResetPositionHandsBackTheWayHome) {
    PlaceToken(0, 2, 3);
    const std::vector<engine::Vec3> back = Token(0, 2)->ResetPosition();
    // Three squares plus the yard make four points. The yard is at the front, so the way home runs
    // through the list from back to front.
    EXPECT_EQ(back.size(), 4u);
    EXPECT_EQ(back.front(), Token(0, 2)->startPoition);
    EXPECT_FALSE(Token(0, 2)->isOpen());
    EXPECT_FALSE(Token(0, 2)->isSafe);
}

// The square's list and the token object are separate, so leaving has to empty the one and switch
// off the other.
TEST_F(TokensTest, ALeavingPlayerTakesTheirTokensOffTheBoard) {
    PlaceToken(1, 0, 4);
    Seat(1)->OnDisableToken();
    EXPECT_TRUE(Seat(1)->wayPoints[3]->tokens.empty());
    EXPECT_FALSE(Token(1, 0)->gameObject()->activeSelf());
}

TEST_F(TokensTest, TheDebugOverlayFollowsTheToken) {
    PlaceToken(0, 1, 6);
    // The overlay shows both ways of counting: the step on the seat's own path and the place on
    // the shared board. Its texts are kept up to date even while the overlay is hidden.
    EXPECT_EQ(Token(0, 1)->loadhelp.currentIndexText->text, "6");
    EXPECT_EQ(Token(0, 1)->loadhelp.currentWayPointText->text, std::to_string(geo::PlaceOnPath(0, 6)));
    EXPECT_EQ(Token(0, 1)->loadhelp.isOpenIamge->color, engine::Color(0, 1, 0, 1));
    EXPECT_FALSE(Token(0, 1)->loadhelp.obj->activeSelf());
}

}  // namespace
