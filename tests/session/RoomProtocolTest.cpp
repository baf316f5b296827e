// The room component: joining, the records and events of the commands the server pushes, the
// blocking popups, the waiting count, the pause and its resynchronisation, and the ping display.

#include "SessionFixture.h"
#include "game/session/ChatMessageItem.h"
#include "game/session/WaitingScreen.h"
#include "services/LoadingIndicator.h"

namespace session_test {
namespace {

using gs::ClientOp;

// Adds nothing to the fixture and does not enter the table in SetUp, because some tests must
// change refuseJoin or roomToJoin before the scene opens.
class RoomTest : public SessionTest {};

// The room name goes out as "n" in a single join request. EnterTable has already waited for the
// room and stepped one more frame, so the indicator, the label and the lag monitor can be read at
// once.
TEST_F(RoomTest, TheSceneJoinsItsTableAndClearsTheBusyIndicator) {
    EnterTable();
    const auto joins = Sent(ClientOp::JoinRoom);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].params.GetUtfString("n").ValueOr(""), kRoom);
    EXPECT_EQ(TextOf("roomIdText")->text, std::string("LD ZORVI - ") + kRoom);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    EXPECT_TRUE(ServerLink::IsLagMonitorRunning());
    EXPECT_FALSE(GameRoom::isPause);
}

TEST_F(RoomTest, ARefusedJoinShowsTheFullRoomPopupAndItsButtonGoesToTheLobby) {
    // Has to be set before OpenScene, whose scene sends the join. EnterTable would not do here, as
    // it waits for a room that this answer never gives.
    refuseJoin = true;
    OpenScene();
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "Room is already full. Try to join another table");
    Popup::instance()->BtnPressed(0);
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
}

TEST_F(RoomTest, WithoutARoomToJoinTheSceneGoesStraightBackToTheLobby) {
    // SetUp filled in "table-1"; emptying it leaves the login intact but gives the scene nothing
    // to join.
    GameStats::roomToJoin.clear();
    OpenScene();
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    EXPECT_TRUE(Sent(ClientOp::JoinRoom).empty());
}

TEST_F(RoomTest, InfoFillsTheRecordsAndRaisesItsEvent) {
    EnterTable();
    int raised = 0;
    Subscription<> counting;
    counting.Set(GameRoom::OnInfoLoaded, [&] { ++raised; });
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    EXPECT_EQ(raised, 1);
    // Unnamed slots keep their position as empty strings, so index 2 is bob's slot and the list
    // has four entries for two players.
    EXPECT_EQ(LoadInfo::username, (std::vector<std::string>{kLocal, "", "bob", ""}));
    EXPECT_EQ(LoadInfo::boot, 10);
    EXPECT_EQ(TextOf("gameTypeText")->text, "Game Mode: Classic");
    EXPECT_EQ(WaitingScreen::instance()->boot(), 10);
    EXPECT_EQ(WaitingScreen::instance()->win(), 18);
}

// A refused Info must be dropped as a whole. The counter is attached after the good Info, so it
// sees just the refused one, and the names zed and yan would show up in the record if any part had
// been applied.
TEST_F(RoomTest, InfoWithStatusFalseEndsTheVisitAndChangesNoRecord) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    int raised = 0;
    Subscription<> counting;
    counting.Set(GameRoom::OnInfoLoaded, [&] { ++raised; });
    gs::Params refused = Info({{"zed"}, {"yan"}});
    refused.SetBool("status", false).SetUtfString("message", "This table is closed");
    Push("Info", refused);
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(LoadInfo::username, (std::vector<std::string>{kLocal, "", "bob", ""}));
    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.msg, "This table is closed");
}

// A turn's remaining counter and whether the dice may then be tapped.
struct CounterCase {
    double counter;
    bool tappable;
};

class TurnCounterTest : public SessionTest, public testing::WithParamInterface<CounterCase> {};

// Turn sends diceActive as true in both cases, so a false in the record comes from the counter
// alone. The limit is inclusive: 2 still allows a roll, 1.5 does not. The record, the button and
// the seat's own flag have to agree.
TEST_P(TurnCounterTest, TheDiceCannotBeRolledInATurnsLastTwoSeconds) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    Push("TurnStatus", Turn(kLocal, GetParam().counter));
    EXPECT_EQ(LoadPlayerTurn::diceActive, GetParam().tappable);
    // Turn sends 16 by default, and the record holds one less.
    EXPECT_EQ(LoadPlayerTurn::turnTimer, 15);
    engine::Button* dice = Seat(0)->profile->diceButton.front();
    EXPECT_EQ(dice->interactable, GetParam().tappable);
    EXPECT_EQ(Seat(0)->isMyturn, GetParam().tappable);
}

INSTANTIATE_TEST_SUITE_P(Counters, TurnCounterTest, testing::Values(CounterCase{1.5, false}, CounterCase{2, true}));

// Turn never sets "extraMove", so the second tick lacks the key and the record must keep the true
// from the first. The two log lines show that both ticks were handled.
TEST_F(RoomTest, ATurnTickWithoutExtraMoveKeepsThePreviousOne) {
    EnterTable();
    gs::Params extra = Turn(kLocal, 10);
    extra.SetBool("extraMove", true);
    Push("TurnStatus", extra);
    EXPECT_TRUE(LoadPlayerTurn::extraMove);
    Push("TurnStatus", Turn(kLocal, 9));
    EXPECT_TRUE(LoadPlayerTurn::extraMove);
    EXPECT_EQ(LogCount("turn Data: "), 2);
}

// A user named in "RemoveUser" and whether the local visit ends by it.
struct RemoveCase {
    const char* user;
    bool endsVisit;
};

class RemoveUserTest : public SessionTest, public testing::WithParamInterface<RemoveCase> {};

TEST_P(RemoveUserTest, OnlyTheLocalUserInAnyLetterCaseIsSentAway) {
    EnterTable();
    gs::Params p;
    p.SetUtfString("user", GetParam().user).SetUtfString("message", "You were removed for missing turns");
    Push("RemoveUser", p);
    // Push has stepped until the command was delivered, so a missing popup means the name was not
    // taken for the local user. An empty name counts as someone else.
    EXPECT_EQ(Popup::IsShowing(), GetParam().endsVisit);
    if (GetParam().endsVisit) {
        EXPECT_EQ(Popup::current.msg, "You were removed for missing turns");
    }
}

INSTANTIATE_TEST_SUITE_P(Users, RemoveUserTest,
                         testing::Values(RemoveCase{"ALICE", true}, RemoveCase{"alice", true}, RemoveCase{"bob", false},
                                         RemoveCase{"", false}));

// Two commands end the visit one after the other. The second replaces the text on display, and a
// single press then leads to the lobby with one leave sent, not one for each command.
TEST_F(RoomTest, BootPlayerAndGameFailEndTheVisitWithTheirTexts) {
    EnterTable();
    Push("GameFail");
    EXPECT_EQ(Popup::current.msg, "Unable to start game due to some issue.Please join another table.");
    gs::Params boot;
    boot.SetUtfString("message", "Not enough balance");
    Push("BootPlayer", boot);
    EXPECT_EQ(Popup::current.msg, "Not enough balance");
    Popup::instance()->BtnPressed(0);
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    SyncWithPeer();
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
}

// Seconds as the server sends them and the clock text expected for them.
struct ClockCase {
    int seconds;
    const char* text;
};

class TournamentClockTest : public SessionTest, public testing::WithParamInterface<ClockCase> {};

TEST_P(TournamentClockTest, TheClockShowsMinutesAndSeconds) {
    EnterTable();
    // The clock stays hidden until the first "TournamentTimer", even if that carries 0.
    EXPECT_FALSE(Find("tournamentTimerObject")->activeSelf());
    gs::Params p;
    p.SetInt("time", GetParam().seconds);
    Push("TournamentTimer", p);
    EXPECT_TRUE(Find("tournamentTimerObject")->activeSelf());
    EXPECT_EQ(TextOf("tournamentTimerText")->text, GetParam().text);
}

// There is no hour part: 3725 s is 62 times 60 plus 5 and reads "62:05". Both parts are padded to
// two digits, as 75 s shows with "01:15".
INSTANTIATE_TEST_SUITE_P(Times, TournamentClockTest,
                         testing::Values(ClockCase{75, "01:15"}, ClockCase{3725, "62:05"}, ClockCase{59, "00:59"},
                                         ClockCase{0, "00:00"}));

// A round trip in milliseconds and the colour its text must take.
struct LagCase {
    int lag;
    engine::Color colour;
};

class LagTest : public SessionTest, public testing::WithParamInterface<LagCase> {};

// The lag monitor measures real round trips; the exact values come through its event.
TEST_P(LagTest, ThePingTurnsYellowFrom500AndRedFrom800) {
    EnterTable();
    ServerLink::OnPongRecievedAction.Invoke(GetParam().lag);
    engine::Text* ping = TextOf("pingText");
    EXPECT_EQ(ping->text, std::to_string(GetParam().lag) + " ms");
    EXPECT_EQ(ping->color, GetParam().colour);
}

// The cases sit on both sides of each limit: 499 is green, 500 and 799 are yellow, 800 is red. The
// yellow is 235/255 green and 4/255 blue, written out as floats.
INSTANTIATE_TEST_SUITE_P(Lags, LagTest,
                         testing::Values(LagCase{499, {0, 1, 0, 1}}, LagCase{500, {1, 0.92156863f, 0.015686275f, 1}},
                                         LagCase{799, {1, 0.92156863f, 0.015686275f, 1}}, LagCase{800, {1, 0, 0, 1}}));

// The two banners follow different rules. The pong at 0 s shows both, the one at 5 s shows neither
// again, and the one at 11 s brings back just the small one. The gaps of 5 and 6 s also stay under
// the seven seconds without a pong that would drop the link.
TEST_F(RoomTest, AWeakLagShowsTheLargeBannerOnceAndTheSmallOneEveryTenSeconds) {
    EnterTable();
    ServerLink::OnPongRecievedAction.Invoke(600);
    EXPECT_TRUE(Find("weakConnectionObject")->activeSelf());
    EXPECT_TRUE(Find("weakSmallObject")->activeSelf());
    Run(5);  // both have hidden themselves
    ServerLink::OnPongRecievedAction.Invoke(600);
    EXPECT_FALSE(Find("weakSmallObject")->activeSelf());  // still within the ten seconds
    Run(6);
    ServerLink::OnPongRecievedAction.Invoke(600);
    EXPECT_TRUE(Find("weakSmallObject")->activeSelf());
    EXPECT_FALSE(Find("weakConnectionObject")->activeSelf());
    // 900 lies in the red range and shows a banner of its own.
    ServerLink::OnPongRecievedAction.Invoke(900);
    EXPECT_TRUE(Find("poorConenctionObject")->activeSelf());
}

// Follows one wait through several counts. The entry fee is shown without decimals ("5") and the
// win with two ("9.00"), and the group for two players is active while the one for three is not.
TEST_F(RoomTest, TheWaitingCountFillsTheWaitingScreen) {
    EnterTable();
    gs::Params p;
    p.SetInt("Count", 12)
        .SetDouble("boot", 5)
        .SetDouble("win", 9)
        .SetInt("totalPlayer", 2)
        .SetUtfString("gameType", "Classic");
    Push("WaitCounter", p);
    WaitingScreen* wait = WaitingScreen::instance();
    EXPECT_TRUE(wait->showWaitScreen());
    EXPECT_TRUE(Find("waitScreen")->activeSelf());
    EXPECT_EQ(TextOf("counterText")->text, "00:12");
    EXPECT_EQ(Find("waitScreen")->Find("bootText")->GetComponent<engine::Text>()->text, "Entry Fee : \u20B95");
    EXPECT_EQ(Find("waitScreen")->Find("winText")->GetComponent<engine::Text>()->text, "9.00");
    EXPECT_TRUE(Find("waitPlayers (2)")->activeSelf());
    EXPECT_FALSE(Find("waitPlayers (3)")->activeSelf());
    // The same record is sent again with a new count, so the other fields stay as they were.
    p.SetInt("Count", 5);
    Push("WaitCounter", p);
    EXPECT_EQ(TextOf("counterText")->text, "00:05");
    // A long wait shows minutes and seconds.
    p.SetInt("Count", 300);
    Push("WaitCounter", p);
    // 300 s is 5 times 60 and reads "05:00".
    EXPECT_EQ(TextOf("counterText")->text, "05:00");
    // Three counts arrived, but the event is logged once for the whole wait.
    EXPECT_EQ(EventCount("Waiting"), 1);
}

// A count of 0 with botsActive false means the game will not start: the leave notice shows, the
// room is left once and the lobby loads.
TEST_F(RoomTest, AWaitThatEndsWithoutBotsLeavesTheTable) {
    EnterTable();
    gs::Params p;
    p.SetInt("Count", 0).SetDouble("boot", 5).SetBool("botsActive", false);
    Push("WaitCounter", p);
    EXPECT_TRUE(WaitingScreen::instance()->showLeave());
    EXPECT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Lobby"; }));
    EXPECT_EQ(Sent(ClientOp::LeaveRoom).size(), 1u);
    EXPECT_EQ(EventCount("Waiting Discard"), 1);
}

TEST_F(RoomTest, AWaitThatEndsWithBotsClosesTheWaitingScreenAndStays) {
    EnterTable();
    gs::Params p;
    // A running count comes first, so that the 0 after it ends a wait that was really open.
    p.SetInt("Count", 3).SetDouble("boot", 5);
    Push("WaitCounter", p);
    p.SetInt("Count", 0).SetBool("botsActive", true);
    Push("WaitCounter", p);
    EXPECT_FALSE(WaitingScreen::instance()->showWaitScreen());
    EXPECT_FALSE(Find("waitScreen")->activeSelf());
    // Gives a leave or scene change started by mistake time to appear before the checks.
    Run(0.5);
    EXPECT_EQ(engine.activeSceneName(), scenes::kLudoScene);
    EXPECT_TRUE(Sent(ClientOp::LeaveRoom).empty());
}

TEST_F(RoomTest, TheFirstTurnClosesTheWaitingScreenAndTheEntryFeesCloseThePlayerWaitScreen) {
    EnterTable();
    EXPECT_TRUE(Find("waitScreen")->activeSelf());  // shown from the start
    // The collected fees close the "waitScreen" object and play the start sound. The
    // WaitingScreen's own flag is checked separately, after the first turn.
    Push("CollectBoot", gs::Params().SetDouble("amount", 20));
    EXPECT_EQ(LoadCollectBoot::collectBootAmount, 20);
    EXPECT_FALSE(Find("waitScreen")->activeSelf());
    EXPECT_EQ(audio.Count("start"), 1);
    Push("TurnStatus", Turn(kLocal, 10));
    EXPECT_FALSE(WaitingScreen::instance()->showWaitScreen());
}

// The notice and the marks match names differently: the notice accepts "Alice" for the local user,
// while the marks need the seat's exact name. That is why the command is sent twice.
TEST_F(RoomTest, AMissedTurnOfTheLocalUserShowsTheNoticeAndTheMarks) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    gs::Params miss;
    miss.SetUtfString("username", "Alice").SetInt("missCount", 2).SetBool("kickUser", false);
    Push("TurnMiss", miss);
    EXPECT_TRUE(Find("missObject")->activeSelf());
    EXPECT_EQ(TextOf("missTurnText")->text, "You have missed your 2 turn out of 5.");
    // The marks belong to the seat named exactly; "Alice" is not "alice".
    miss.SetUtfString("username", kLocal);
    Push("TurnMiss", miss);
    int shown = 0;
    for (engine::GameObject* mark : Seat(0)->missObject) shown += mark->activeSelf() ? 1 : 0;
    // For a count of 2 three marks are active, the same number as the turns left of the five in
    // the notice.
    EXPECT_EQ(shown, 3);
    Run(4);
    EXPECT_FALSE(Find("missObject")->activeSelf());
}

// While paused the room drops what the table sends, so on resuming it must ask for the whole
// state. Push still returns, because its own listener hears the command on the link before or
// after the room discards it.
TEST_F(RoomTest, WhilePausedEveryCommandButGetInfoIsDroppedAndResumingAsksForTheState) {
    EnterTable();
    Push("Info", Info({{kLocal}, {}, {"bob"}, {}}));
    engine.SetPaused(true);
    EXPECT_TRUE(GameRoom::isPause);
    Push("TurnStatus", Turn("bob", 10));
    // ResetRecords left this empty, so a name here would mean the turn got through.
    EXPECT_TRUE(LoadPlayerTurn::playerName.empty());
    Push("Info", Info({{kLocal}, {}, {"bob"}, {"carl"}}));
    EXPECT_EQ(LoadInfo::username.size(), 4u);
    // The dropped Info had carl in slot 3; the record still shows that slot empty.
    EXPECT_EQ(LoadInfo::username[3], "");

    // Resuming sends "getInfo" and holds the busy indicator under two keys. Both stay pending
    // until the answer arrives.
    engine.SetPaused(false);
    SyncWithPeer();
    EXPECT_EQ(Requests("getInfo").size(), 1u);
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("pau"));
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("re"));
    const std::string tokens = "[" + TokenJson(0, 5, 5) + "]";
    // The answer is accepted while isPause is still true, and handling it ends the pause. It
    // brings carl and the token at 5 onto the board.
    Push("getInfo", Info({{kLocal, tokens}, {}, {"bob"}, {"carl"}}));
    EXPECT_FALSE(GameRoom::isPause);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->busy());
    EXPECT_EQ(Seat(3)->username(), "carl");
    EXPECT_EQ(Seat(0)->tokens[0]->currentIndex(), 5);
    EXPECT_EQ(EventCount("Application Focus"), 1);
}

// The answer is honoured just during a pause; here it raises no event and the names stay as empty
// as ResetRecords left them.
TEST_F(RoomTest, AGetInfoAnswerOutsideAPauseIsIgnored) {
    EnterTable();
    int raised = 0;
    Subscription<> counting;
    counting.Set(GameRoom::OnInfoLoaded, [&] { ++raised; });
    Push("getInfo", Info({{kLocal}, {}, {"bob"}, {}}));
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(LoadInfo::username.empty());
}

TEST_F(RoomTest, TheBackKeyOpensTheExitPanel) {
    EnterTable();
    EXPECT_FALSE(Find("exitPanel")->activeSelf());
    // The key is queued and takes effect in the next frame, hence the step before the check.
    engine.input().QueueKey(engine::KeyCode::Escape);
    engine.Step(kFrame);
    EXPECT_TRUE(Find("exitPanel")->activeSelf());
}

TEST_F(RoomTest, APhraseGoesOutAsAPublicMessageRecord) {
    EnterTable();
    // The item is built by hand with nothing but its text set, and the selection event is raised
    // directly instead of through a tap.
    auto* item = Find("GameSession")->AddComponent<ChatMessageItem>();
    item->message = "Well played";
    ChatMessageItem::onSelected.Invoke(item);
    SyncWithPeer();
    const auto sent = Sent(ClientOp::PublicMessage);
    ASSERT_EQ(sent.size(), 1u);
    // The text is compared as a whole, so the order of the keys and the -1 for msgNumber are part
    // of what is checked.
    EXPECT_EQ(sent[0].params.GetUtfString("m").ValueOr(""), R"({"msgType":1,"msgNumber":-1,"message":"Well played"})");
}

}  // namespace
}  // namespace session_test
