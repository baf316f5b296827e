/*
 * Checks what a seat shows and accepts on this client: dice pictures, token highlights, buttons,
 * miss marks, points and profile data. The tests call Roll or a panel or seat method, let engine
 * time pass with Run where an animation is involved, and then read sprites, scales and active
 * flags. Rolls of seat 0, the local player, are set against those of seat 2, because only the
 * former may offer tokens for a tap. Some tests first replace the static hooks or mode flags that
 * the board reads, so these must be set before the call under test.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/board/BoardFixture.h"
#include "ui/anim/uAnimatorPlayer.h"

namespace {

using board_test::BoardTest;

class PanelTest : public BoardTest {
  protected:
    void SetUp() override {
        BoardTest::SetUp();
        SeatPlayer(0, kLocal);
        SeatPlayer(2, "bob");
        // Token v of both seats stands at index v + 3, so tokens 0 to 3 are at 3, 4, 5 and 6 and
        // all have left the start.
        for (int s : {0, 2})
            for (int v = 0; v < 4; ++v) PlaceToken(s, v, v + 3);
    }

    // A tap needs both the button switched on and an image that takes hits, so a false result may
    // come from either being off.
    bool Clickable(int s, int v) {
        Tokens* t = Token(s, v);
        return t->tokenButton->interactable && t->defaultTokenImage->raycastTarget;
    }
    bool Highlighted(int s, int v) { return Token(s, v)->tokenIndicator->activeSelf(); }
};

TEST_F(PanelTest, TwoPlayableTokensAreOfferedOnTheRollersClient) {
    Roll(0, 4, {1, 3});
    // By 0.35 seconds the rolling is over, the final face is shown and the playable tokens have
    // been marked.
    Run(0.35);
    EXPECT_EQ(Panel(0)->diceImage->sprite, "dice_4");
    for (int v : {1, 3}) {
        EXPECT_TRUE(Clickable(0, v)) << v;
        EXPECT_TRUE(Highlighted(0, v)) << v;
        EXPECT_FLOAT_EQ(Token(0, v)->gameObject()->localScale().x, 1.f);
        EXPECT_TRUE(Token(0, v)->canPlay);
    }
    for (int v : {0, 2}) {
        EXPECT_FALSE(Clickable(0, v)) << v;
        EXPECT_FALSE(Highlighted(0, v)) << v;
    }
    EXPECT_EQ(Token(0, 1)->currentIndex(), 4);  // nothing moved
    EXPECT_EQ(Token(0, 3)->currentIndex(), 6);
}

TEST_F(PanelTest, AnotherPlayersPlayableTokensAreNotOfferedHere) {
    Roll(2, 4, {1, 3});
    Run(0.35);
    EXPECT_EQ(Panel(2)->diceImage->sprite, "dice_4");
    for (int v = 0; v < 4; ++v) {
        EXPECT_FALSE(Clickable(2, v)) << v;
        EXPECT_FALSE(Highlighted(2, v)) << v;
    }
    // The token is marked as playable on this client too; only the means to tap it are held back,
    // since the choice belongs to the other player.
    EXPECT_TRUE(Token(2, 1)->canPlay);
    // Each playable token is drawn over the others of its layer, the last one named on top.
    EXPECT_EQ(Token(2, 3)->gameObject()->parent()->children().back().get(), Token(2, 3)->gameObject());
}

TEST_F(PanelTest, ASinglePlayableTokenIsChosenWithoutAnIndicator) {
    // The turn flag and the turn image are set by hand, so that the checks at the end show a
    // change and not a starting state.
    Seat(0)->isMyturn = true;
    Panel(0)->turnImage[0]->gameObject()->SetActive(true);
    Roll(0, 2, {2});
    Run(0.35);
    for (int v = 0; v < 4; ++v) {
        EXPECT_FALSE(Highlighted(0, v)) << v;
        EXPECT_FALSE(Clickable(0, v)) << v;
    }
    // The tap hands the choice on: the seat is no longer in turn and its elements are hidden.
    EXPECT_FALSE(Seat(0)->isMyturn);
    EXPECT_FALSE(Panel(0)->turnImage[0]->gameObject()->activeSelf());
}

TEST_F(PanelTest, TheDiceRollsThroughTheFramesThenShowsTheFace) {
    std::vector<int> frames;
    // With a length of 4 the frames run 1, 2, 3 and start again at 1; frame 0 is not asked for.
    BoardHooks::getAnimDiceLength = [] { return 4; };
    BoardHooks::getAnimDiceSprite = [&frames](int frame, int colour) {
        frames.push_back(frame);
        EXPECT_EQ(colour, static_cast<int>(TokenColor::GREEN));
        return "frame" + std::to_string(frame);
    };
    Roll(2, 6, {});
    Run(0.1);
    // A result of 0 from rfind with start 0 means that the name begins with "frame", whichever
    // frame is showing.
    EXPECT_EQ(Panel(2)->diceImage->sprite.rfind("frame", 0), 0u);
    Run(0.25);
    EXPECT_EQ(Panel(2)->diceImage->sprite, "dice_6");
    // The range below takes six elements, so a shorter list must stop the test before the iterator
    // passes its end.
    ASSERT_GE(frames.size(), 6u);
    const std::vector<int> first(frames.begin(), frames.begin() + 6);
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 1, 2, 3}));
}

TEST_F(PanelTest, TheOpenAnimationPlaysForThreeTenthsOfASecond) {
    auto* open = Panel(2)->dice_->Find("OpenAnimation")->GetComponent<uAnimatorPlayer>();
    // These values differ from what the roll needs, which proves that Roll sets both itself, and
    // does so before any frame is stepped.
    open->duration = 5;
    open->initialDelay = 2;
    Panel(2)->OnDiceShow();
    Roll(2, 3, {});
    EXPECT_FLOAT_EQ(open->duration, 0.3f);
    EXPECT_FLOAT_EQ(open->initialDelay, 0.f);
    Run(0.15);
    const float mid = Panel(2)->diceImage->gameObject()->localScale().x;
    // Halfway through the 0.3 seconds the picture is still growing. A range is checked because the
    // exact scale depends on the frame step.
    EXPECT_GT(mid, 0.6f);
    EXPECT_LT(mid, 0.95f);
    Run(0.2);
    EXPECT_FLOAT_EQ(Panel(2)->diceImage->gameObject()->localScale().x, 1.f);
    EXPECT_FALSE(open->isPlaying());
}

TEST_F(PanelTest, AMissingDicePictureLeavesTheImageEmpty) {
    BoardHooks::getDiceSprite = [](int, int) { return std::string(); };
    Roll(2, 5, {});
    Run(0.35);
    // An empty name from the hook replaces the last rolling frame, so the image does not stay on a
    // picture from the animation.
    EXPECT_EQ(Panel(2)->diceImage->sprite, "");
}

TEST_F(PanelTest, ShowingTheDicePutsTheDefaultFaceOnIt) {
    // A different face is put on first, so the default one can only come from OnDiceShow.
    Panel(0)->diceImage->sprite = "dice_5";
    Panel(0)->OnDiceShow();
    EXPECT_EQ(Panel(0)->diceImage->sprite, "dice_1");
    EXPECT_TRUE(Panel(0)->dice_->activeInHierarchy());
}

TEST_F(PanelTest, OwnAndOtherElementsShowAndHideTogether) {
    Panel(0)->ShowMyElements();
    Panel(0)->ShowOtherPlayerElements();
    EXPECT_TRUE(Panel(0)->myObjects[0]->activeSelf());
    EXPECT_TRUE(Panel(0)->otherPlayerObjects[0]->activeSelf());
    // This one call hides both groups, although each was shown by its own call.
    Panel(0)->HideMyElements();
    EXPECT_FALSE(Panel(0)->myObjects[0]->activeSelf());
    EXPECT_FALSE(Panel(0)->otherPlayerObjects[0]->activeSelf());
}

TEST_F(PanelTest, TheDiceOfASeatThatIsNotInTurnDoesNothing) {
    Panel(0)->SetDiceButtonsInteractable(true);
    Panel(0)->OnDiceClick();
    EXPECT_TRUE(Panel(0)->diceButton[0]->interactable);
    EXPECT_EQ(LogCount("not my turn:"), 1);
    // Seat 2 is in turn but belongs to bob, so the click passes the turn check and is stopped by
    // the check for the local player. Each refusal has its own log line.
    Seat(2)->isMyturn = true;
    Panel(2)->turnindicator[0]->SetActive(true);
    Panel(2)->OnDiceClick();
    EXPECT_TRUE(Panel(2)->turnindicator[0]->activeSelf());
    EXPECT_EQ(LogCount("Not My Dice  turn user :"), 1);
}

TEST_F(PanelTest, TheAnimatorStartOfTheDiceButtonsTurnsThemOff) {
    auto* animator = Panel(0)->diceButton[0]->gameObject()->AddComponent<uAnimatorPlayer>();
    // The animator starts disabled, so OnDiceAnimStart must be what enables it.
    animator->SetEnabled(false);
    Panel(0)->SetDiceButtonsInteractable(true);
    Panel(0)->OnDiceAnimStart();
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(Panel(0)->diceButton[0]->interactable);
}

// A number of missed turns and the number of marks that should remain lit for it.
struct MissCase {
    int miss;
    int shown;
};

class MissMarksTest : public BoardTest, public testing::WithParamInterface<MissCase> {};

TEST_P(MissMarksTest, ShowsTheTurnsStillAllowed) {
    SeatPlayer(1, "carol");
    Seat(1)->HandleMissCount(GetParam().miss);
    int shown = 0;
    for (auto* o : Seat(1)->missObject) shown += o->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, GetParam().shown);
    // The first mark is lit whenever any is, so marks go out from the far end: after 4 misses only
    // index 0 remains.
    EXPECT_TRUE(Seat(1)->missObject[0]->activeSelf() == (GetParam().shown > 0));
}

// The expected number is 5 minus the misses, held between 0 and 5: 1 gives 4, 7 gives 0 and -1
// gives 5. INT_MIN is included because subtracting it from 5 would overflow an int.
INSTANTIATE_TEST_SUITE_P(Counts, MissMarksTest,
                         testing::Values(MissCase{0, 5}, MissCase{1, 4}, MissCase{4, 1}, MissCase{5, 0},
                                         MissCase{7, 0}, MissCase{-1, 5}, MissCase{INT_MIN, 5},
                                         MissCase{INT_MAX, 0}));

struct PointsCase {
    bool tournament, turbo, ninja, quick;
    bool shown;
};

class PointsTest : public BoardTest, public testing::WithParamInterface<PointsCase> {};

TEST_P(PointsTest, PointsShowOnlyInPointGames) {
    const PointsCase& c = GetParam();
    // The modes are static flags, so each case sets all four and depends on nothing left by
    // another.
    LoadInfo::isTournament = c.tournament;
    LoadInfo::isTurboMode = c.turbo;
    LoadInfo::isNinjaMode = c.ninja;
    LoadInfo::isQuickMode = c.quick;
    SeatPlayer(3, "dave");
    Seat(3)->SetTournamentPoints(42);
    // The text is filled in even when the mode keeps the points hidden.
    EXPECT_EQ(Seat(3)->tournamentPointText->text, "42");
    EXPECT_EQ(Seat(3)->tournamentPointsObject->activeSelf(), c.shown);
}

// Tournament, turbo and ninja each suffice alone to show the points; quick mode alone does not.
INSTANTIATE_TEST_SUITE_P(Modes, PointsTest,
                         testing::Values(PointsCase{true, false, false, false, true},
                                         PointsCase{false, true, false, false, true},
                                         PointsCase{false, false, true, false, true},
                                         PointsCase{false, false, false, true, false},
                                         PointsCase{false, false, false, false, false}));

TEST_F(BoardTest, DisplayPropertiesFillThePanel) {
    SeatPlayer(1, "carol");
    Seat(1)->SetAmount(12.5);
    Seat(1)->SetAvatar(3);
    Seat(1)->SetNickName("Carol K");
    EXPECT_EQ(Panel(1)->amountText->text, "12.50");
    EXPECT_EQ(Panel(1)->playerImage->sprite, "avatar_3");
    EXPECT_EQ(Panel(1)->usernameText->text, "Carol K");
    // The nickname changes only the displayed text; the username, by which a player is identified,
    // stays as seated.
    EXPECT_EQ(Seat(1)->username(), "carol");
    for (auto* o : Seat(1)->crossObject) EXPECT_TRUE(o->activeSelf());
}

TEST_F(BoardTest, TheProfileButtonAnnouncesTheSeatsPlayer) {
    SeatPlayer(1, "carol");
    std::string shown;
    const int id = Player::showProfile.AddListener([&shown](const std::string& name) { shown = name; });
    Seat(1)->profileButton->onClick.Invoke();
    // The event is static and the listener refers to a local variable, so it must be removed
    // before the test returns.
    Player::showProfile.RemoveListener(id);
    EXPECT_EQ(shown, "carol");
}

}  // namespace
