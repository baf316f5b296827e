// The store on its own: schema migrations, accounts, session tokens, OTP challenges and the ledger, on
// each back end (SQLite and a throwaway PostgreSQL cluster).

#include <gtest/gtest.h>

#include <filesystem>

#include "server/store/Crypto.h"
#include "server/store/Store.h"
#include "tests/support/Services.h"

namespace server::store {
namespace {

// Checks the store directly, without a server, by passing explicit times to its calls, so that
// lifetimes and limits are tested to the second without waiting. Each test gets an empty scratch
// database, usually makes one or two accounts with Create, and runs once for each back end. Money
// is held in paise as movements whose legs must sum to zero. The teardown checks that rule again,
// so a test that disturbs the ledger has to repair it before it ends.
constexpr int64_t kNow = 1767225600;

class StoreTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    // Skipping leaves SetUp early and the test body does not run, but TearDown still does. That is
    // why TearDown has to cope with an empty store_.
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) {
            GTEST_SKIP() << scratch_.skipReason;
        }
        auto opened = Store::Open(scratch_.location);
        ASSERT_TRUE(opened) << opened.Error().message;
        store_ = std::move(*opened);
    }
    void TearDown() override {
        if (store_) {
            // Run after every test that opened a store, so a ledger error shows up even in a test
            // that is not about money.
            auto report = store_->Money().CheckInvariant();
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->ok);
        }
        // The store goes first, so that its connection is closed before the scratch database is
        // removed.
        store_.reset();
        scratch_.Remove();
    }
    Account Create(const std::string& name, const std::string& phone, int64_t paise = 10000) {
        NewAccount account;
        account.username = name;
        account.phone = phone;
        account.email = name + "@example.com";
        account.nickname = name;
        account.startingPaise = paise;
        auto created = store_->CreateAccount(account, kNow);
        EXPECT_TRUE(created);
        return created ? *created : Account{};
    }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<Store> store_;
};

TEST_P(StoreTest, ReopeningKeepsDataAndTheSchemaVersion) {
    Account a = Create("alice", "9000000001");
    auto version = store_->Db().SchemaVersion();
    ASSERT_TRUE(version);
    EXPECT_GE(*version, 1);
    // The first connection has to be closed before the second is opened, so that the data is read
    // back from storage.
    store_.reset();
    auto reopened = Store::Open(scratch_.location);
    ASSERT_TRUE(reopened);
    store_ = std::move(*reopened);
    auto found = store_->FindAccountByName("alice");
    // Two layers are checked: the query worked, and it found an account.
    ASSERT_TRUE(found && found->has_value());
    EXPECT_EQ((*found)->id, a.id);
    // Opening an existing database must not move its schema version.
    EXPECT_EQ(*store_->Db().SchemaVersion(), *version);
}

TEST_P(StoreTest, AccountsAreUniqueByNamePhoneAndEmail) {
    Create("alice", "9000000001");
    struct Case {
        NewAccount account;
        CreateError error;
    };
    NewAccount sameName{"alice", "9000000002", "x@example.com", "", "", "phone", "", false, 0};
    NewAccount samePhone{"bob", "9000000001", "y@example.com", "", "", "phone", "", false, 0};
    NewAccount sameEmail{"carol", "9000000003", "ALICE@example.com", "", "", "phone", "", false, 0};
    for (const Case& c : {Case{sameName, CreateError::UsernameTaken}, Case{samePhone, CreateError::PhoneTaken},
                          Case{sameEmail, CreateError::EmailTaken}}) {
        auto created = store_->CreateAccount(c.account, kNow);
        ASSERT_FALSE(created) << c.account.username;
        EXPECT_EQ(created.Error(), c.error) << c.account.username;
    }
}

TEST_P(StoreTest, TokensAreCheckedByHashAndExpire) {
    Account a = Create("alice", "9000000001");
    Account b = Create("bob", "9000000002");
    // A lifetime of 3600 seconds and room for 8 tokens per account.
    TokenPolicy policy{3600, 8};
    auto token = store_->IssueToken(a.id, "dev", policy, kNow);
    ASSERT_TRUE(token);
    EXPECT_TRUE(*store_->CheckToken(a.id, *token, kNow));
    EXPECT_FALSE(*store_->CheckToken(b.id, *token, kNow)) << "another account's token";
    EXPECT_FALSE(*store_->CheckToken(a.id, "", kNow));
    // The boundary counts as expired: at an age of exactly 3600 seconds the token is refused.
    EXPECT_FALSE(*store_->CheckToken(a.id, *token, kNow + 3600)) << "expired";
    // The plain token is nowhere in the database.
    auto stmt = store_->Db().Prepare(
        "SELECT COUNT(*) FROM session_tokens WHERE token_hash = ?1 OR CAST(token_hash AS TEXT) = ?2");
    ASSERT_TRUE(stmt);
    const std::vector<uint8_t> plain(token->begin(), token->end());
    stmt->Bind(1, std::span<const uint8_t>(plain)).Bind(2, *token);
    ASSERT_TRUE(stmt->Step());
    EXPECT_EQ(stmt->Int(0), 0);
}

TEST_P(StoreTest, OnlyTheNewestTokensOfAnAccountStayValid) {
    Account a = Create("alice", "9000000001");
    // With room for two, issuing the third token pushes out the first. All three have the same
    // issue time, so the order of issue has to decide which is oldest, not the clock.
    TokenPolicy policy{3600, 2};
    auto oldest = store_->IssueToken(a.id, "1", policy, kNow);
    auto middle = store_->IssueToken(a.id, "2", policy, kNow);
    auto newest = store_->IssueToken(a.id, "3", policy, kNow);
    EXPECT_FALSE(*store_->CheckToken(a.id, *oldest, kNow));
    EXPECT_TRUE(*store_->CheckToken(a.id, *middle, kNow));
    EXPECT_TRUE(*store_->CheckToken(a.id, *newest, kNow));
}

TEST_P(StoreTest, OtpChallengeLifecycle) {
    // By position: codes live 300 seconds, allow 5 tries, may be asked for every 30 seconds and at
    // most 3 times an hour.
    OtpPolicy policy{300, 5, 30, 3, 6};
    auto issued = store_->IssueOtp("phone:1", policy, kNow);
    ASSERT_TRUE(issued);
    ASSERT_EQ(issued->status, OtpIssueStatus::Issued);
    // One second short of the interval. This refused request must not count towards the hourly
    // limit, or the code at 60 seconds would already be one too many.
    EXPECT_EQ(store_->IssueOtp("phone:1", policy, kNow + 29)->status, OtpIssueStatus::TooSoon);
    // A target without a challenge gets the same result as an old or used code.
    EXPECT_EQ(*store_->CheckOtp("phone:2", issued->code, policy, kNow), OtpCheck::Expired) << "another target";
    EXPECT_EQ(*store_->CheckOtp("phone:1", issued->code, policy, kNow + 1), OtpCheck::Accepted);
    EXPECT_EQ(*store_->CheckOtp("phone:1", issued->code, policy, kNow + 2), OtpCheck::Expired) << "used up";

    auto second = store_->IssueOtp("phone:1", policy, kNow + 30);
    ASSERT_EQ(second->status, OtpIssueStatus::Issued);
    // The second code was issued at 30 seconds, so its 300 seconds end at 330, and that moment is
    // already too late.
    EXPECT_EQ(*store_->CheckOtp("phone:1", second->code, policy, kNow + 30 + 300), OtpCheck::Expired) << "too late";
    auto third = store_->IssueOtp("phone:1", policy, kNow + 60);
    ASSERT_EQ(third->status, OtpIssueStatus::Issued);
    // The interval of 30 seconds has passed since the last code, but those issued at 0, 30 and 60
    // seconds fill the hour.
    EXPECT_EQ(store_->IssueOtp("phone:1", policy, kNow + 90)->status, OtpIssueStatus::TooMany) << "three an hour";
    // At 3601 seconds the first code has left the hour, so only those from 30 and 60 seconds count
    // and a new one fits.
    EXPECT_EQ(store_->IssueOtp("phone:1", policy, kNow + 3601)->status, OtpIssueStatus::Issued);
}

TEST_P(StoreTest, OtpLocksAfterTheLastWrongTry) {
    OtpPolicy policy{300, 5, 30, 10, 6};
    auto issued = store_->IssueOtp("email:a@b.c", policy, kNow);
    // Picks a value that differs from the issued code even if that happens to be 000000.
    const std::string wrong = issued->code == "000000" ? "000001" : "000000";
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(*store_->CheckOtp("email:a@b.c", wrong, policy, kNow), OtpCheck::Wrong) << i;
    }
    // The fifth wrong try itself reports the lock, after four that were merely wrong. From then on
    // the right code is refused as well.
    EXPECT_EQ(*store_->CheckOtp("email:a@b.c", wrong, policy, kNow), OtpCheck::Locked);
    EXPECT_EQ(*store_->CheckOtp("email:a@b.c", issued->code, policy, kNow), OtpCheck::Locked);
}

TEST_P(StoreTest, StartingBalanceIsAnIssuedDeposit) {
    Account a = Create("alice", "9000000001", 10000);
    auto balances = store_->Money().BalancesOf(a.id);
    ASSERT_TRUE(balances);
    EXPECT_EQ(balances->deposit, 10000);
    EXPECT_EQ(balances->winnings, 0);
    // The other side of the 10000 paise: account 0 holds the system's purses, and its Issued purse
    // goes down by what the player receives, so the sum stays zero.
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Issued), -10000);
    auto history = store_->Money().HistoryOf(a.id, 10);
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    EXPECT_EQ((*history)[0].kind, TxnKind::SignUpBonus);
    EXPECT_EQ((*history)[0].paise, 10000);
}

TEST_P(StoreTest, LedgerRefusesUnbalancedAndOverdrawingMovements) {
    Account a = Create("alice", "9000000001", 500);
    Account b = Create("bob", "9000000002", 0);
    Ledger& money = store_->Money();
    struct Case {
        const char* what;
        Movement movement;
        PostError error;
    };
    // The first case sums to -100 + 90 = -10. The second has a single leg that moves nothing. The
    // third balances, but takes 501 from a purse that holds 500, so only the overdraft rule can
    // refuse it.
    const std::vector<Case> cases = {
        {"unbalanced",
         Movement{TxnKind::GameEntry, a.id, "", "success", {{a.id, Purse::Deposit, -100}, {0, Purse::Pot, 90}}},
         PostError::Unbalanced},
        {"one leg", Movement{TxnKind::Bonus, a.id, "", "success", {{a.id, Purse::Deposit, 0}}}, PostError::Empty},
        {"overdraft",
         Movement{TxnKind::GameEntry, a.id, "", "success", {{a.id, Purse::Deposit, -501}, {0, Purse::Pot, 501}}},
         PostError::Insufficient},
    };
    for (const Case& c : cases) {
        auto posted = money.Post(c.movement, kNow);
        ASSERT_FALSE(posted) << c.what;
        EXPECT_EQ(posted.Error(), c.error) << c.what;
    }
    EXPECT_EQ(money.BalancesOf(a.id)->deposit, 500) << "refused movements write nothing";
    // The one entry is the sign-up bonus from Create.
    EXPECT_EQ(money.HistoryOf(a.id, 10)->size(), 1u);

    // An entry fee into the pot, then the pot paid out to the winner less the commission.
    ASSERT_TRUE(money.Post(
        {TxnKind::GameEntry, a.id, "g1", "success", {{a.id, Purse::Deposit, -500}, {0, Purse::Pot, 500}}}, kNow));
    // The legs are -500 + 450 + 50 = 0. The pot gives out exactly what the entry put in, which
    // leaves it at zero, and an entry that empties a purse to exactly zero is allowed.
    ASSERT_TRUE(money.Post({TxnKind::GameWin,
                            b.id,
                            "g1",
                            "success",
                            {{0, Purse::Pot, -500}, {b.id, Purse::Winnings, 450}, {0, Purse::Commission, 50}}},
                           kNow));
    EXPECT_EQ(money.BalancesOf(a.id)->Total(), 0);
    EXPECT_EQ(money.BalancesOf(b.id)->winnings, 450);
    EXPECT_EQ(*money.BalanceOf(0, Purse::Pot), 0);
    auto totals = money.TotalsOf(b.id);
    ASSERT_TRUE(totals);
    // The totals are indexed by the kind of transaction and count only this account's own legs, so
    // the winner shows 450 and not the 500 that left the pot.
    EXPECT_EQ((*totals)[static_cast<size_t>(TxnKind::GameWin)], 450);
}

TEST_P(StoreTest, InvariantCheckFindsABrokenLedger) {
    Account a = Create("alice", "9000000001", 100);
    // Written past the ledger, as a bug or a hand edit would: one entry without its counterpart.
    ASSERT_TRUE(
        store_->Db().Exec("INSERT INTO ledger_entries(txn, ledger_account, amount) "
                          "SELECT MIN(id), (SELECT id FROM ledger_accounts WHERE purse = 'deposit'), -500 "
                          "FROM ledger_txns"));
    auto report = store_->Money().CheckInvariant();
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->ok);
    // With the extra -500 the transaction and the whole ledger each sum to -500, and the deposit
    // falls to 100 - 500 = -400.
    EXPECT_EQ(report->problems.size(), 3u) << "the transaction, the total and the negative balance";
    // Repair so that the fixture's own check holds.
    ASSERT_TRUE(store_->Db().Exec("DELETE FROM ledger_entries WHERE amount = -500"));
    (void)a;
}

// The names become part of the test names, so they must be unique and contain only characters that
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Backends, StoreTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::store
