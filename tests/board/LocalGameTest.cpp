// The game on one device: seating, turns and the rules the board applies itself.

#include <gtest/gtest.h>

#include "game/board/AutoMove.h"
#include "game/board/GameController.h"
#include "platform/engine/ui/Button.h"
#include "tests/board/BoardFixture.h"
#include "util/Rand.h"

namespace {

using board_test::BoardTest;
namespace geo = ludo::board;

class LocalGameTest : public BoardTest {
  protected:
    // The names, the seed and the local flag are set before the base SetUp runs, so they are in
    // place when the board is set up. The fixed seed makes random choices repeat from run to run.
    void SetUp() override {
        UserStats::locaPlayerNames = {"p1", "p2", "p3", "p4"};
        Rand::Seed(7);
        localGame = true;
        BoardTest::SetUp();
    }
    // These settings are static and outlive the fixture, so they are put back here. Otherwise a
    // later test in the same process would start with four players or another colour.
    void TearDown() override {
        BoardTest::TearDown();
        UserStats::totalPlayer = TotalPlayer::TWO;
        UserStats::tokenColor = TokenColor::RED;
        UserStats::locaPlayerNames.clear();
    }
    GameController* controller() { return board.controller; }
    // The index is a place in the turn order, not a seat number: with two players and green
    // chosen, index 0 is seat 2.
    Player* Current(std::size_t i) { return controller()->currentPlayers[i]->GetComponent<Player>(); }
    // Gives the first player marked as in turn, or null when there is none, so callers check the
    // result before relying on it.
    Player* InTurn() {
        for (std::size_t i = 0; i < controller()->currentPlayers.size(); ++i)
            if (Current(i)->isMyturn) return Current(i);
        return nullptr;
    }
};

class TwoLocalPlayersTest : public LocalGameTest {
  protected:
    // The player count and colour must be chosen before the parent SetUp, which sets up the board.
    void SetUp() override {
        UserStats::totalPlayer = TotalPlayer::TWO;
        UserStats::tokenColor = TokenColor::GREEN;  // seat 2 on this board
        LocalGameTest::SetUp();
    }
};

// Green sits at seat 2, so the first local name goes there and the second goes across the board to
// seat 0. The tokens of a seat without a player are switched off.
TEST_F(TwoLocalPlayersTest, TheChosenColourPlaysTheSeatOppositeIt) {
    ASSERT_EQ(controller()->currentPlayers.size(), 2u);
    EXPECT_EQ(controller()->currentPlayers[0], Seat(2)->gameObject());
    EXPECT_EQ(controller()->currentPlayers[1], Seat(0)->gameObject());
    EXPECT_EQ(Seat(2)->username(), "p1");
    EXPECT_EQ(Seat(0)->username(), "p2");
    EXPECT_TRUE(Token(0, 0)->gameObject()->activeSelf());
    EXPECT_FALSE(Token(1, 0)->gameObject()->activeSelf());
    ASSERT_NE(InTurn(), nullptr);
}

class FourLocalPlayersTest : public LocalGameTest {
  protected:
    void SetUp() override {
        UserStats::totalPlayer = TotalPlayer::FOUR;
        LocalGameTest::SetUp();
    }
};

// The turn ends in two stages. At 24.8 s the player still has it; at 25.1 s the indicator is off
// but the turn index has not moved; by 25.45 s the next player is in turn. The remainder by 4
// wraps the order, so player 3 is followed by player 0.
TEST_F(FourLocalPlayersTest, AnUnansweredTurnPassesOnAfterTwentyFiveSeconds) {
    const int first = controller()->turnPlayerIndex;
    Player* player = Current(static_cast<std::size_t>(first));
    EXPECT_TRUE(player->profile->turnindicator[0]->activeSelf());
    Run(24.8);
    EXPECT_TRUE(player->isMyturn);
    EXPECT_TRUE(player->profile->turnindicator[0]->activeSelf());
    Run(0.3);
    EXPECT_FALSE(player->profile->turnindicator[0]->activeSelf());
    EXPECT_EQ(controller()->turnPlayerIndex, first);
    Run(0.35);
    EXPECT_EQ(controller()->turnPlayerIndex, (first + 1) % 4);
    EXPECT_TRUE(Current(static_cast<std::size_t>((first + 1) % 4))->isMyturn);
    EXPECT_FALSE(player->isMyturn);
}

TEST_F(FourLocalPlayersTest, FinishedPlayersAreSkipped) {
    const int first = controller()->turnPlayerIndex;
    // The next player in order is marked as finished, so the shift has to land two places on: from
    // 3 it passes over 0 and reaches 1.
    Current(static_cast<std::size_t>((first + 1) % 4))->SetIsWinner(true);
    GameController::ShifTurn();
    Run(0.5);
    EXPECT_EQ(controller()->turnPlayerIndex, (first + 2) % 4);
}

// All four tokens are still in the yard and a 3 cannot open one. The flag is checked without
// running the clock, so it has to be set within the CheckToken call itself.
TEST_F(FourLocalPlayersTest, NoTokenOutAndNoSixLosesTheTurnAtOnce) {
    Player* player = InTurn();
    ASSERT_NE(player, nullptr);
    player->profile->CheckToken(3);
    EXPECT_TRUE(controller()->breakTurn);
}

// A six can open any of the four tokens, so the turn stays with the player and the board waits for
// a tap.
TEST_F(FourLocalPlayersTest, ASixOffersEveryYardToken) {
    Player* player = InTurn();
    player->profile->CheckToken(6);
    EXPECT_FALSE(controller()->breakTurn);
    EXPECT_EQ(player->diceNum, 6);
    for (Tokens* t : player->tokens) EXPECT_TRUE(t->canPlay);
    // The player taps one: it opens onto the start square.
    player->tokens[2]->OnTokenClick();
    Run(0.45);
    EXPECT_TRUE(player->tokens[2]->isOpen());
    // Steps count from 1 while wayPoints counts from 0, so a token on step 1 stands on
    // wayPoints[0].
    EXPECT_EQ(player->tokens[2]->currentIndex(), 1);
    EXPECT_EQ(player->wayPoints[0]->tokens, std::vector<Tokens*>{player->tokens[2]});
    EXPECT_TRUE(player->open);
}

// The same six as in the test above, but no tap follows: a COM player has to open exactly one
// token unaided. Which one it picks is left open.
TEST_F(FourLocalPlayersTest, AComputerSeatChoosesByItself) {
    Player* player = InTurn();
    player->playerType = PlayerType::COM;
    player->profile->CheckToken(6);
    Run(0.45);
    int opened = 0;
    for (Tokens* t : player->tokens) opened += t->isOpen();
    EXPECT_EQ(opened, 1);
}

TEST_F(FourLocalPlayersTest, LandingOnAnOpponentSendsItHomeAndPlaysAgain) {
    // Seat 0 moves onto seat 1's token, which stands on a square that is not safe.
    const int place = geo::PlaceOnPath(0, 20);
    // Step 20 of seat 0 is turned into a board place and then into seat 1's own step for that
    // place. Seat 1 starts on seat 0's step 14, so this is its step 7.
    PlaceToken(1, 0, geo::TokenPlaceOnPath(1, place));
    // Step 17 plus the roll of 3 ends on step 20, the opponent's square.
    PlaceToken(0, 0, 17);
    // Gives the turn to seat 0 explicitly, since the test cannot count on that seat being the one
    // that starts.
    controller()->OnTurnDistribute(0);
    Seat(0)->diceNum = 3;
    Seat(0)->MoveToken(Token(0, 0), 3);
    Run(0.7);  // the walk, then the capture check
    // The captured token counts as closed as soon as the capture is made, while its return to the
    // yard parent is checked only after the walk back.
    EXPECT_FALSE(Token(1, 0)->isOpen());
    Run(2.5);  // the way back, square by square
    EXPECT_EQ(Token(1, 0)->gameObject()->parent(), Seat(1)->tokensParent);
    // A place of -1 means that the token is in the yard and on no square.
    EXPECT_EQ(Token(1, 0)->currentWaypointNum(), -1);
    EXPECT_EQ(audio.Count("sfx/cut"), 1);
    EXPECT_TRUE(Seat(0)->isMyturn);
    EXPECT_FALSE(controller()->breakTurn);
}

TEST_F(FourLocalPlayersTest, TheFourthTokenHomeFinishesThePlayer) {
    std::vector<int> places;
    // The listener writes to a local vector through a reference and the event is static, so it
    // must be removed before the test returns.
    const int id = GameController::OnPlayerWin.AddListener(
        [&places](const std::string&, int place, TokenColor) { places.push_back(place); });
    // Three tokens are counted as home beforehand. The fourth goes from step 55 by 2 to step 57,
    // the end of the path, and the player takes first place.
    Seat(3)->totalHomeCount = 3;
    PlaceToken(3, 1, 55);
    controller()->OnTurnDistribute(3);
    Seat(3)->MoveToken(Token(3, 1), 2);
    Run(0.8);
    GameController::OnPlayerWin.RemoveListener(id);
    EXPECT_EQ(places, std::vector<int>{1});
    EXPECT_TRUE(Seat(3)->isWinner());
    EXPECT_EQ(Seat(3)->rank, 1);
}

TEST_F(BoardTest, TheLocalDiceFaceIsTheLastEntryOfItsNumber) {
    // The number 2 is listed twice and the later entry wins; a number that is not listed gives an
    // empty name.
    board.controller->diceSpriteList = {{2, "a"}, {3, "b"}, {2, "c"}};
    EXPECT_EQ(GameController::GetSprite(2, 0), "c");
    EXPECT_EQ(GameController::GetSprite(6, 0), "");
    EXPECT_EQ(GameController::getMoveParent()->name(), "moveParent");
}

// Built on the plain board fixture, which does not ask for a local game, so no player list is
// filled and no seat is given the turn.
TEST_F(BoardTest, TheServerGameLeavesTheSeatsToTheSession) {
    EXPECT_TRUE(board.controller->currentPlayers.empty());
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(Seat(s)->isMyturn);
}

TEST(AutoMoveTest, DriftsAlongItsDirection) {
    engine::Engine engine;
    engine.BeginBuild();
    engine::GameObject* o = engine.CreateObject("cloud");
    auto* move = o->AddComponent<AutoMove>();
    move->speed = 10;
    move->directionAbs = {1, 0.5f, 0};
    engine.EndBuild();
    const engine::Vec3 start = o->localPosition();
    // One second at speed 10 along (1, 0.5) moves the object by 10 and 5.
    engine.Advance(1, 0.1);
    EXPECT_NEAR(o->localPosition().x - start.x, 10, 1e-3);
    EXPECT_NEAR(o->localPosition().y - start.y, 5, 1e-3);
    engine::GameObject* ref = engine.CreateObject("ref");
    // A quarter turn about z points the reference's x axis straight up. The result of 1 instead of
    // 0.5 shows that the reference takes the place of directionAbs.
    ref->SetLocalEulerAngles({0, 0, 90});
    move->directionRef = ref;
    EXPECT_NEAR(move->Direction().y, 1, 1e-5);
    move->randomDirection = true;
    const engine::Vec3 d = move->Direction();
    EXPECT_LE(std::abs(d.x), 1.f);
    EXPECT_LE(std::abs(d.y), 1.f);
}

}  // namespace
