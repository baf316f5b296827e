// The tournament panel in the real lobby scene against the scripted peer: the contest list and how
// each answer is merged into its rows, the rows' texts and countdowns, who may join, the join dialog,
// the join's answers and the unprompted result of a contest that found no opponents.

#include <gtest/gtest.h>
#include <strings.h>

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "lobby/Contest.h"
#include "lobby/ContestItem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "services/LoadingIndicator.h"
#include "services/Popup.h"
#include "ui/panels/Panel.h"

namespace lobby_test {
namespace {

using gs::test::ReceivedFrame;

// Builds contest lists as JSON, pushes them to the open panel as the peer would, and checks the
// rows, popups and requests that follow. A test first calls Open, which logs in and brings up the
// panel with a given user record, then List, which packs Detail values into a "gco" answer and
// waits until the rows match it. Joins go through a row's button and then the dialog, while the
// "jco" and "cjoi" messages are pushed by hand. GameStats::roomToJoin and the current popup are
// shared state that the tests read back.
struct Detail {
    // The defaults let a test write just what it varies: {"cup-10"} is a two-player contest with
    // fee 10, 600 seconds to its start, one prize of 18 and nobody joined. Arguments are
    // positional, so naming the joined players means spelling out the fee, player count and prizes
    // before them.
    Detail(std::string k, int start = 600, int fee = 10, int players = 2, std::vector<double> prizes = {18},
           std::vector<std::string> joined = {})
        : key(std::move(k)),
          startTimeRemaining(start),
          entryFee(fee),
          totalPlayer(players),
          winAmount(std::move(prizes)),
          joinedPlayers(std::move(joined)) {}
    std::string key;
    int startTimeRemaining;
    int entryFee;
    int totalPlayer;
    std::vector<double> winAmount;
    std::vector<std::string> joinedPlayers;
    std::string Json() const {
        nlohmann::json j;
        j["key"] = key;
        j["startTimeRemaining"] = startTimeRemaining;
        j["entryFee"] = entryFee;
        j["totalTime"] = 7200;  // the countdown window, longer than every start here
        j["totalPlayer"] = totalPlayer;
        // Derived from the prize list so the two can't disagree: {50, 30, 20} gives three winners.
        j["totalWinner"] = static_cast<int>(winAmount.size());
        j["winAmount"] = winAmount;
        j["isRunning"] = false;
        j["joinedPlayers"] = joinedPlayers;
        return j.dump();
    }
};

class ContestTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // An accepted join switches to this scene by name. An empty one is enough, because the
        // tests compare just the active scene's name.
        engine.RegisterScene("Tournament", [] {});
    }
    // The user record is shown before the panel is opened, so the wallet and the name that the
    // join checks use are in place by the time rows appear. A failed ASSERT here leaves this
    // helper but not the calling test.
    void Open(const UserRecord& record = UserRecord{}) {
        LogIn();
        OpenLobby();
        ShowUserDetails(record);
        Get<engine::Button>("tournamentsButton")->onClick.Invoke();
        engine.Step(kFrame);
        ASSERT_TRUE(Visible("tournamentPanel"));
    }
    Contest* contest() const { return Get<Contest>("tournamentPanel"); }
    // Pushes a "gco" answer and steps until the panel has merged it.
    void List(const std::vector<Detail>& details) {
        // The answer carries one JSON text per contest in the string array "d", not nested
        // parameters.
        std::vector<std::string> texts;
        for (const Detail& d : details) texts.push_back(d.Json());
        gs::Params answer;
        answer.SetUtfStringArray("d", texts);
        Push("gco", answer);
        // Merged once the rows hold exactly these contests with these players.
        ASSERT_TRUE(StepUntil([&] {
            const auto rows = contest()->Rows();
            // With equal sizes and distinct keys, finding a row for each detail also proves that
            // no old row is left over.
            if (rows.size() != details.size()) return false;
            for (const Detail& d : details) {
                bool found = false;
                for (ContestItem* r : rows) {
                    // The players are compared as well as the key, since a repeated contest would
                    // otherwise match its old row before the answer had been merged. A test that
                    // sends the same key twice must therefore change the players between the
                    // lists. Keys match without regard to case, because a row keeps the spelling
                    // it was created with.
                    found |= r->name.size() == d.key.size() && r->joinedPlayers() == d.joinedPlayers &&
                             strcasecmp(r->name.c_str(), d.key.c_str()) == 0;
                }
                if (!found) return false;
            }
            return true;
        }));
        // The row texts are refreshed by a frame that runs after the merge, so they can be read as
        // soon as this helper returns.
        engine.Step(kFrame);
    }
    ContestItem* Row(const std::string& name) const { return Get<ContestItem>(name); }
    static std::string Text(const engine::Text* t) { return t ? t->text : "<none>"; }
};

TEST_F(ContestTest, OpeningAsksForTheListAndItsRowsShowFeeFormatPrizesAndPlayersInFeeOrder) {
    Open();
    // The "c" entry stays pending from the opening of the panel until the list has arrived; the
    // check after List() sees it gone.
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("c"));
    const auto request = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "gco"); });
    ASSERT_TRUE(request.has_value());
    EXPECT_TRUE(request->params.GetParams("p").ValueOr(gs::Params()).Keys().empty());

    // Sent in the order 25, 0, 10, so the sorted result below can't be mistaken for the order of
    // arrival.
    List({{"cup-25", 600, 25, 4, {50, 30, 20}, {"LD1", "LD2"}},
          {"free-roll", 300, 0, 2, {1}, {}},
          {"cup-10", 900, 10, 2, {18}, {"LD3"}}});
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("c"));
    std::vector<std::string> order;
    for (ContestItem* r : contest()->Rows()) order.push_back(r->name);
    EXPECT_EQ(order, (std::vector<std::string>{"free-roll", "cup-10", "cup-25"}));

    struct Expected {
        const char* row;
        const char* fee;
        const char* battle;
        const char* prize;
        const char* joined;
    };
    // The row numbers follow the fee order too: cup-25 is sent first and still becomes number 3. A
    // fee of 0 reads "Free", and the prize is the sum of the winners' amounts with two decimals,
    // so 50 + 30 + 20 shows as "100.00".
    const Expected expected[] = {{"contestItem (1)", "Free", "1v1 BATTLE", "1.00", "0"},
                                 {"contestItem (2)", "10", "1v1 BATTLE", "18.00", "1"},
                                 {"contestItem (3)", "25", "3v3 BATTLE", "100.00", "2"}};
    for (const Expected& e : expected) {
        ContestItem* row = Row(e.row);
        ASSERT_NE(row, nullptr) << e.row;
        EXPECT_EQ(Text(row->entryFeeText), e.fee) << e.row;
        EXPECT_EQ(Text(row->totalPlayerText), e.battle) << e.row;
        EXPECT_EQ(Text(row->totalWinningText), e.prize) << e.row;
        EXPECT_EQ(Text(row->joinedPlayerText), e.joined) << e.row;
        // No list above names the logged-in user, so no row may carry the joined mark, even where
        // others have joined.
        EXPECT_FALSE(row->joinedButton->activeSelf()) << e.row;
        EXPECT_TRUE(row->gameObject()->activeInHierarchy()) << e.row;
    }
}

TEST_F(ContestTest, ARowCountsDownFromItsStartTimeAndAMergedListKeepsItsClock) {
    Open();
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, which makes all three fields of the clock
    // non-zero.
    List({{"cup-10", 3725}});
    ContestItem* row = Row("contestItem (1)");
    ASSERT_NE(row, nullptr);
    // List() ran one frame after the merge: the first text is one second under the start.
    EXPECT_EQ(Text(row->timerText), "01:02:04");
    // Sixty steps of kFrame take one second off the clock.
    for (int i = 0; i < 60; ++i) engine.Step(kFrame);
    EXPECT_EQ(Text(row->timerText), "01:02:03");

    // The same contest again, with a new start time: the row and its running clock stay.
    List({{"CUP-10", 100, 10, 2, {18}, {"LD9"}}});
    // The same pointer means the row was kept, not rebuilt, although the key now comes in
    // capitals. The contest is recognised without regard to case.
    EXPECT_EQ(Row("contestItem (1)"), row);
    EXPECT_EQ(Text(row->joinedPlayerText), "1");
    // The new start of 100 is ignored; taking it over would make the clock jump to 00:01.
    EXPECT_EQ(row->startTimeRemaining, 3725);
    engine.Step(kFrame);
    // The number of frames that List() needed is not fixed, so the seconds are left out. From
    // 01:02:03 there are three seconds to spare before the minute changes.
    EXPECT_EQ(Text(row->timerText).substr(0, 5), "01:02");
}

TEST_F(ContestTest, AContestNoLongerListedLosesItsRowAndANewOneIsAdded) {
    Open();
    List({{"cup-10"}, {"cup-25", 600, 25}});
    ContestItem* kept = Row("contestItem (1)");
    List({{"cup-10"}, {"cup-50", 600, 50}});
    const auto rows = contest()->Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The row that is still listed survives as the same object, while cup-25 makes way for cup-50
    // in one merge.
    EXPECT_EQ(rows[0], kept);
    EXPECT_EQ(rows[1]->name, "cup-50");
    EXPECT_EQ(Text(rows[1]->entryFeeText), "50");
    EXPECT_EQ(Row("contestItem (2)"), rows[1]);  // the number of the removed row is used again
}

TEST_F(ContestTest, WhoMayJoinAlreadyJoinedAndTooLittleMoneyShowPopupsAndSendNothing) {
    UserRecord poor;
    // The two parts of the wallet add up to 5, which puts the fees below on both sides of the
    // limit: 5 is affordable and 10 is not.
    poor.amount = 4;
    poor.withdrawAmount = 1;
    Open(poor);
    // Sorted by fee this gives free-roll (1), mine (2), cup-5 (3) and cup-10 (4), which is how the
    // rows are addressed below.
    List({{"free-roll", 600, 0}, {"cup-5", 600, 5}, {"cup-10", 600, 10}, {"mine", 600, 1, 2, {1}, {kUser}}});

    Row("contestItem (4)")->join->onClick.Invoke();  // 10 rupees, 5 in the wallet
    EXPECT_TRUE(Popup::IsShowing());
    EXPECT_EQ(Popup::current.title, "warning");
    EXPECT_EQ(Popup::current.msg, "Insufficient Amount");
    Popup::Dismiss();

    ContestItem* mine = Row("contestItem (2)");
    ASSERT_EQ(mine->name, "mine");
    EXPECT_TRUE(mine->isFound);
    EXPECT_TRUE(mine->joinedButton->activeSelf());
    // A later list without the user: the row still knows.
    List({{"free-roll", 600, 0}, {"cup-5", 600, 5}, {"cup-10", 600, 10}, {"mine", 600, 1, 2, {1}, {}}});
    mine->join->onClick.Invoke();
    // The fee of 1 is within the balance of 5, so this refusal can come only from the remembered
    // membership.
    EXPECT_EQ(Popup::current.title, "warning");
    EXPECT_EQ(Popup::current.msg, "You are in this tournament");
    Popup::Dismiss();
    EXPECT_FALSE(Visible("joinNowObject"));

    Row("contestItem (3)")->join->onClick.Invoke();  // a fee equal to the balance is enough
    engine.Step(kFrame);
    EXPECT_FALSE(Popup::IsShowing());
    EXPECT_TRUE(Visible("joinNowObject"));
    EXPECT_EQ(TextOf("entryFreeText"), "Entry Fee 5");
    EXPECT_EQ(contest()->tourName, "cup-5");
    // The round trip lets anything already sent reach the peer before the count. Opening the
    // dialog must not send the join; that is left to its own button.
    SyncWithPeer();
    EXPECT_EQ(CountExtensions("jco"), 0u);
}

TEST_F(ContestTest, AFreeContestCanBeJoinedWithNoMoneyAndAnAcceptedJoinLoadsTheTournament) {
    UserRecord broke;
    broke.amount = 0;
    broke.withdrawAmount = 0;
    Open(broke);
    // A fee of 0 passes the balance check even when both parts of the wallet are 0.
    List({{"free-roll-1700000000", 600, 0}});
    Row("contestItem (1)")->join->onClick.Invoke();
    engine.Step(kFrame);
    ASSERT_TRUE(Visible("joinNowObject"));
    EXPECT_EQ(TextOf("entryFreeText"), "Entry Fee 0");
    Get<engine::Button>("joinNowButton")->onClick.Invoke();
    // The click itself sets the flag and the loading entry, before any frame runs or the peer
    // replies.
    EXPECT_TRUE(contest()->isJoining);
    EXPECT_TRUE(LoadingIndicator::StaticInstance()->IsPending("c"));
    const auto request = peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "jco"); });
    ASSERT_TRUE(request.has_value());
    const gs::Params p = request->params.GetParams("p").ValueOr(gs::Params());
    // The contest is identified by its name alone, sent in full with its numeric suffix.
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"n"}));
    EXPECT_EQ(p.GetUtfString("n").ValueOr(""), "free-roll-1700000000");

    gs::Params answer;
    answer.SetBool("status", true).SetUtfString("gamename", "contest-free-roll-1700000000-1");
    Push("jco", answer);
    ASSERT_TRUE(StepUntil([&] { return engine.activeSceneName() == "Tournament"; }));
    // The room comes from the answer's "gamename", not from the contest key that was sent.
    EXPECT_EQ(GameStats::roomToJoin, "contest-free-roll-1700000000-1");
}

TEST_F(ContestTest, ARefusedJoinClosesTheDialogFreesTheScreenAndSaysWhy) {
    Open();
    List({{"cup-10"}});
    Row("contestItem (1)")->join->onClick.Invoke();
    Get<engine::Button>("joinNowButton")->onClick.Invoke();
    // Waiting for the request keeps the exchange in its natural order: the refusal is pushed after
    // the peer has seen the join.
    ASSERT_TRUE(peer.WaitFor([](const ReceivedFrame& f) { return IsExtension(f, "jco"); }).has_value());
    gs::Params answer;
    answer.SetBool("status", false).SetUtfString("m", "This contest is about to start. Please join the next one.");
    Push("jco", answer);
    // The answer clears isJoining, which makes the flag a reliable sign that the refusal has been
    // handled. The extra frame below lets the dialog's closing show in the scene.
    ASSERT_TRUE(StepUntil([&] { return !contest()->isJoining; }));
    engine.Step(kFrame);
    EXPECT_FALSE(Visible("joinNowObject"));
    EXPECT_FALSE(LoadingIndicator::StaticInstance()->IsPending("c"));
    EXPECT_EQ(Popup::current.msg, "This contest is about to start. Please join the next one.");
    EXPECT_EQ(engine.activeSceneName(), "Lobby");
}

TEST_F(ContestTest, AContestThatFoundNoOpponentsSaysSoAndASuccessfulOneSaysNothing) {
    Open();
    List({{"cup-10"}});
    gs::Params started;
    // A true "s" must leave no trace, so this case needs something later in the stream to wait
    // for.
    started.SetBool("s", true);
    Push("cjoi", started);
    // Pushes arrive in order: once this list is merged, the result before it has been handled.
    List({{"cup-10", 600, 10, 2, {18}, {"LD7"}}});
    EXPECT_FALSE(Popup::IsShowing());

    gs::Params failed;
    failed.SetBool("s", false);
    Push("cjoi", failed);
    ASSERT_TRUE(StepUntil([] { return Popup::IsShowing(); }));
    // This title has a capital W, unlike the "warning" of the join checks, and the comparison is
    // case-sensitive.
    EXPECT_EQ(Popup::current.title, "Warning");
    EXPECT_EQ(Popup::current.msg, "Users are not available. Please join another contest!");
    EXPECT_FALSE(Object("processingObject")->activeSelf());
}

}  // namespace
}  // namespace lobby_test
