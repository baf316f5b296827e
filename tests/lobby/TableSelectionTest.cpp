// Table selection and quick join in the real lobby scene against the scripted peer: the list of
// entry fees per mode and player count, the player counts from the rooms of the group "default",
// the mode totals, and the join with its balance check, its request and its answers.

#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "app/Settings.h"
#include "core/ServerLink.h"
#include "lobby/GameSelectionManager.h"
#include "lobby/LudoBootSelection.h"
#include "lobby/LudoTableCreation.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace lobby_test {
namespace {

using gs::test::MakeRoom;
using gs::test::ReceivedFrame;

std::string Table(double boot, double commission, int seats, int winners) {
    return "{\"boot\":" + std::to_string(boot) + ",\"commission\":" + std::to_string(commission) +
           ",\"type\":\"x\",\"totalPlayer\":" + std::to_string(seats) +
           ",\"totalWinPlayer\":" + std::to_string(winners) + "}";
}

// The variables of a room as the lobby reads them: fee, seats and the score, quick, turbo and
// ninja flags. Without flags the room is a classic one.
gs::Params Vars(double fee, int seats, bool it = false, bool iqm = false, bool tm = false, bool nm = false) {
    gs::Params vars;
    vars.SetDouble("ef", fee)
        .SetInt("totalPlayer", seats)
        .SetBool("it", it)
        .SetBool("iqm", iqm)
        .SetBool("tm", tm)
        .SetBool("nm", nm);
    return vars;
}

// Opens the lobby with a fixed set of tables and offers the list as plain rows, so that a test can
// press a button and compare what the player would see.
class TableSelectionTest : public LobbyTest {
  protected:
    // The order matters: the user has to be logged in and the lobby open before the peer pushes
    // answers to it. The record decides the balance that a join is checked against. Rooms are not
    // pushed here, so until a test calls PushRooms the entries show no players.
    void Open(const UserRecord& record = UserRecord{}) {
        LogIn();
        OpenLobby();
        ShowUserDetails(record);
        // Three classic tables have two seats and one has four, which lets the tests see the list
        // being filtered. The quick list is empty on purpose, for the empty view. Each of the
        // other modes has a single two-seat table.
        gs::Params atd;
        atd.SetUtfStringArray("cl",
                              {Table(10, 10, 2, 1), Table(10, 10, 4, 2), Table(10.5, 10, 2, 1), Table(5, 20, 2, 1)})
            .SetUtfStringArray("sc", {Table(2, 15, 2, 1)})
            .SetUtfStringArray("qi", {})
            .SetUtfStringArray("t", {Table(5, 20, 2, 1)})
            .SetUtfStringArray("ni", {Table(20, 20, 2, 1)})
            .SetUtfString("link", "{}")
            .SetUtfString("limit", "{}");
        Push("atd", atd);
        ASSERT_TRUE(StepUntil([] { return UserStats::classicTable.size() == 4; }));
    }

    // The rooms of the group "default" as the server lists them when the lobby subscribes.
    void PushRooms() {
        // The user counts are picked so that sums give their source away. Two-seat classic rooms
        // hold 2 + 1 + 1 = 4 players, of which 3 are at fee 10 and 1 at fee 10.5; the four-seat
        // room holds 3. Room 35 carries two mode flags and room 37 is a ninja room with four
        // seats, the two special cases of the counting rules.
        gs::Params group;
        group.SetUtfString("g", "default")
            .SetParamsArray("rooms", {
                                         MakeRoom(31, "c2-a", "default", Vars(10, 2), 2),
                                         MakeRoom(32, "c2-b", "default", Vars(10, 2), 1),
                                         MakeRoom(33, "c4", "default", Vars(10, 4), 3),
                                         MakeRoom(34, "c2-half", "default", Vars(10.5, 2), 1),
                                         MakeRoom(35, "score-turbo", "default", Vars(10, 2, true, false, true), 5),
                                         MakeRoom(36, "quick", "default", Vars(10, 2, false, true), 4),
                                         MakeRoom(37, "ninja4", "default", Vars(20, 4, false, false, false, true), 2),
                                     });
        peer.Push(0, gs::ServerOp::GroupSubscribed, group);
        ASSERT_TRUE(StepUntil([] { return ServerLink::GetGroupRooms("default").size() == 7; }));
    }

    // A button by name, or by "object/child/…" path from a named object.
    void Press(const std::string& name) {
        // A path is cut at its first slash: "tablePanel/card/closeButton" looks up the object
        // "tablePanel" and then finds "card/closeButton" below it. This reaches buttons whose own
        // name is not unique in the scene.
        const auto slash = name.find('/');
        engine::GameObject* o =
            slash == std::string::npos ? Object(name) : Object(name.substr(0, slash))->Find(name.substr(slash + 1));
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        // A failed ASSERT leaves only this helper, not the calling test, so the name is printed to
        // tell which press went wrong.
        ASSERT_NE(button, nullptr) << name;
        button->onClick.Invoke();
    }

    // The list's entries in order.
    std::vector<LudoBootSelection*> Entries() const {
        std::vector<LudoBootSelection*> out;
        engine::GameObject* content = Get<GameSelectionManager>("TableSelection")->content;
        // Child 0 is a fixed part of the list and no entry, so the count starts at 1.
        for (std::size_t i = 1; i < content->childCount(); ++i) {
            engine::GameObject* row = content->GetChild(i);
            // A destroyed row can still hang under its parent for a while. Without this check a
            // rebuilt list would appear to hold its old and new entries together.
            if (!row->destroyed()) out.push_back(row->GetComponent<LudoBootSelection>());
        }
        return out;
    }

    // One entry as the player sees it. The defaulted comparison covers all four members, and
    // GoogleTest finds PrintTo by argument lookup, so a mismatch prints readable rows instead of
    // bytes.
    struct Row {
        std::string boot, win, players;
        bool live;
        bool operator==(const Row&) const = default;
        friend void PrintTo(const Row& r, std::ostream* os) {
            *os << "{" << r.boot << ", " << r.win << ", " << r.players << ", " << (r.live ? "live" : "empty") << "}";
        }
    };
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        // The object named emptyObject is active for entries that have players and inactive for
        // those with none, which is why its state is stored as "live".
        for (auto* e : Entries())
            rows.push_back({e->bootText->text, e->winText->text, e->userCountText->text, e->emptyObject->activeSelf()});
        return rows;
    }

    // The join logic sits on the same scene object as the list, so both are fetched under the name
    // "TableSelection".
    LudoTableCreation* creation() const { return Get<LudoTableCreation>("TableSelection"); }
};

// Prizes are shown with two decimals while boots keep their shortest form: 10 x 2 less ten percent
// is "18.00", 10.5 x 2 less ten percent is "18.90", and 5 x 2 less twenty percent is "8.00". The
// three players at boot 10 are the 2 and 1 of rooms 31 and 32.
TEST_F(TableSelectionTest, TheClassicTwoPlayerListShowsItsTablesPrizesAndMatchingPlayers) {
    Open();
    PushRooms();
    Press("classicTwoButton");
    engine.Step(kFrame);

    EXPECT_TRUE(Get<Panel>("tablePanel")->isActive());
    EXPECT_EQ(TextOf("gameTypeText"), "CLASSIC MODE");
    EXPECT_EQ(TextOf("totalPlayerText"), "2");
    EXPECT_EQ(TextOf("totalWinText"), "1");
    EXPECT_FALSE(Object("noObject")->activeSelf());
    // Four-seat tables are left out; rooms count only toward the entry of their exact fee, seats
    // and mode (the score-and-turbo room and the quick room count toward none).
    const std::vector<Row> expected{
        {"10", "18.00", "Players: 3", true}, {"10.5", "18.90", "Players: 1", true}, {"5", "8.00", "Players: 0", false}};
    EXPECT_EQ(Rows(), expected);
    std::vector<std::string> names;
    for (auto* e : Entries()) names.push_back(e->gameObject()->name());
    EXPECT_EQ(names, (std::vector<std::string>{"bootItem (1)", "bootItem (2)", "bootItem (3)"}));
}

// A changed user count has to reach the open list by itself, without a button being pressed again.
TEST_F(TableSelectionTest, CountsFollowTheRoomGroupAndThePlayerCountButtonsSwitchTheList) {
    Open();
    PushRooms();
    Press("classicTwoButton");
    gs::Params count;
    // Room 31 goes from 2 to 6 users. With the one user of room 32, the first entry must then show
    // 7.
    count.SetInt("r", 31).SetInt("uc", 6).SetInt("sc", 0);
    peer.Push(0, gs::ServerOp::UserCountChange, count);
    ASSERT_TRUE(StepUntil([&] { return !Entries().empty() && Entries()[0]->userCount() == 7; }));
    // The refresh must replace or update the entries, not append to them, so there are still
    // three.
    EXPECT_EQ(Entries().size(), 3u);

    Press("fourPlayerButton");
    engine.Step(kFrame);
    EXPECT_EQ(TextOf("totalPlayerText"), "4");
    // Boot 10, four players, commission 10: the winners share 36.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"10", "36.00", "Players: 3", true}}));
    EXPECT_EQ(Entries()[0]->totalWinnerPlayer, 2);
    EXPECT_EQ(Entries()[0]->totalPlayer, TotalPlayer::FOUR);
}

// No rooms are pushed, so the ninja entry shows 0 players. Its prize is 20 x 2 = 40 less twenty
// percent, 32.00.
TEST_F(TableSelectionTest, ModesWithoutTablesShowTheEmptyView) {
    Open();
    Press("quickButton");
    engine.Step(kFrame);
    EXPECT_EQ(TextOf("gameTypeText"), "QUICK MODE");
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(Visible("noObject"));

    // Moving from a mode without tables to one with a table must also take the empty view away
    // again.
    Press("ninjaButton");
    engine.Step(kFrame);
    EXPECT_EQ(TextOf("gameTypeText"), "NINJA MODE");
    EXPECT_EQ(Rows(), (std::vector<Row>{{"20", "32.00", "Players: 0", false}}));
    EXPECT_TRUE(Entries()[0]->isNinjaMode);
    EXPECT_FALSE(Visible("noObject"));
}

// The mode totals add up rooms of every fee, unlike the list entries: the 4 players of the
// two-seat classic total include the one at fee 10.5.
TEST_F(TableSelectionTest, ModeButtonsShowThePlayersOfEachModesRooms) {
    Open();
    PushRooms();
    // Score before turbo: the room with both flags counts toward the score total. The four-seat
    // ninja room counts nowhere.
    EXPECT_EQ(TextOf("classicTwoPlayerCountText"), "4 players");
    EXPECT_EQ(TextOf("classicFourPlayerCountText"), "3 players");
    EXPECT_EQ(TextOf("pointPlayerCountText"), "5 players");
    EXPECT_EQ(TextOf("quickPlayerCountText"), "4 players");
    EXPECT_EQ(TextOf("turboPlayerCountText"), "0 players");
    EXPECT_EQ(TextOf("ninjaPlayerCountText"), "0 players");

    // Room 35 was the only room in the score total, so its removal has to bring that total from 5
    // down to 0.
    gs::Params gone;
    gone.SetInt("r", 35);
    peer.Push(0, gs::ServerOp::RoomRemoved, gone);
    ASSERT_TRUE(StepUntil([&] { return TextOf("pointPlayerCountText") == "0 players"; }));
}

// The two user flags and whether the deposit panel should open once the warning is closed.
struct CoinsCase {
    const char* name;
    bool test;
    bool admin;
    bool depositOpens;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class NotEnoughCoinsTest : public TableSelectionTest, public testing::WithParamInterface<CoinsCase> {};

TEST_P(NotEnoughCoinsTest, ATooDearTableShowsThePopupAndThenTheDepositPanel) {
    const CoinsCase& c = GetParam();
    // The balance is the sum of both amounts, 9.99 + 0, one hundredth short of the boot of 10
    // chosen below.
    UserRecord poor;
    poor.amount = 9.99;
    poor.withdrawAmount = 0;
    poor.isTestUser = c.test;
    poor.isAdminUser = c.admin;
    Open(poor);
    Press("classicTwoButton");
    engine.Step(kFrame);
    Entries()[0]->button->onClick.Invoke();  // boot 10

    ASSERT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg,
              "Sorry, you can't enter this game room since you don't have enough coins. The min entry fee is 10");
    EXPECT_EQ(Popup::current.btnsActionText, std::vector<std::string>{"Ok"});
    // Button 0 is "Ok". The deposit panel follows from this press, not from the refused join
    // itself.
    Popup::instance()->BtnPressed(0);
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_EQ(Get<Panel>("depositPanel")->isActive(), c.depositOpens);
    // Waiting until the peer has received everything sent so far gives the zero count its meaning;
    // a request still on its way would otherwise be missed.
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("ltc"), 0u);
    // Despite its name, canClick is true while a join is out and false when a new one may start. A
    // join refused for lack of coins must leave it false.
    EXPECT_FALSE(creation()->canClick);
}

// Only a user with both flags is kept from the deposit panel; either flag alone changes nothing.
INSTANTIATE_TEST_SUITE_P(Users, NotEnoughCoinsTest,
                         testing::Values(CoinsCase{"Player", false, false, true},
                                         CoinsCase{"TestOnly", true, false, true},
                                         CoinsCase{"AdminOnly", false, true, true},
                                         CoinsCase{"TestAndAdmin", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one join from the press through the request and the server's answer to the loaded game
// scene.
TEST_F(TableSelectionTest, AJoinSendsOneRequestAndItsAnswerLoadsTheGameWithTheRoom) {
    UserRecord exact;
    exact.amount = 4;
    exact.withdrawAmount = 1;  // a boot equal to the balance is allowed
    Open(exact);
    Press("classicTwoButton");
    engine.Step(kFrame);
    // Index 2 is the boot of 5, after 10 and 10.5. The pointer is used again for a second press,
    // so the list must not be rebuilt in between.
    LudoBootSelection* five = Entries()[2];
    five->button->onClick.Invoke();
    EXPECT_TRUE(creation()->canClick);
    // The indicator keeps the join under the key "p" until the answer comes.
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("p"));
    Entries()[0]->button->onClick.Invoke();  // ignored: boot 10 is too dear, and one join is out
    // Clears the screen so that the repeated press below is held back by the pending join and not
    // by a popup.
    Popup::Dismiss();
    five->button->onClick.Invoke();
    SyncWithPeer();
    ASSERT_EQ(CountExtensions("ltc"), 1u);

    const auto request = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "ltc"); });
    ASSERT_TRUE(request.has_value());
    const gs::Params p = request->params.GetParams("p").ValueOr(gs::Params());
    const app::Settings& settings = app::Settings::Current();
    // The keys are compared in order and in full, so an added, missing or moved key fails. The
    // login marker comes last, and its name is taken from the settings.
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"entryFee", "totalPlayer", "isPrivate", "isTournament", "isQuickMode",
                                                  "isTurboMode", "isNinjaMode", "totalWinnerPlayer", "commission",
                                                  settings.loginMarkerKey}));
    // Each fallback differs from the expected value, 0 for the numbers and true for the flags, so
    // a missing or mistyped key fails instead of passing by accident.
    EXPECT_EQ(p.GetDouble("entryFee").ValueOr(0), 5.0);
    EXPECT_EQ(p.GetInt("totalPlayer").ValueOr(0), 2);
    EXPECT_FALSE(p.GetBool("isPrivate").ValueOr(true));
    EXPECT_FALSE(p.GetBool("isTournament").ValueOr(true));
    EXPECT_EQ(p.GetInt("totalWinnerPlayer").ValueOr(0), 1);
    EXPECT_EQ(p.GetDouble("commission").ValueOr(0), 20.0);
    EXPECT_EQ(p.GetUtfString(settings.loginMarkerKey).ValueOr(""), settings.loginMarkerValue);

    // On success "n" carries the room's name, which has to be kept for the game scene to join.
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("n", "ludo-7");
    Push("ltc", answer);
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Ludo"; }));
    EXPECT_EQ(GameStats::roomToJoin, "ludo-7");
    EXPECT_TRUE(UserStats::stopwatch.isRunning());
    EXPECT_EQ(UserStats::totalPlayer, TotalPlayer::TWO);
    EXPECT_EQ(UserStats::tokenColor, TokenColor::BLUE);
}

// The plain user record must cover the score table's boot of 2; otherwise the press would end in
// the coins popup and no request would be sent.
TEST_F(TableSelectionTest, ARefusedJoinShowsTheServersTextAndAllowsAnotherTry) {
    Open();
    Press("scoreButton");
    engine.Step(kFrame);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_TRUE(Entries()[0]->isTour);
    Entries()[0]->button->onClick.Invoke();
    // The refusal is pushed only after the request has arrived, so that it answers a join that is
    // really pending.
    ASSERT_TRUE(peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "ltc"); }).has_value());

    gs::Params refusal;
    refusal.SetBool("s", false).SetUtfString("m", "This table is not available.");
    Push("ltc", refusal);
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "This table is not available.");
    // Both marks of a pending join must be gone after a refusal. If canClick stayed true, the
    // second try below would be ignored.
    EXPECT_FALSE(creation()->canClick);
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("p"));
    EXPECT_EQ(engine.activeSceneName(), "Lobby");

    Popup::Dismiss();
    Entries()[0]->button->onClick.Invoke();
    SyncWithPeer();
    // The count covers the whole session: the refused request and the new one.
    EXPECT_EQ(CountExtensions("ltc"), 2u);
}

// The panel must stay closed when room counts change later, since the room group keeps reporting
// to the lobby after the list is gone.
TEST_F(TableSelectionTest, ClosingTheListStopsItsRefreshes) {
    Open();
    Press("classicTwoButton");
    engine.Step(kFrame);
    Press("tablePanel/card/closeButton");
    engine.Step(1);
    EXPECT_FALSE(Get<Panel>("tablePanel")->isActive());
    PushRooms();  // a room-group change no longer reopens or rebuilds the list
    engine.Step(kFrame);
    EXPECT_FALSE(Get<Panel>("tablePanel")->isActive());
}

}  // namespace
}  // namespace lobby_test
