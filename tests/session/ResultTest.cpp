// The end of a game: the result screen from the server's "winner", the automatic return to the
// lobby, and the exit confirmation; every way out leaves the room once.

#include "SessionFixture.h"
#include "game/session/GameEventHandler.h"
#include "game/session/OnWinner.h"
#include "game/session/WinnerItemList.h"
#include "platform/device/Haptics.h"
#include "platform/engine/ui/ParticleSystem.h"
#include "services/AppLogsManager.h"

namespace session_test {
namespace {

using gs::ClientOp;

// Each test begins with the table joined and an Info with four named slots already handled, so the
// names passed to Winner belong to seated players.
class ResultTest : public SessionTest {
  protected:
    void SetUp() override {
        // The base SetUp goes first: it points the settings at the peer and registers the scene
        // that EnterTable then opens.
        SessionTest::SetUp();
        EnterTable();
        Push("Info", Info({{kLocal}, {"bob"}, {"carl"}, {"dina"}}));
    }

    // Builds the "winner" payload from parallel lists, where entry i of names, places and prizes
    // describes one player. Nicknames, colours and avatars are derived from the index: {"carl",
    // "bob"} gives "Nick carl" and "Nick bob", colours 0 and 1, avatars 2 and 3. totalPlayer stays
    // 4 even when fewer names are passed.
    static gs::Params Winner(std::vector<std::string> names, std::vector<int32_t> places, std::vector<double> prizes) {
        std::vector<std::string> nicks;
        std::vector<int32_t> colours, avatars;
        for (std::size_t i = 0; i < names.size(); ++i) {
            nicks.push_back("Nick " + names[i]);
            colours.push_back(static_cast<int32_t>(i));
            avatars.push_back(static_cast<int32_t>(i + 2));
        }
        gs::Params p;
        // names is moved from here, so the loop that reads it has to come before.
        p.SetUtfStringArray("username", std::move(names))
            .SetUtfStringArray("winnerName", std::move(nicks))
            .SetInt("totalPlayer", 4)
            .SetIntArray("winnerCount", std::move(places))
            .SetIntArray("colorIndex", std::move(colours))
            .SetDoubleArray("amount", std::move(prizes))
            .SetIntArray("avatar", std::move(avatars));
        return p;
    }

    // The result rows in list order.
    std::vector<WinnerItemList*> Rows() const {
        std::vector<WinnerItemList*> rows;
        engine::GameObject* parent = Find("winPopup")->Find("parent");
        // Counting starts at 1 so that child 0 is left out; rows[0] is therefore the object named
        // "rowTemplate (1)". Children already marked destroyed can still be in the list and are
        // skipped.
        for (std::size_t i = 1; i < parent->childCount(); ++i) {
            engine::GameObject* child = parent->GetChild(i);
            if (!child->destroyed()) rows.push_back(child->GetComponent<WinnerItemList>());
        }
        return rows;
    }

    // Leaves the test about 0.1 s after the result opens, since 1.6 s are run against a delay of
    // 1.5 s. Tests that time what follows have to count from there.
    void ShowResult(const gs::Params& winner) {
        Push("winner", winner);
        Run(1.6);
        ASSERT_TRUE(Find("winPopup")->activeSelf());
    }
};

// Checks both sides of the delay: at 1.3 s the panel is still closed, and 0.3 s later, at 1.6 s,
// it is open. isGameRunning stays true through the winner command and is false once the result
// shows.
TEST_F(ResultTest, TheResultComesOneAndAHalfSecondsAfterTheWinner) {
    Push("winner", Winner({kLocal, "bob"}, {1, 2}, {18, 0}));
    EXPECT_TRUE(OnWinner::isGameRunning);
    Run(1.3);
    EXPECT_FALSE(Find("winPopup")->activeSelf());
    Run(0.3);
    EXPECT_TRUE(Find("winPopup")->activeSelf());
    EXPECT_FALSE(OnWinner::isGameRunning);
}

// Places {2, 1, 2, 9} for carl, bob, alice and dina sort to bob, then carl before alice, because
// carl comes first in the payload. Place 9 gives no row of its own, yet the list still has four
// rows.
TEST_F(ResultTest, RowsFollowThePlacesWithEqualPlacesInEntryOrder) {
    // dina's place 9 lies outside 1 ... 4: she is not listed and an empty row closes the list.
    ShowResult(Winner({"carl", "bob", kLocal, "dina"}, {2, 1, 2, 9}, {0, 30, 0, 0}));
    const std::vector<WinnerItemList*> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    const std::vector<std::pair<std::string, int>> expected{
        {"Nick bob", 1}, {"Nick carl", 2}, {"Nick alice", 2}, {"", 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i]->username(), expected[i].first);
        EXPECT_EQ(rows[i]->winPlace(), expected[i].second);
        EXPECT_EQ(rows[i]->gameObject()->name(), "rowTemplate (" + std::to_string(i + 1) + ")");
    }
    EXPECT_EQ(rows[0]->usernameText->color, engine::Color::White());
    EXPECT_EQ(rows[1]->usernameText->color, engine::Color::Black());
    EXPECT_EQ(rows[0]->winAmountText->text, "30.00");
    // The headline shows the plain username, while the rows show the nickname "Nick bob".
    EXPECT_EQ(TextOf("winnerNameText")->text, "bob");
    EXPECT_EQ(TextOf("myRankText")->text, "Your Rank -  2");
}

// First place together with a prize above zero counts as a win; 32.4 is written with two decimals
// as 32.40.
TEST_F(ResultTest, AWinnerSeesTheirPrizeAndTheCelebration) {
    ShowResult(Winner({kLocal, "bob", "carl", "dina"}, {1, 2, 3, 4}, {32.4, 0, 0, 0}));
    EXPECT_TRUE(Find("youWin")->activeSelf());
    EXPECT_FALSE(Find("youLoose")->activeSelf());
    EXPECT_EQ(TextOf("wonText")->text, "You have won \u20B932.40");
    auto* summary = Find("winnerItemList")->GetComponent<WinnerItemList>();
    EXPECT_EQ(summary->username(), "Congratulations,\nyou won!");
    EXPECT_EQ(summary->winPlace(), 1);
    // The payload gives alice avatar 2 (index 0 plus 2), while the fixture signs her in with 4, so
    // a 4 here shows that the payload was not the source.
    EXPECT_EQ(summary->avatar(), 4);  // the local user's own
    EXPECT_EQ(audio.Count("win"), 1);
    EXPECT_TRUE(Find("system (1)")->GetComponent<engine::ParticleSystem>()->isPlaying());
    // EventCount compares whole names, so the trailing space is part of the match.
    EXPECT_EQ(EventCount("Winner "), 1);
}

// Place 1 with a prize of 0 is shown as a loss: the prize decides here, not the place.
TEST_F(ResultTest, FirstPlaceWithoutAPrizeShowsTheLoss) {
    // The counter is static and may already hold buzzes from before, so the test compares the
    // difference.
    const std::size_t buzzes = device::Haptics::vibrationCount();
    ShowResult(Winner({kLocal, "bob"}, {1, 2}, {0, 0}));
    EXPECT_EQ(device::Haptics::vibrationCount(), buzzes + 1);
    EXPECT_FALSE(Find("youWin")->activeSelf());
    EXPECT_TRUE(Find("youLoose")->activeSelf());
    EXPECT_EQ(TextOf("wonText")->text, "You Lost. Better Luck Next Time");
    EXPECT_EQ(Find("winnerItemList")->GetComponent<WinnerItemList>()->username(), "Oops, you lose!");
    EXPECT_EQ(audio.Count("lost"), 1);
}

TEST_F(ResultTest, TheResultReturnsToTheLobbyAfterFiveSecondsLeavingTheRoomOnce) {
    ShowResult(Winner({kLocal, "bob"}, {2, 1}, {0, 18}));
    // With the 0.1 s left over from ShowResult this reaches about 4.6 s after the result, still
    // short of the automatic return.
    Run(4.5);
    EXPECT_EQ(engine.activeSceneName(), scenes::kLudoScene);
    // The menu button leaves first; the automatic leave never comes.
    Find("menuButton")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    // Leave frames travel over a socket; without the marker a second one could still be on its way
    // when they are counted.
    SyncWithPeer();
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
    EXPECT_EQ(EventCount("Winner leave"), 0);
}

TEST_F(ResultTest, TheAutomaticReturnAfterAManualLeaveLeavesNoSecondTime) {
    ShowResult(Winner({kLocal, "bob"}, {2, 1}, {0, 18}));
    // With the answer held back, the manual leave stays pending while the automatic return comes
    // due.
    holdLeaves = true;
    GameEventHandler::instance()->OnLoadLobby();
    // The automatic return comes while the leave is under way; the server's pongs keep arriving meanwhile.
    for (int i = 0; i < 11; ++i) {
        ServerLink::OnPongRecievedAction.Invoke(100);
        Run(0.5);
    }
    // The loop ran 11 times 0.5 s, 5.5 s in all, so the automatic return has happened and logged
    // its event, yet the peer holds one leave.
    EXPECT_EQ(EventCount("Winner leave"), 1);
    SyncWithPeer();
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
    // Respond ignored the leave, so the test answers for client 0 itself, and the lobby can then
    // load.
    ConfirmLeave(peer, 0);
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    SyncWithPeer();
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
}

// Button 0 confirms. The second press comes before a frame has been stepped, while the first leave
// is still unanswered, and must not send another.
TEST_F(ResultTest, YesTwiceLeavesTheRoomOnce) {
    GameEventHandler::instance()->ExitGame();
    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.msg, "Are you sure you want to end this battle?");
    Popup::instance()->BtnPressed(0);
    Popup::instance()->BtnPressed(0);
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    SyncWithPeer();
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
    EXPECT_EQ(LogCount("Exit games"), 2);
}

TEST_F(ResultTest, TheGameScreenIsGoneOnceTheLobbyLoadsAndTheLogKeeperStays) {
    GameEventHandler::instance()->OnLoadLobby();
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    // The lookup also finds inactive objects, so a null here means the seat is gone and not just
    // hidden.
    EXPECT_EQ(engine.FindObject("Seat0", true), nullptr);
    EXPECT_EQ(engine.FindObject("exitPanel", true), nullptr);
    EXPECT_NE(AppLogsManager::instance(), nullptr);
}

// Walks the full way out: the exit button opens the panel, the panel's button opens the popup, and
// button 1 declines. The half second afterwards gives an unwanted scene change time to show.
TEST_F(ResultTest, NoKeepsTheGameGoing) {
    Find("exitButton")->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(Find("exitPanel")->activeSelf());
    Find("exitGameButton")->GetComponent<engine::Button>()->onClick.Invoke();
    ASSERT_TRUE(Popup::IsShowing());
    Popup::instance()->BtnPressed(1);
    Run(0.5);
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_EQ(engine.activeSceneName(), scenes::kLudoScene);
    EXPECT_TRUE(Sent(ClientOp::LeaveRoom).empty());
}

}  // namespace
}  // namespace session_test
