// Player protection in the store, on a clock the test moves: deposit limits (a lowered limit holds at
// once, a raised one 24 hours later, deposits over a limit are refused with what is left named), the
// self-exclusion that only gets longer, and the 18+ confirmation for money seats; and the yearly tax
// statement's financial year.

#include "server/store/Protection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "server/store/Crypto.h"
#include "server/store/Deposits.h"
#include "server/store/Ledger.h"
#include "server/store/Store.h"
#include "server/store/TaxStatement.h"
#include "tests/support/Services.h"

namespace server::store {
namespace {

constexpr int64_t kNow = 1767225600;  // 2026-01-01 00:00 UTC
constexpr int kIndia = 330;           // minutes east of UTC
constexpr int64_t kHour = 3600;

// One account in a store file of its own. The helpers take the time as an argument, so a test can
// look at the same account hours or years later without waiting.
class ProtectionStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random part keeps test processes that run at the same time from opening each other's
        // file.
        path_ = std::filesystem::temp_directory_path() / ("ludo-protection-test-" + RandomToken(6) + ".db");
        auto opened = Store::Open(path_.string());
        ASSERT_TRUE(opened) << opened.Error().message;
        store_ = std::move(*opened);
        NewAccount account;
        account.username = "LD1";
        account.phone = "9876500001";
        account.email = "ld1@example.com";
        account.nickname = "Asha";
        auto created = store_->CreateAccount(account, kNow);
        ASSERT_TRUE(created);
        id_ = created->id;
    }
    void TearDown() override {
        store_.reset();
        // SQLite may leave a write-ahead log and a shared-memory file beside the database. The
        // store is closed first; removing a file that does not exist is no error here.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix);
    }
    DepositLimit Day(int64_t now) {
        auto p = ProtectionOf(*store_, id_, now);
        EXPECT_TRUE(p);
        // The daily limit is the first entry of `limits`. On a failed read an empty limit is
        // returned, so the test reports the failure instead of reading a missing value.
        return p ? p->limits[0] : DepositLimit{};
    }
    std::string Refusal(int64_t paise, int64_t now) {
        auto r = DepositRefusal(*store_, id_, paise, now, kIndia);
        EXPECT_TRUE(r);
        // The outer result says whether the store could be read, the inner one whether there is a
        // refusal. An empty string therefore means the deposit is allowed, unless the check above
        // has already failed the test.
        return r && *r ? **r : "";
    }

    std::filesystem::path path_;
    std::unique_ptr<Store> store_;
    int64_t id_ = 0;
};

TEST_F(ProtectionStoreTest, ALoweredLimitHoldsAtOnceAndARaisedOneAfterADay) {
    EXPECT_EQ(Refusal(100000, kNow), "") << "no limit: anything within the table limits";
    ASSERT_TRUE(SetDepositLimit(*store_, id_, LimitPeriod::kDay, 50000, kNow));  // ₹500, from none: a lowering
    EXPECT_EQ(Day(kNow).limitPaise, 50000);
    // The amounts are in paise and the message is in rupees: 50000 paise is ₹500, and with nothing
    // deposited yet the whole limit is left.
    EXPECT_EQ(Refusal(60000, kNow), "This deposit is over your daily limit of ₹500: you can add ₹500 more now.");

    // Open and paid orders count against the limit.
    ASSERT_TRUE(Deposits(store_->Db(), store_->Money()).Create(id_, 30000, "upi", kNow + 10));
    EXPECT_EQ(Day(kNow + 20).depositedPaise, 30000);
    EXPECT_EQ(Refusal(30000, kNow + 20), "This deposit is over your daily limit of ₹500: you can add ₹200 more now.");
    // 30000 + 20000 is exactly the limit, which is still allowed; only going over it is refused.
    EXPECT_EQ(Refusal(20000, kNow + 20), "");

    // A raise waits 24 hours; until then the old limit holds.
    auto raised = SetDepositLimit(*store_, id_, LimitPeriod::kDay, 100000, kNow + kHour);
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->limitPaise, 50000);
    EXPECT_EQ(raised->pendingPaise, 100000);
    // The day of waiting runs from the request, made at hour 1, so the raise takes hold at hour 25
    // and not at hour 24.
    EXPECT_EQ(raised->pendingFrom, kNow + kHour + 24 * kHour);
    // One hour before the raise is due, the old limit is still the one reported.
    EXPECT_EQ(Day(kNow + 24 * kHour).limitPaise, 50000);
    EXPECT_NE(Refusal(30000, kNow + 2 * kHour), "");
    EXPECT_EQ(Day(kNow + 25 * kHour).limitPaise, 100000);
    // -1 stands for no waiting change. 0 could not, because a limit of 0 means none and may itself
    // be waiting, as after the removal further down.
    EXPECT_EQ(Day(kNow + 25 * kHour).pendingPaise, -1);
    // The window is the last 24 hours, not the calendar day. The order was made 10 seconds after
    // kNow, so at hour 25 its 30000 no longer count and 90000 fits under 100000.
    EXPECT_EQ(Refusal(90000, kNow + 25 * kHour), "") << "the order of a day ago is out of the day's window";

    // Lowering holds at once and drops nothing else; removing the limit is a raise too.
    ASSERT_TRUE(SetDepositLimit(*store_, id_, LimitPeriod::kDay, 10000, kNow + 26 * kHour));
    EXPECT_EQ(Day(kNow + 26 * kHour).limitPaise, 10000);
    // Removing the limit is requested at hour 27 and so takes hold at hour 51; until then the
    // 10000 stays in force.
    ASSERT_TRUE(SetDepositLimit(*store_, id_, LimitPeriod::kDay, 0, kNow + 27 * kHour));
    EXPECT_EQ(Day(kNow + 27 * kHour).limitPaise, 10000);
    EXPECT_EQ(Day(kNow + 51 * kHour).limitPaise, 0);
}

TEST_F(ProtectionStoreTest, WeeklyAndMonthlyLimitsCountTheirOwnWindows) {
    ASSERT_TRUE(SetDepositLimit(*store_, id_, LimitPeriod::kWeek, 100000, kNow));
    ASSERT_TRUE(SetDepositLimit(*store_, id_, LimitPeriod::kMonth, 150000, kNow));
    ASSERT_TRUE(Deposits(store_->Db(), store_->Money()).Create(id_, 90000, "upi", kNow));
    // The 90000 of three days ago are still inside the week, which leaves 10000 of 100000, or
    // ₹100.
    EXPECT_EQ(Refusal(20000, kNow + 3 * 24 * kHour), "This deposit is over your weekly limit of ₹1000: you can add ₹100 more now.");
    ASSERT_TRUE(Deposits(store_->Db(), store_->Money()).Create(id_, 50000, "upi", kNow + 8 * 24 * kHour));
    // By day 9 the first order has left the week, where 50000 + 20000 would fit. Both orders are
    // still in the month: 140000 of 150000 are used, so the monthly limit is the one named, with
    // ₹100 left.
    EXPECT_EQ(Refusal(20000, kNow + 9 * 24 * kHour), "This deposit is over your monthly limit of ₹1500: you can add ₹100 more now.");
}

TEST_F(ProtectionStoreTest, ASelfExclusionNamesItsEndRefusesMoneyAndCannotBeShortened) {
    auto until = SelfExclude(*store_, id_, kNow + 7 * 24 * kHour, kNow);
    ASSERT_TRUE(until);
    EXPECT_EQ(*until, kNow + 7 * 24 * kHour);
    // A shorter one later changes nothing.
    auto again = SelfExclude(*store_, id_, kNow + 24 * kHour, kNow + kHour);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, kNow + 7 * 24 * kHour);
    // The end is midnight UTC on 8 January, shown with the 330 minutes of India added, hence
    // 05:30.
    EXPECT_EQ(Refusal(10000, kNow + kHour),
              "You have excluded yourself from deposits and money games until 8 Jan 2026, 05:30.");
    auto seat = MoneyPlayRefusal(*store_, id_, 100, false, kNow + kHour, kIndia);
    ASSERT_TRUE(seat && *seat);
    EXPECT_EQ(**seat, "You have excluded yourself from money games until 8 Jan 2026, 05:30. Free games stay open.");
    // The same call with a fee of 0: the exclusion looks at the stake and lets a free seat
    // through.
    auto free = MoneyPlayRefusal(*store_, id_, 0, false, kNow + kHour, kIndia);
    ASSERT_TRUE(free);
    EXPECT_FALSE(*free) << "free games stay open";
    // It ends on time; for good it never does.
    EXPECT_EQ(Refusal(10000, kNow + 7 * 24 * kHour), "");
    // Set after the first exclusion has run out. The check 3000 days later shows that it is still
    // in force and that the message gives no end date.
    ASSERT_TRUE(SelfExclude(*store_, id_, kExcludedForGood, kNow + 8 * 24 * kHour));
    EXPECT_NE(Refusal(10000, kNow + 3000 * 24 * kHour).find("for good"), std::string::npos);
}

TEST_F(ProtectionStoreTest, MoneySeatsNeedThe18PlusConfirmationWhereItIsAsked) {
    // The fourth argument says whether the confirmation is asked for. The account has not
    // confirmed yet, so only this flag makes the difference between this call and the next one.
    auto before = MoneyPlayRefusal(*store_, id_, 100, true, kNow, kIndia);
    ASSERT_TRUE(before && *before);
    EXPECT_EQ(**before, kConfirmAdultText);
    auto play = MoneyPlayRefusal(*store_, id_, 100, false, kNow, kIndia);
    ASSERT_TRUE(play);
    EXPECT_FALSE(*play) << "not asked in play-money mode";
    ASSERT_TRUE(ConfirmAdult(*store_, id_, kNow));
    auto after = MoneyPlayRefusal(*store_, id_, 100, true, kNow, kIndia);
    ASSERT_TRUE(after);
    EXPECT_FALSE(*after);
    // The time of the confirmation is kept, not just the fact.
    EXPECT_EQ(ProtectionOf(*store_, id_, kNow)->adultConfirmedAt, kNow);
}

}  // namespace
}  // namespace server::store

namespace server::store {
namespace {

// The yearly statement counts the ledger's movements of its financial year only (April to March in the
// operator's time zone) and the TDS of the year's withdrawals.
TEST_F(ProtectionStoreTest, TheTaxStatementCountsOneFinancialYear) {
    // 1 April 2026 00:00 in India is 31 March 2026 18:30 UTC.
    const int64_t aprilFirst = 1774981800;
    // A financial year goes by the calendar year it starts in. One second before April begins in
    // India it is still 2025, although both moments fall on 31 March in UTC.
    EXPECT_EQ(FinancialYearOf(aprilFirst - 1, kIndia), 2025);
    EXPECT_EQ(FinancialYearOf(aprilFirst, kIndia), 2026);
    // Moves one amount between two purses, taking it from the first and giving it to the second,
    // so the legs always cancel out. The ASSERT inside ends only this lambda, not the whole test.
    const auto post = [&](TxnKind kind, Purse from, int64_t fromOwner, Purse to, int64_t toOwner, int64_t paise,
                          int64_t at) {
        Movement m;
        m.kind = kind;
        m.account = id_;
        m.legs = {{fromOwner, from, -paise}, {toOwner, to, paise}};
        ASSERT_TRUE(store_->Money().Post(m, at).HasValue());
    };
    // A minute before the year changes. If the year were cut at midnight UTC, this deposit and the
    // ones after it would land in the same year.
    post(TxnKind::Deposit, Purse::Gateway, 0, Purse::Deposit, id_, 50000, aprilFirst - 60);  // last year
    post(TxnKind::Deposit, Purse::Gateway, 0, Purse::Deposit, id_, 20000, aprilFirst + 60);
    post(TxnKind::GameEntry, Purse::Deposit, id_, Purse::Pot, 0, 1000, aprilFirst + 120);
    post(TxnKind::GameWin, Purse::Pot, 0, Purse::Winnings, id_, 1800, aprilFirst + 180);
    post(TxnKind::Withdrawal, Purse::Winnings, id_, Purse::Gateway, 0, 1800, aprilFirst + 240);

    auto last = TaxStatementOf(*store_, id_, 2025, kIndia);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->depositedPaise, 50000);
    EXPECT_EQ(last->prizesPaise, 0);
    auto year = TaxStatementOf(*store_, id_, 2026, kIndia);
    ASSERT_TRUE(year);
    EXPECT_EQ(year->from, aprilFirst);
    // Only the deposit made after the change of year; the 50000 from a minute before it belong to
    // the statement for 2025.
    EXPECT_EQ(year->depositedPaise, 20000);
    EXPECT_EQ(year->entryFeesPaise, 1000);
    EXPECT_EQ(year->prizesPaise, 1800);
    EXPECT_EQ(year->withdrawnPaise, 1800);
    // 1800 withdrawn against 20000 deposited would give a negative figure, which is held at 0, and
    // so no TDS is due either.
    EXPECT_EQ(year->netWinningsPaise, 0) << "withdrawals below deposits are no net winnings";
    EXPECT_EQ(year->tdsPaise, 0);
}

// Two deposit requests of one player at the same moment, on two connections (two nodes, or two store
// threads): the daily limit fits only one of them, and only one order is made.
class DepositLimitRaceTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) GTEST_SKIP() << scratch_.skipReason;
        // Loops over pointers to the two members, so the assignment fills first_ and second_
        // themselves. Both open the same location and therefore see the same account.
        for (auto* store : {&first_, &second_}) {
            auto opened = Store::Open(scratch_.location);
            ASSERT_TRUE(opened) << opened.Error().message;
            *store = std::move(*opened);
        }
        NewAccount account;
        account.username = "LD2";
        account.phone = "9876500002";
        auto created = first_->CreateAccount(account, kNow);
        ASSERT_TRUE(created);
        id_ = created->id;
    }
    void TearDown() override {
        // Both connections have to be closed before the scratch data goes. After a skipped SetUp
        // they are null, and resetting them does nothing.
        first_.reset();
        second_.reset();
        scratch_.Remove();
    }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<Store> first_;
    std::unique_ptr<Store> second_;
    int64_t id_ = 0;
};

TEST_P(DepositLimitRaceTest, TwoRequestsAtOnceCannotBothPassTheLimit) {
    // 100000 fits one order of 60000 but not two. If reading the deposits so far and making the
    // order were separate steps, both requests could see an empty day and both pass.
    ASSERT_TRUE(SetDepositLimit(*first_, id_, LimitPeriod::kDay, 100000, kNow));
    for (int round = 0; round < 5; ++round) {
        // Rounds lie 48 hours apart, so the order of an earlier round has left the 24-hour window
        // and each round starts with the full limit.
        const int64_t at = kNow + round * 2 * 24 * kHour;  // each round in a day of its own
        // Both start out as errors, so a request that left no result fails the ASSERT below
        // instead of looking like an order without a refusal.
        DbResult<LimitedDepositOrder> one = gs::MakeUnexpected(DbError{"not run"});
        DbResult<LimitedDepositOrder> two = gs::MakeUnexpected(DbError{"not run"});
        std::thread a([&] { one = CreateDepositOrderWithinLimits(*first_, id_, 60000, "upi", at, kIndia); });
        std::thread b([&] { two = CreateDepositOrderWithinLimits(*second_, id_, 60000, "upi", at, kIndia); });
        a.join();
        b.join();
        ASSERT_TRUE(one) << one.Error().message;
        ASSERT_TRUE(two) << two.Error().message;
        // Exactly one of the two is refused; which one is left open, as it depends on the threads.
        EXPECT_NE(one->refusal.has_value(), two->refusal.has_value()) << "round " << round;
        // The two branches differ in kind, so the result is a temporary string, and binding it to
        // a const reference keeps it alive to the end of the round.
        const std::string& refusal = one->refusal ? *one->refusal : two->refusal.value_or("");
        // The refusal names 400 rupees, 100000 less the winner's 60000, so the refused request
        // must have seen the other's order.
        EXPECT_NE(refusal.find("you can add \u20B9400 more now"), std::string::npos) << refusal;
        auto open = Deposits(first_->Db(), first_->Money()).OpenOrders(id_, 50);
        ASSERT_TRUE(open);
        // The orders are not paid or closed between rounds, so the open ones add up: one after the
        // first round, five after the last, well under the 50 asked for.
        EXPECT_EQ(open->size(), static_cast<size_t>(round + 1)) << "one order per round";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DepositLimitRaceTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::store
