// Turns, dice results and the turn hand-back: the turn ring and dice of the player in turn, the
// reset when the turn passes, dice results on the roller's panel, the ninja dice rows, and the
// capture check after a move.

#include "SessionFixture.h"
#include "common/ludo/BoardGeometry.h"
#include "game/session/GameEventHandler.h"
#include "game/session/TurnData.h"
#include "platform/device/Haptics.h"

namespace session_test {
namespace {

// Seats the local player at seat 0 and "bob" at seat 2, with seats 1 and 3 empty, so the tests can
// address both by index. Server messages go in through Push, and what the client sent back is read
// from the peer with TurnOvers or VariablesWith.
class TurnsTest : public SessionTest {
  protected:
    // The position in the Info list is the seat: an empty list leaves that seat free, which puts
    // "bob", third in the list, at Seat(2).
    void SetUp() override {
        SessionTest::SetUp();
        EnterTable();
        Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    }

    // Syncs with the peer first, so that a hand-back still on its way is counted. The count runs
    // from the start of the test and is not reset by reading it.
    std::size_t TurnOvers() {
        SyncWithPeer();
        return VariablesWith("turnOver").size();
    }
};

TEST_F(TurnsTest, ASecondTickForTheSamePlayerOnlyRefreshesTheRingAndTheDice) {
    // The vibration counter is static, so the test compares it with a starting value instead of
    // with zero.
    const std::size_t buzzes = device::Haptics::vibrationCount();
    Push("TurnStatus", Turn(kLocal, 14));
    EXPECT_EQ(device::Haptics::vibrationCount(), buzzes + 1);  // the phone buzzes: your turn
    ASSERT_TRUE(Seat(0)->isMyturn);
    EXPECT_TRUE(Seat(0)->profile->myObjects[0]->activeSelf());
    EXPECT_EQ(audio.Count("turn_s"), 1);
    // Hidden by hand so that the last checks prove the second tick shows the elements again;
    // otherwise the first tick alone would satisfy them.
    Seat(0)->profile->HideMyElements();
    Push("TurnStatus", Turn(kLocal, 7));
    EXPECT_EQ(audio.Count("turn_s"), 1);
    EXPECT_EQ(device::Haptics::vibrationCount(), buzzes + 1);
    EXPECT_EQ(EventCount("Turn"), 1);
    EXPECT_EQ(LogCount("On Token stopped"), 1);
    EXPECT_TRUE(Seat(0)->profile->myObjects[0]->activeSelf());  // shown again by the tick
    // With 7 left the ring is expected at 7/15, about 0.467, so the second tick did update the
    // fill although it played no sound and raised no event.
    EXPECT_NEAR(Seat(0)->profile->turnImage[0]->fillAmount, 7.f / 15.f, 1e-5);
}

TEST_F(TurnsTest, ANewPlayersTurnResetsEverySeat) {
    Push("TurnStatus", Turn(kLocal, 14));
    // Taken after the local player's own tick, so the buzz of that turn is already in the number.
    const std::size_t buzzes = device::Haptics::vibrationCount();
    Push("TurnStatus", Turn("bob", 14));
    EXPECT_EQ(device::Haptics::vibrationCount(), buzzes);  // another player's turn is silent
    EXPECT_FALSE(Seat(0)->isMyturn);
    EXPECT_FALSE(Seat(0)->profile->diceButton[0]->interactable);
    EXPECT_FALSE(Seat(0)->profile->turnImage[0]->gameObject()->activeSelf());
    EXPECT_TRUE(Seat(2)->isMyturn);
    EXPECT_TRUE(Seat(2)->profile->otherPlayerObjects[0]->activeSelf());
    EXPECT_FALSE(Seat(2)->profile->myObjects[0]->activeSelf());
    // Still the one sound from the local player's turn; bob's turn added none.
    EXPECT_EQ(audio.Count("turn_s"), 1);
    EXPECT_EQ(TurnData::instance()->currentPlayerTurn, "bob");
    // A tick for someone without a seat still resets the board.
    Push("TurnStatus", Turn("nobody", 14));
    EXPECT_FALSE(Seat(2)->isMyturn);
}

// One tick of the ring test: the counter sent, the fill expected from it and the ring's colour at
// that moment.
struct RingCase {
    double counter;
    float fill;
    engine::Color colour;
};

class TurnRingTest : public TurnsTest, public testing::WithParamInterface<RingCase> {};

TEST_P(TurnRingTest, TheRingFillsWithTheTimeLeftAndTurnsYellowThenRed) {
    Push("TurnStatus", Turn("bob", GetParam().counter, true, 30));
    engine::Image* ring = Seat(2)->profile->turnImage[0];
    // The expected fills are rounded, hence the wide tolerance: 20/29 is 0.6897 against 0.69, and
    // 11/29 is 0.3793 against 0.379.
    EXPECT_NEAR(ring->fillAmount, GetParam().fill, 1e-3);
    EXPECT_EQ(ring->color, GetParam().colour);
}

// The three fills fit a division by 29, one less than the 30 passed to Turn, so a counter of 29
// gives a full ring. Each case lies inside a colour band (green, yellow, red) and does not pin
// down where one band ends.
INSTANTIATE_TEST_SUITE_P(Counters, TurnRingTest,
                         testing::Values(RingCase{29, 1.f, {0, 1, 0, 1}},
                                         RingCase{20, 0.69f, {1, 0.92156863f, 0.015686275f, 1}},
                                         RingCase{11, 0.379f, {1, 0, 0, 1}}));

TEST_F(TurnsTest, TheLastSecondOfATurnTakesTheTapsAndTheHighlightsOffEveryToken) {
    // The local player's two playable tokens are highlighted, as after a roll with a choice.
    Push("TurnStatus", Turn(kLocal, 3, false));
    // Set by hand because no dice result is pushed here; the next tick then has taps, indicators
    // and scales to undo.
    for (int t : {0, 1}) {
        Tokens* token = Seat(0)->tokens[t];
        token->MakeInteractable(true);
        token->tokenIndicator->SetActive(true);
        token->gameObject()->SetLocalScale({1, 1, 1});
    }
    // The same player's turn continues with less than one second left, so the clean-up has to come
    // from an ordinary tick and not from a change of player.
    Push("TurnStatus", Turn(kLocal, 0.5, false));
    // Covers all tokens of both seated players, including those that were never highlighted.
    for (int s : {0, 2})
        for (Tokens* token : Seat(s)->tokens) {
            EXPECT_FALSE(token->tokenButton->interactable);
            EXPECT_FALSE(token->tokenIndicator->activeSelf());
            EXPECT_EQ(token->gameObject()->localScale(), token->baseValue);
        }
}

TEST_F(TurnsTest, ADiceResultAnimatesTheRollersPanel) {
    Push("TurnStatus", Turn("bob", 14));
    Push("dnu", Dice("bob", 4, {0}, true));
    EXPECT_EQ(audio.Count("diceMove"), 1);
    // The number is stored as soon as the result is handled, while the face on the panel is
    // checked only after the animation has had half a second.
    EXPECT_EQ(LoadDiceNumber::diceNumber, 4);
    EXPECT_EQ(EventCount("Dice Number"), 1);
    Run(0.5);
    EXPECT_EQ(Seat(2)->profile->diceImage->sprite, "dice_4");
    EXPECT_NE(Seat(0)->profile->diceImage->sprite, "dice_4");
}

TEST_F(TurnsTest, ARollWithoutAMoveHandsTheTurnBackOnceFromTheRollersClientOnly) {
    Push("TurnStatus", Turn(kLocal, 14));
    // A recognisable value set by hand, so the check below shows that the hand-back carries the
    // stored turn id.
    LoadPlayerTurn::turnId = 31;
    // The empty token list means there is nothing to move with this 3, so the client gives the
    // turn back without a tap.
    Push("dnu", Dice(kLocal, 3, {}, false));
    Run(1);
    ASSERT_EQ(TurnOvers(), 1u);
    const gs::Params vars = VariablesWith("turnOver")[0];
    EXPECT_EQ(vars.GetInt("turnId").ValueOr(0), 31);
    EXPECT_EQ(vars.GetUtfString("turnOverPlayer").ValueOr(""), kLocal);

    Push("TurnStatus", Turn("bob", 14));
    // The same kind of roll by bob must leave the total at 1, since his own client is the one to
    // report it.
    Push("dnu", Dice("bob", 3, {}, false));
    Run(1);
    EXPECT_EQ(TurnOvers(), 1u);
}

TEST_F(TurnsTest, WhilePausedNoTurnIsHandedBack) {
    Push("TurnStatus", Turn(kLocal, 14));
    GameRoom::isPause = true;
    GameEventHandler::instance()->ShifTurn(kLocal);
    // The flag is static, so it has to be cleared before the next calls; the call for bob then
    // tests the player check alone, without the pause hiding its result.
    GameRoom::isPause = false;
    GameEventHandler::instance()->ShifTurn("bob");
    EXPECT_EQ(TurnOvers(), 0u);
    // Proves that the earlier zero came from the two conditions. The total of 1 also shows that
    // the call made during the pause was dropped and not kept for later.
    GameEventHandler::instance()->ShifTurn(kLocal);
    EXPECT_EQ(TurnOvers(), 1u);
}

// Bob's token 0 stands ten steps along his path; alice's token 0 lands on the same square.
class CaptureTest : public TurnsTest {
  protected:
    // Steps are counted along each seat's own path. Seat 0 reaches the same square 26 steps later
    // in its count, so the tests pass 36 for alice (10 + 26).
    static constexpr int kBobSteps = 10;

    // Puts the listed tokens of bob and alice's token 0 on the board through an Info message, then
    // runs the capture check directly, without a roll or a walk. aliceSteps must lead to the same
    // square as kBobSteps on bob's path, or the check looks at a square where alice does not
    // stand.
    void Land(std::vector<int> bobTokensThere, int aliceSteps) {
        const int place = ludo::board::PlaceOnPath(2, kBobSteps);
        std::string bob = "[";
        // A size above 1 means a token already follows the opening bracket, so a comma is due: {0,
        // 1} gives two records with one comma, and {0} gives none.
        for (int t : bobTokensThere) bob += (bob.size() > 1 ? "," : "") + TokenJson(t, kBobSteps, place);
        bob += "]";
        const std::string alice = "[" + TokenJson(0, aliceSteps, ludo::board::PlaceOnPath(0, aliceSteps)) + "]";
        Push("Info", Info({{kLocal, alice}, {}, {"bob", bob}, {}}));
        GameEventHandler::OnOtherAtSamePoint(Seat(0), place, false);
    }
};

TEST_F(CaptureTest, ALoneOpponentTokenIsCapturedAndWalkedBackToItsYard) {
    Land({0}, 36);
    Tokens* victim = Seat(2)->tokens[0];
    // Leaves time for the walk back, which is why the position is compared with the start point
    // only afterwards.
    Run(2);
    EXPECT_EQ(audio.Count("cut"), 1);
    EXPECT_FALSE(victim->isOpen());
    // -1 is the waypoint number of a token that is back in its yard.
    EXPECT_EQ(victim->currentWaypointNum(), -1);
    EXPECT_NEAR(victim->gameObject()->position().x, victim->startPoition.x, 0.5);
    EXPECT_NEAR(victim->gameObject()->position().y, victim->startPoition.y, 0.5);
    // A capture keeps the turn, and the victim's position is its owner's to publish.
    EXPECT_EQ(TurnOvers(), 0u);
    EXPECT_TRUE(VariablesWith("count").empty());
}

TEST_F(CaptureTest, TwoOpponentTokensFormABlockAndTheTurnPasses) {
    // Same squares as in the capture test; the second token of bob is the only difference, so it
    // alone decides that nobody is cut and the turn passes.
    Land({0, 1}, 36);
    Run(1);
    EXPECT_EQ(audio.Count("cut"), 0);
    EXPECT_TRUE(Seat(2)->tokens[0]->isOpen());
    EXPECT_EQ(TurnOvers(), 1u);
    EXPECT_EQ(LogCount("count  same place  ----------------- > 2"), 1);
}

TEST_F(CaptureTest, ATokenOnASafeSquareIsNeverCaptured) {
    // Bob's start square is safe: his first step.
    const int start = ludo::board::PlaceOnPath(2, 1);
    // Built without Land, which fixes bob at step 10. Alice's 27 is bob's first step plus the same
    // offset of 26, so both stand on his start square.
    Push("Info",
         Info({{kLocal, "[" + TokenJson(0, 27, start) + "]"}, {}, {"bob", "[" + TokenJson(0, 1, start) + "]"}, {}}));
    GameEventHandler::OnOtherAtSamePoint(Seat(0), start, false);
    Run(1);
    EXPECT_TRUE(Seat(2)->tokens[0]->isOpen());
    EXPECT_EQ(TurnOvers(), 1u);
}

TEST_F(TurnsTest, ARejoinedNinjaGameBuildsTheRowsAndMarksTheUsedDice) {
    // One entry per seat: seat 0 has the dice 6, 2, 5, 1 and 3, which add up to its 17 moves, and
    // three of them are used. Seat 2 has five fours, 20 moves, and none used.
    gs::Params state = Info({{kLocal}, {}, {"bob"}, {}});
    state.SetBool("isNinjaMode", true)
        .SetUtfStringArray("dices", {"6,2,5,1,3", "", "4,4,4,4,4", ""})
        .SetIntArray("moves", {17, 0, 20, 0})
        .SetIntArray("movesCount", {3, 0, 0, 0});
    // The first message builds the rows, and the first die is still visible after it.
    Push("Info", state);
    engine::GameObject* row = Find("diceParent");
    ASSERT_EQ(row->childCount(), 6u);  // the row's start and five dice
    EXPECT_TRUE(Find("movesObject")->activeSelf());
    EXPECT_EQ(TextOf("moveText")->text, "17");
    EXPECT_EQ(row->GetChild(1)->Find("numberText")->GetComponent<engine::Text>()->text, "6");
    EXPECT_TRUE(row->GetChild(1)->activeSelf());
    // The second, identical message marks the used dice on the rows that now exist. Child 0 is the
    // row's start, so dice 1 to 3 are children 1 to 3 and get hidden, and child 4, the next to
    // play, turns yellow.
    Push("Info", state);
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_FALSE(row->GetChild(i)->activeSelf());
    EXPECT_TRUE(row->GetChild(4)->activeSelf());
    EXPECT_EQ(row->GetChild(4)->GetComponent<engine::Image>()->color, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
    engine::GameObject* all = Find("allDiceParent");
    // The full list uses the same positions: entry 3 is the last used die and is disabled, entry 4
    // is still open.
    EXPECT_TRUE(all->GetChild(3)->Find("disableObject")->activeSelf());
    EXPECT_FALSE(all->GetChild(4)->Find("disableObject")->activeSelf());
}

}  // namespace
}  // namespace session_test
