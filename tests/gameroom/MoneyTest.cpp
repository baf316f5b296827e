// A game's money on a real store: fees from deposit first, then winnings; bots staked by the house;
// prizes to winnings with the house's share; refunds to where the fees came from; the ledger balances.

#include <gtest/gtest.h>

#include <filesystem>

#include "server/game/Money.h"
#include "server/store/Community.h"
#include "server/store/Crypto.h"
#include "server/store/Nodes.h"
#include "tests/support/Services.h"

namespace server::game {
namespace {

using store::Purse;

// Each test runs once per store kind, on a scratch store of its own. TearDown checks the ledger
// after the test body, so a movement that loses or creates money fails the test even if no
// expectation looks at that purse.
class MoneyTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) {
            // Leaves store_ null, so TearDown skips the ledger check but still removes the scratch
            // store.
            GTEST_SKIP() << scratch_.skipReason;
        }
        auto opened = store::Store::Open(scratch_.location);
        ASSERT_TRUE(opened) << opened.Error().message;
        store_ = std::move(*opened);
    }
    void TearDown() override {
        if (store_) {
            auto report = store_->Money().CheckInvariant();
            ASSERT_TRUE(report);
            std::string problems;
            for (const auto& p : report->problems) problems += p + "\n";
            EXPECT_TRUE(report->ok) << problems;
        }
        // The store is closed before its scratch data is removed.
        store_.reset();
        scratch_.Remove();
    }
    // An account with `deposit` paise of play money and `winnings` paise of earlier winnings.
    int64_t Account(const std::string& name, int64_t deposit, int64_t winnings) {
        store::NewAccount a;
        a.username = name;
        // Ten digits derived from the name's length and last character: "a" gives 100000000 + 7 +
        // 97, so 9100000104. Names used in one test need different sums, or they would share a
        // phone.
        a.phone = "9" + std::to_string(100000000 + static_cast<int>(name.size()) * 7 + name.back());
        a.nickname = name;
        a.startingPaise = deposit;
        auto created = store_->CreateAccount(a, 1000);
        EXPECT_TRUE(created);
        if (winnings > 0) {
            store::Movement m{store::TxnKind::GameWin, created->id, "earlier", "success", {}};
            // Earlier winnings come out of the house's Issued purse (account 0), so the two legs
            // sum to zero and the ledger stays balanced.
            m.legs = {{0, Purse::Issued, -winnings}, {created->id, Purse::Winnings, winnings}};
            EXPECT_TRUE(store_->Money().Post(m, 1000));
        }
        return created->id;
    }
    store::Balances Of(int64_t id) { return *store_->Money().BalancesOf(id); }
    int64_t House(Purse purse) { return *store_->Money().BalanceOf(0, purse); }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<store::Store> store_;
};

TEST_P(MoneyTest, FeesComeFromTheDepositFirstAndAShortPurseMovesNothing) {
    const int64_t a = Account("a", 600, 1000);
    const int64_t b = Account("b", 500, 0);
    // Player a pays 600 from deposit and 400 from winnings. Player b has 500 against a fee of 1000
    // and pays nothing, not even a part. The bot, with account id 0, is staked from Commission, so
    // the pot holds 1000 + 1000 and Commission stands at -1000.
    const auto outcomes = CollectFees(*store_, "g1", {{"a", a, 1000}, {"b", b, 1000}, {"BOT1", 0, 1000}}, 2000);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].paid);
    EXPECT_EQ(outcomes[0].fromDeposit, 600);
    EXPECT_EQ(outcomes[0].fromWinnings, 400);
    EXPECT_FALSE(outcomes[1].paid);
    EXPECT_TRUE(outcomes[2].paid) << "the house stakes the bot";
    EXPECT_EQ(Of(a).deposit, 0);
    EXPECT_EQ(Of(a).winnings, 600);
    EXPECT_EQ(Of(b).Total(), 500);
    EXPECT_EQ(House(Purse::Pot), 2000);
    EXPECT_EQ(House(Purse::Commission), -1000);
}

TEST_P(MoneyTest, PayoutCreditsWinningsGivesTheHouseItsShareAndCountsTheGame) {
    const int64_t a = Account("a", 1000, 0);
    const int64_t b = Account("b", 1000, 0);
    CollectFees(*store_, "g2", {{"a", a, 1000}, {"b", b, 1000}}, 2000);
    // The prize of 1800 and the house's 200 add up to the pot of 2000, which is why Pot ends at
    // zero.
    PayoutJob job{"g2", ludo::rules::Mode::kClassic, {{"a", a, 1800, 1}, {"b", b, 0, 2}}, 200};
    ASSERT_TRUE(PayOut(*store_, job, 3000));
    EXPECT_EQ(Of(a).winnings, 1800);
    EXPECT_EQ(Of(a).Total(), 1800);
    EXPECT_EQ(Of(b).Total(), 0);
    EXPECT_EQ(House(Purse::Pot), 0);
    EXPECT_EQ(House(Purse::Commission), 200);
    auto account = store_->FindAccountById(a);
    ASSERT_TRUE(account && account->has_value());
    EXPECT_EQ((*account)->totalGames, 1);
    EXPECT_EQ((*account)->gamesWon, 1);
    EXPECT_EQ((*account)->classicWins, 1);
    auto history = store_->Money().HistoryOf(a, 10);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 3u);  // sign-up money, entry, prize
    // History comes newest first, so the prize precedes the entry; money leaving the player is
    // negative.
    EXPECT_EQ((*history)[0].kind, store::TxnKind::GameWin);
    EXPECT_EQ((*history)[0].paise, 1800);
    EXPECT_EQ((*history)[1].kind, store::TxnKind::GameEntry);
    EXPECT_EQ((*history)[1].paise, -1000);
}

TEST_P(MoneyTest, BotPrizesGoBackToTheHouse) {
    const int64_t a = Account("a", 1000, 0);
    CollectFees(*store_, "g3", {{"a", a, 1000}, {"BOT2", 0, 1000}}, 2000);
    PayoutJob job{"g3", ludo::rules::Mode::kScore, {{"a", a, 0, 2}, {"BOT2", 0, 1800, 1}}, 200};
    ASSERT_TRUE(PayOut(*store_, job, 3000));
    EXPECT_EQ(Of(a).Total(), 0);
    // The stake took 1000 from Commission; the bot's prize of 1800 and the share of 200 both
    // return there, leaving 1000.
    EXPECT_EQ(House(Purse::Commission), -1000 + 1800 + 200);
    EXPECT_EQ(House(Purse::Pot), 0);
}

TEST_P(MoneyTest, RefundPutsFeesBackWhereTheyCameFrom) {
    const int64_t a = Account("a", 300, 900);
    const auto outcomes = CollectFees(*store_, "g4", {{"a", a, 1000}, {"BOT1", 0, 1000}}, 2000);
    // The outcomes carry how each fee was split, here 300 from deposit and 700 from winnings, so
    // the refund can restore both purses exactly. The bot's stake goes back to Commission.
    ASSERT_TRUE(Refund(*store_, RefundJob{"g4", outcomes}, 2500));
    EXPECT_EQ(Of(a).deposit, 300);
    EXPECT_EQ(Of(a).winnings, 900);
    EXPECT_EQ(House(Purse::Pot), 0);
    EXPECT_EQ(House(Purse::Commission), 0);
}

TEST_P(MoneyTest, FeesOfAGameInterruptedByACrashAreRefundedOnceWithANotice) {
    const int64_t a = Account("a", 300, 900);
    const int64_t b = Account("b", 2500, 0);
    // g5 was running when the server died; g6 had ended and paid out; g7 had been refunded already.
    CollectFees(*store_, "g5", {{"a", a, 1000}, {"b", b, 2500}, {"BOT1", 0, 1000}}, 2000);
    const int64_t c = Account("c", 1000, 0);
    CollectFees(*store_, "g6", {{"c", c, 500}, {"BOT2", 0, 500}}, 2000);
    ASSERT_TRUE(PayOut(*store_, PayoutJob{"g6", ludo::rules::Mode::kClassic, {{"c", c, 900, 1}, {"BOT2", 0, 0, 2}}, 100},
                       2100));
    const auto g7 = CollectFees(*store_, "g7", {{"c", c, 200}}, 2200);
    ASSERT_TRUE(Refund(*store_, RefundJob{"g7", g7}, 2300));

    // The result counts games, not fees: g5 had three entries but counts as one.
    EXPECT_EQ(RefundInterruptedGames(*store_, 5000), 1);
    EXPECT_EQ(Of(a).deposit, 300);
    EXPECT_EQ(Of(a).winnings, 900);
    EXPECT_EQ(Of(b).deposit, 2500);
    // 1000 - 500 + 900 from g6 makes 1400; the 200 for g7 went out and came back once. Refunding
    // g6 or g7 again would raise this.
    EXPECT_EQ(Of(c).Total(), 1400);
    EXPECT_EQ(House(Purse::Pot), 0);
    auto notices = store::NoticesOf(store_->Db(), b, 5);
    ASSERT_TRUE(notices);
    ASSERT_EQ(notices->size(), 1u);
    // The notice shows rupees while the ledger keeps paise: 2500 becomes 25.
    EXPECT_EQ(notices->front().message, "Your entry fee of \u20B925 for an interrupted game was refunded.");
    EXPECT_EQ(store::NoticesOf(store_->Db(), a, 5)->front().message,
              "Your entry fee of \u20B910 for an interrupted game was refunded.");
    // The ledger says why, under the game's id.
    auto history = store_->Money().HistoryOf(b, 5);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->front().kind, store::TxnKind::GameRefund);
    EXPECT_EQ(history->front().orderId, "g5");
    EXPECT_EQ(history->front().status, "interrupted");
    // A second start finds nothing left to refund.
    EXPECT_EQ(RefundInterruptedGames(*store_, 6000), 0);
    EXPECT_EQ(Of(b).deposit, 2500);
}

// The node of a cluster that ran the game was claimed as dead by another, which refunded the pot: the
// node's payout then changes nothing and fails, its fees are refused and marked as the fence's doing, and
// the statistics are not counted.
TEST_P(MoneyTest, AClaimedNodesPayoutAndFeesAreRefusedAndChangeNothing) {
    const int64_t a = Account("a", 1000, 0);
    const int64_t b = Account("b", 1000, 0);
    // Two more handles on the same database play the two nodes, while store_ reads the outcome
    // from outside.
    auto node = store::Store::Open(scratch_.location);
    auto survivor = store::Store::Open(scratch_.location);
    ASSERT_TRUE(node && survivor);
    ASSERT_TRUE(store::RegisterNode(**node, "alpha", "", 1000));
    ASSERT_TRUE(store::RegisterNode(**survivor, "beta", "", 1000));
    const std::string game = store::GameIdPrefix("alpha") + "1-room-x";
    auto fees = CollectFees(**node, game, {{"a", a, 1000}, {"b", b, 1000}}, 2000);
    ASSERT_TRUE(fees[0].paid && fees[1].paid);
    // The claim returns both fees, so from here each player is back at 1000 and the pot is empty.
    ASSERT_TRUE(store::ReapNode(**survivor, "alpha", "beta", "", 2500)->claimed);

    // The payout has to fail as a whole: a prize credited on top of the refund would leave a with
    // 2800.
    EXPECT_FALSE(PayOut(**node, PayoutJob{game, ludo::rules::Mode::kClassic, {{"a", a, 1800, 1}, {"b", b, 0, 2}}, 200},
                        3000));
    EXPECT_EQ(Of(a).Total(), 1000);
    EXPECT_EQ(Of(b).Total(), 1000);
    EXPECT_EQ(House(Purse::Pot), 0);
    EXPECT_EQ(House(Purse::Commission), 0);
    EXPECT_EQ((*store_->FindAccountById(a))->totalGames, 0);
    EXPECT_FALSE(Refund(**node, RefundJob{game, fees}, 3100));
    EXPECT_EQ(Of(a).Total(), 1000) << "the refund is the survivor's, once";
    // A new game id and a purse that covers the fee leave the claim on alpha as the reason for
    // refusal, which `fenced` tells apart from a short purse.
    auto again = CollectFees(**node, store::GameIdPrefix("alpha") + "2-room-y", {{"a", a, 500}}, 3200);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].paid);
    EXPECT_TRUE(again[0].fenced);
    EXPECT_EQ(Of(a).Total(), 1000);
}

// The generator puts the store kind's name into each test's name, so a failure shows which backend
// it came from.
INSTANTIATE_TEST_SUITE_P(Backends, MoneyTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::game
