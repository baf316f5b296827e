// The transaction history of the real lobby scene: the answer of "getUserTransaction" pushed by the
// scripted peer, the filter's choices and the rows' views.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LobbyFixture.h"
#include "game/replay/ReplayOpener.h"
#include "game/replay/ReplayPlayer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Text.h"
#include "scenes/ReplayScene.h"
#include "ui/panels/Panel.h"
#include "util/SessionRecords.h"
#include "wallet/TransactionHistory.h"
#include "wallet/TransactionItemList.h"

namespace lobby_test {
namespace {

// Builds one transaction as the server's JSON text. The order id is the transaction id with an "O"
// in front, so a test can tell which of the two a row uses. The date and time are the same in all
// rows, so the order seen in a list cannot come from them.
std::string Row(const std::string& id, double amount, bool debited, const std::string& type,
                const std::string& status) {
    return nlohmann::json{{"order_id", "O" + id}, {"amount", amount},   {"transaction_id", id}, {"date", "2026-01-02"},
                          {"time", "10:15:00"},   {"debited", debited}, {"type", type},         {"status", status}}
        .dump();
}

// Opens the history panel with empty lists and gives tests the answer, the filter and the rows on
// display.
class TransactionHistoryTest : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        LogIn();
        OpenLobby();
        // The four lists are static and outlive a test's scene. Rows left by an earlier test would
        // disturb the totals that Answer waits for.
        for (auto* list : {&TransactionHistory::referralList, &TransactionHistory::gameList,
                           &TransactionHistory::depositList, &TransactionHistory::withdrawList})
            list->clear();
        history_ = Get<TransactionHistory>("TransactionHistory");
        ASSERT_NE(history_, nullptr);
        Get<Panel>("transactionPanel")->Activate();
        engine.Step(kFrame);
    }
    // The arguments follow the answer's keys: referrals, games, deposits, withdrawals. The history
    // shows them in a different order.
    void Answer(const std::vector<std::string>& r, const std::vector<std::string>& g, const std::vector<std::string>& d,
                const std::vector<std::string>& w) {
        gs::Params answer;
        answer.SetUtfStringArray("r", r).SetUtfStringArray("g", g).SetUtfStringArray("d", d).SetUtfStringArray("w", w);
        Push("getUserTransaction", answer);
        // The wait below ends when the four lists together hold this many rows. With a total of 0
        // it could end before the answer was handled, so an answer without rows is not allowed
        // here.
        const size_t total = r.size() + g.size() + d.size() + w.size();
        ASSERT_GT(total, 0u);
        ASSERT_TRUE(StepUntil([&] {
            return TransactionHistory::referralList.size() + TransactionHistory::gameList.size() +
                       TransactionHistory::depositList.size() + TransactionHistory::withdrawList.size() ==
                   total;
        }));
        engine.Step(kFrame);  // let the destroyed rows go
    }
    // The rows under the list (not its fixed first child), in order.
    std::vector<TransactionItemList*> Shown() const {
        std::vector<TransactionItemList*> rows;
        engine::GameObject* parent = Object("transactionParent");
        // Child 0 is fixed and skipped. A missing parent gives an empty result instead of a crash.
        for (std::size_t i = 1; parent && i < parent->childCount(); ++i) {
            engine::GameObject* child = parent->GetChild(i);
            // Changing the filter destroys the old rows, which may stay attached for a moment and
            // must not be counted.
            if (!child->destroyed()) rows.push_back(child->GetComponent<TransactionItemList>());
        }
        return rows;
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (auto* row : Shown()) ids.push_back(row->transactionId());
        return ids;
    }
    bool EmptyViewShown() const { return Object("noTransactionObject")->activeSelf(); }
    // The option is the index in the dropdown: 0 all, 1 deposits, 2 withdrawals, 3 games, 4
    // referrals. The frame after it lets the rows of the previous choice go.
    void Filter(int option) {
        history_->transactionDropdown->SetValue(option);
        engine.Step(kFrame);
    }

    // Belongs to the scene and is looked up anew in each SetUp; the fixture does not own it.
    TransactionHistory* history_ = nullptr;
};

// Withdrawals are the only rows here, so the empty view under "All" must depend on all four lists
// and not just on the others.
TEST_F(TransactionHistoryTest, OnlyWithdrawalsUnderAllShowTheirRowsAndHideTheEmptyView) {
    Answer({}, {}, {}, {Row("11", 200, true, "Withdrawal", "pending"), Row("12", 300, true, "Withdrawal", "success")});
    EXPECT_EQ(Ids(), (std::vector<std::string>{"11", "12"}));
    EXPECT_FALSE(EmptyViewShown());
}

TEST_F(TransactionHistoryTest, TheFilterShowsOneListOrAllInTheirOrder) {
    Answer({Row("1", 5, false, "Referral bonus", "success")}, {Row("2", 10, true, "Game entry", "success")},
           {Row("3", 100, false, "Deposit", "success")}, {Row("4", 50, true, "Withdrawal", "success")});
    const std::vector<std::string> options = history_->transactionDropdown->options;
    ASSERT_EQ(options, (std::vector<std::string>{"All", "Deposit", "Withdraw", "Games", "Referral"}));
    // Indexed by the dropdown's option. "All" joins the lists as games, withdrawals, deposits,
    // referrals, which is neither the order of the answer's keys nor that of the dropdown.
    const std::vector<std::vector<std::string>> expected = {{"2", "4", "3", "1"}, {"3"}, {"4"}, {"2"}, {"1"}};
    // Counts down because the history starts on "All". Beginning with option 4 makes every step a
    // real change of choice, and "All" is checked after the narrower filters have been used.
    for (int option = 4; option >= 0; --option) {
        SCOPED_TRACE(options[static_cast<size_t>(option)]);
        Filter(option);
        EXPECT_EQ(Ids(), expected[static_cast<size_t>(option)]);
        EXPECT_FALSE(EmptyViewShown());
    }
}

// A game's row carries its game id and a Replay badge; pressing it opens the replay scene, which asks
// the server for that game's record. Other rows open nothing.
TEST_F(TransactionHistoryTest, AGamesRowOpensItsReplay) {
    // The replay scene has to be known to the engine before the press that loads it.
    engine.RegisterScene(scenes::kReplayScene, scenes::BuildReplayScene);
    Answer({}, {Row("7", 1.8, false, "Winnings", "success")}, {Row("8", 100, false, "Deposit", "success")}, {});
    // Games come before deposits under "All", so row 0 is the game and row 1 the deposit.
    const auto rows = Shown();
    ASSERT_EQ(rows.size(), 2u);
    // The replay is found by the order id "O7", not by the transaction id "7".
    EXPECT_EQ(rows[0]->replayGameId(), "O7");
    EXPECT_TRUE(rows[0]->replayBadge->activeSelf());
    EXPECT_EQ(rows[1]->replayGameId(), "");
    EXPECT_FALSE(rows[1]->replayBadge->activeSelf());
    rows[0]->resultButton->onClick.Invoke();
    ASSERT_TRUE(StepUntil([this] { return Get<ReplayPlayer>("ReplayPlayer") != nullptr; }));
    EXPECT_EQ(GameStats::replayGameId, "O7");
    // Looks through the received frames for the request with this game's id under "p". A frame
    // without that field yields an empty text and is passed over.
    ASSERT_TRUE(StepUntil([this] {
        for (const auto& f : peer.Frames())
            if (IsExtension(f, "rpg") &&
                f.params.GetParams("p").ValueOr(gs::Params()).GetUtfString("id").ValueOr("") == "O7")
                return true;
        return false;
    }));
}

// The profile's "Replay my last game" asks for the list of recorded games and opens the newest.
TEST_F(TransactionHistoryTest, TheProfileOpensTheLatestGamesReplay) {
    engine.RegisterScene(scenes::kReplayScene, scenes::BuildReplayScene);
    // The button lies in a part of the profile that starts out hidden, so the object and all its
    // parents are switched on before it is used.
    auto* opener = Get<ReplayOpener>("lastReplayButton");
    ASSERT_NE(opener, nullptr);
    // The button is on the profile's details, shown when the player opens them.
    for (engine::GameObject* o = opener->gameObject(); o; o = o->parent()) o->SetActive(true);
    engine.Step(kFrame);
    opener->OpenLatest();
    // The list is pushed only once the request for it has arrived, so that it answers the opener's
    // own question.
    ASSERT_TRUE(StepUntil([this] { return CountExtensions("rpl") == 1; }));
    // G2 comes first and also has the later finishedAt, 2 against 1, so it is the newest by either
    // measure.
    gs::Params list;
    list.SetBool("s", true).SetUtfStringArray("games",
                                              {R"({"gameId":"G2","mode":"classic","finishedAt":2,"version":1})",
                                               R"({"gameId":"G1","mode":"classic","finishedAt":1,"version":1})"});
    Push("rpl", list);
    ASSERT_TRUE(StepUntil([this] { return Get<ReplayPlayer>("ReplayPlayer") != nullptr; }));
    EXPECT_EQ(GameStats::replayGameId, "G2");
}

// The empty view depends on the chosen list, not on the whole history: there is a game, yet the
// deposits show nothing. Choosing games afterwards must bring the row back and hide the view
// again.
TEST_F(TransactionHistoryTest, AnEmptyChoiceShowsTheEmptyView) {
    Answer({}, {Row("2", 10, true, "Game entry", "success")}, {}, {});
    Filter(1);  // deposits
    EXPECT_TRUE(Ids().empty());
    EXPECT_TRUE(EmptyViewShown());
    Filter(3);  // games
    EXPECT_EQ(Ids(), (std::vector<std::string>{"2"}));
    EXPECT_FALSE(EmptyViewShown());
}

// Amounts get two decimals, so 12.5 reads "12.50", and the date and time are joined by a space.
TEST_F(TransactionHistoryTest, RowsShowIdAmountDateCreditIconAndFailedStatusInRed) {
    Answer({}, {}, {Row("77", 50, false, "Deposit", "FAILED"), Row("78", 12.5, true, "Deposit", "pending")}, {});
    const auto rows = Shown();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->transactionIdText->text, "#77");
    EXPECT_EQ(rows[0]->amountText->text, "50.00");
    EXPECT_EQ(rows[0]->dateText->text, "2026-01-02 10:15:00");
    EXPECT_EQ(rows[0]->typeText->text, "Deposit");
    EXPECT_EQ(rows[0]->statusText->text, "FAILED");
    EXPECT_EQ(rows[0]->statusText->color, (engine::Color{1, 0, 0, 1}));
    // The object called debitedIcon is shown for credits: it is active where "debited" is false
    // and hidden on the debited row below.
    EXPECT_TRUE(rows[0]->debitedIcon->activeSelf());
    EXPECT_EQ(rows[1]->amountText->text, "12.50");
    // Red is kept for the failed status; a pending one must have some other colour.
    EXPECT_NE(rows[1]->statusText->color, (engine::Color{1, 0, 0, 1}));
    EXPECT_FALSE(rows[1]->debitedIcon->activeSelf());
}

// Ten rows at eight to a page make two pages, the second holding the last two.
TEST_F(TransactionHistoryTest, RowsArePagedAndAMissingListIsEmpty) {
    std::vector<std::string> games;
    for (int i = 1; i <= 10; ++i) games.push_back(Row(std::to_string(i), i, true, "Game entry", "success"));
    // This answer is pushed directly because Answer would send the other lists as empty arrays,
    // while here their keys are to be absent altogether.
    gs::Params answer;
    answer.SetUtfStringArray("g", games);  // no "r", "d" or "w"
    Push("getUserTransaction", answer);
    // Ten rows exist at once whichever page is open; paging only switches them on and off.
    ASSERT_TRUE(StepUntil([&] { return Shown().size() == 10; }));
    ASSERT_EQ(history_->pageSize, 8);
    EXPECT_EQ(history_->pageCount(), 2);
    EXPECT_EQ(TextOf("pageText"), "1 / 2");
    // Index 7 is the eighth row and the last of the first page; index 8 is the first of the second
    // page and stays hidden.
    EXPECT_TRUE(Shown()[7]->gameObject()->activeSelf());
    EXPECT_FALSE(Shown()[8]->gameObject()->activeSelf());
    // Pages are counted from 0 in the call but from 1 in the text, so page 1 reads "2 / 2".
    history_->ShowPage(1);
    EXPECT_EQ(TextOf("pageText"), "2 / 2");
    EXPECT_FALSE(Shown()[0]->gameObject()->activeSelf());
    EXPECT_TRUE(Shown()[9]->gameObject()->activeSelf());
    EXPECT_TRUE(TransactionHistory::depositList.empty());
}

}  // namespace
}  // namespace lobby_test
