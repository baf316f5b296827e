// A dead node's running games on the shared store: their pots are refunded once, whichever survivors try
// and however often; games of live nodes and finished games are left alone. On both back ends.

#include <gtest/gtest.h>

#include <thread>

#include "server/store/Nodes.h"
#include "tests/support/Services.h"

namespace server::store {
namespace {

constexpr int64_t kNow = 1767225600;
constexpr std::string_view kMessage = "Your game stopped on a server fault; your entry fee is back.";

class NodesTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) {
            GTEST_SKIP() << scratch_.skipReason;
        }
        store_ = Open();
        ASSERT_TRUE(store_);
        for (const char* node : {"alpha", "beta", "gamma"}) {
            auto registered = RegisterNode(*store_, node, kMessage, kNow);
            ASSERT_TRUE(registered) << registered.Error().message;
        }
        alice_ = Create("alice", "9000000001");
        bob_ = Create("bob", "9000000002");
    }
    void TearDown() override {
        if (store_) {
            auto report = store_->Money().CheckInvariant();
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->ok);
        }
        store_.reset();
        scratch_.Remove();
    }
    std::unique_ptr<Store> Open() {
        auto opened = Store::Open(scratch_.location);
        EXPECT_TRUE(opened) << opened.Error().message;
        return opened ? std::move(*opened) : nullptr;
    }
    int64_t Create(const std::string& name, const std::string& phone) {
        NewAccount a;
        a.username = name;
        a.phone = phone;
        a.startingPaise = 10000;
        auto created = store_->CreateAccount(a, kNow);
        EXPECT_TRUE(created);
        return created ? created->id : 0;
    }
    // Both players pay `fee` into the game's pot; alice pays partly from winnings she had.
    void Enter(const std::string& gameId, int64_t fee) {
        for (int64_t who : {alice_, bob_}) {
            ASSERT_TRUE(store_->Money().Post(
                {TxnKind::GameEntry, who, gameId, "success", {{who, Purse::Deposit, -fee}, {0, Purse::Pot, fee}}},
                kNow));
        }
    }
    int64_t Total(int64_t who) { return store_->Money().BalancesOf(who)->Total(); }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<Store> store_;
    int64_t alice_ = 0;
    int64_t bob_ = 0;
};

TEST_P(NodesTest, ADeadNodesOpenPotsAreRefundedOnceAndOthersLeftAlone) {
    const std::string running = GameIdPrefix("alpha") + "1-room1-x";
    const std::string finished = GameIdPrefix("alpha") + "2-room2-y";
    const std::string elsewhere = GameIdPrefix("beta") + "3-room3-z";
    Enter(running, 500);
    Enter(finished, 1000);
    ASSERT_TRUE(store_->Money().Post({TxnKind::GameWin,
                                      bob_,
                                      finished,
                                      "success",
                                      {{0, Purse::Pot, -2000}, {bob_, Purse::Winnings, 1800}, {0, Purse::Commission, 200}}},
                                     kNow));
    Enter(elsewhere, 300);
    EXPECT_EQ(Total(alice_), 10000 - 500 - 1000 - 300);

    auto reaped = ReapNode(*store_, "alpha", "beta", kMessage, kNow + 5);
    ASSERT_TRUE(reaped) << reaped.Error().message;
    EXPECT_TRUE(reaped->claimed);
    ASSERT_EQ(reaped->games.size(), 1u);
    EXPECT_EQ(reaped->games[0].gameId, running);
    EXPECT_EQ(reaped->games[0].paise, 1000);
    EXPECT_EQ(reaped->games[0].accounts, (std::vector<int64_t>{alice_, bob_}));
    EXPECT_EQ(Total(alice_), 10000 - 1000 - 300) << "the running game's fee is back, nothing else";
    EXPECT_EQ(Total(bob_), 10000 - 1000 + 1800 - 300);
    EXPECT_EQ(store_->Money().HistoryOf(alice_, 10)->front().kind, TxnKind::GameRefund);

    // A second survivor, and a later sweep of the same prefix, find nothing left to do.
    auto again = ReapNode(*store_, "alpha", "gamma", kMessage, kNow + 6);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->claimed);
    auto sweep = RefundOpenPots(*store_, GameIdPrefix("alpha"), kMessage, kNow + 7);
    ASSERT_TRUE(sweep);
    EXPECT_TRUE(sweep->empty());
    EXPECT_EQ(Total(alice_), 10000 - 1000 - 300);
    // The live node's pot still holds its game's fees.
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 600);
}

TEST_P(NodesTest, ANodeRestartingRefundsItsOwnEarlierGamesAndCanBeReapedAgain) {
    Enter(GameIdPrefix("gamma") + "1-r-a", 700);
    auto restarted = RegisterNode(*store_, "gamma", kMessage, kNow + 10);
    ASSERT_TRUE(restarted);
    ASSERT_EQ(restarted->refunds.size(), 1u);
    EXPECT_EQ(restarted->number, 3) << "the number of its first start";
    EXPECT_EQ(Total(alice_), 10000);
    Enter(GameIdPrefix("gamma") + "2-r-b", 200);
    auto reaped = ReapNode(*store_, "gamma", "alpha", kMessage, kNow + 20);
    ASSERT_TRUE(reaped);
    EXPECT_TRUE(reaped->claimed) << "a restart makes the node claimable again";
    EXPECT_EQ(Total(bob_), 10000);
}

// Two survivors notice the death at the same moment and race on their own connections.
TEST_P(NodesTest, TwoSurvivorsRacingRefundEachPotOnce) {
    for (int g = 0; g < 5; ++g) Enter(GameIdPrefix("alpha") + std::to_string(g) + "-room-q", 100 + g);
    std::unique_ptr<Store> beta = Open();
    std::unique_ptr<Store> gamma = Open();
    ASSERT_TRUE(beta && gamma);
    Reaping byBeta;
    Reaping byGamma;
    std::thread b([&] { byBeta = *ReapNode(*beta, "alpha", "beta", kMessage, kNow + 5); });
    std::thread c([&] { byGamma = *ReapNode(*gamma, "alpha", "gamma", kMessage, kNow + 5); });
    b.join();
    c.join();
    EXPECT_NE(byBeta.claimed, byGamma.claimed) << "exactly one survivor claims the dead node";
    EXPECT_EQ(byBeta.games.size() + byGamma.games.size(), 5u);
    EXPECT_EQ(Total(alice_), 10000);
    EXPECT_EQ(Total(bob_), 10000);
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 0);
}

TEST_P(NodesTest, EveryNodeHasANumberOfItsOwn) {
    auto delta = RegisterNode(*store_, "delta", kMessage, kNow);
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->number, 4);
    EXPECT_EQ(RegisterNode(*store_, "alpha", kMessage, kNow + 1)->number, 1);
}

TEST(NodeNamesTest, NamesCannotMakeOnePrefixTheStartOfAnother) {
    for (const char* good : {"n1", "node_a", "A"}) EXPECT_TRUE(IsValidNodeName(good)) << good;
    for (const char* bad : {"", "1n", "a-b", "a b", "n;", "abcdefghijklmnopqrstuvwxyz0123456"}) {
        EXPECT_FALSE(IsValidNodeName(bad)) << bad;
    }
    EXPECT_EQ(GameIdPrefix("n1"), "game-n1-");
    EXPECT_EQ(GameIdPrefix(""), "game-");
}

INSTANTIATE_TEST_SUITE_P(Backends, NodesTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::store
