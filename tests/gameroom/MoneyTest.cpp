// A game's money on a real store: fees from deposit first, then winnings; bots staked by the house;
// prizes to winnings with the house's share; refunds to where the fees came from; the ledger balances.

#include <gtest/gtest.h>

#include <filesystem>

#include "server/game/Money.h"
#include "server/store/Community.h"
#include "server/store/Crypto.h"

namespace server::game {
namespace {

using store::Purse;

class MoneyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() / ("ludo-money-test-" + store::RandomToken(6) + ".db");
        auto opened = store::Store::Open(path_.string());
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
        store_.reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix, ec);
    }
    // An account with `deposit` paise of play money and `winnings` paise of earlier winnings.
    int64_t Account(const std::string& name, int64_t deposit, int64_t winnings) {
        store::NewAccount a;
        a.username = name;
        a.phone = "9" + std::to_string(100000000 + static_cast<int>(name.size()) * 7 + name.back());
        a.nickname = name;
        a.startingPaise = deposit;
        auto created = store_->CreateAccount(a, 1000);
        EXPECT_TRUE(created);
        if (winnings > 0) {
            store::Movement m{store::TxnKind::GameWin, created->id, "earlier", "success", {}};
            m.legs = {{0, Purse::Issued, -winnings}, {created->id, Purse::Winnings, winnings}};
            EXPECT_TRUE(store_->Money().Post(m, 1000));
        }
        return created->id;
    }
    store::Balances Of(int64_t id) { return *store_->Money().BalancesOf(id); }
    int64_t House(Purse purse) { return *store_->Money().BalanceOf(0, purse); }

    std::filesystem::path path_;
    std::unique_ptr<store::Store> store_;
};

TEST_F(MoneyTest, FeesComeFromTheDepositFirstAndAShortPurseMovesNothing) {
    const int64_t a = Account("a", 600, 1000);
    const int64_t b = Account("b", 500, 0);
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

TEST_F(MoneyTest, PayoutCreditsWinningsGivesTheHouseItsShareAndCountsTheGame) {
    const int64_t a = Account("a", 1000, 0);
    const int64_t b = Account("b", 1000, 0);
    CollectFees(*store_, "g2", {{"a", a, 1000}, {"b", b, 1000}}, 2000);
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
    EXPECT_EQ((*history)[0].kind, store::TxnKind::GameWin);
    EXPECT_EQ((*history)[0].paise, 1800);
    EXPECT_EQ((*history)[1].kind, store::TxnKind::GameEntry);
    EXPECT_EQ((*history)[1].paise, -1000);
}

TEST_F(MoneyTest, BotPrizesGoBackToTheHouse) {
    const int64_t a = Account("a", 1000, 0);
    CollectFees(*store_, "g3", {{"a", a, 1000}, {"BOT2", 0, 1000}}, 2000);
    PayoutJob job{"g3", ludo::rules::Mode::kScore, {{"a", a, 0, 2}, {"BOT2", 0, 1800, 1}}, 200};
    ASSERT_TRUE(PayOut(*store_, job, 3000));
    EXPECT_EQ(Of(a).Total(), 0);
    EXPECT_EQ(House(Purse::Commission), -1000 + 1800 + 200);
    EXPECT_EQ(House(Purse::Pot), 0);
}

TEST_F(MoneyTest, RefundPutsFeesBackWhereTheyCameFrom) {
    const int64_t a = Account("a", 300, 900);
    const auto outcomes = CollectFees(*store_, "g4", {{"a", a, 1000}, {"BOT1", 0, 1000}}, 2000);
    ASSERT_TRUE(Refund(*store_, RefundJob{"g4", outcomes}, 2500));
    EXPECT_EQ(Of(a).deposit, 300);
    EXPECT_EQ(Of(a).winnings, 900);
    EXPECT_EQ(House(Purse::Pot), 0);
    EXPECT_EQ(House(Purse::Commission), 0);
}

TEST_F(MoneyTest, FeesOfAGameInterruptedByACrashAreRefundedOnceWithANotice) {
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

    EXPECT_EQ(RefundInterruptedGames(*store_, 5000), 1);
    EXPECT_EQ(Of(a).deposit, 300);
    EXPECT_EQ(Of(a).winnings, 900);
    EXPECT_EQ(Of(b).deposit, 2500);
    EXPECT_EQ(Of(c).Total(), 1400);
    EXPECT_EQ(House(Purse::Pot), 0);
    auto notices = store::NoticesOf(store_->Db(), b, 5);
    ASSERT_TRUE(notices);
    ASSERT_EQ(notices->size(), 1u);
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

}  // namespace
}  // namespace server::game
