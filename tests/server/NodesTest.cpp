// A dead node's running games on the shared store: their pots are refunded once, whichever survivors try
// and however often; games of live nodes and finished games are left alone. On both back ends.

#include <gtest/gtest.h>

#include <thread>

#include "server/store/Nodes.h"
#include "tests/support/Services.h"

namespace server::store {
namespace {

// Passed in wherever a call takes a time, so the later steps are written as offsets such as kNow +
// 5 and the test does not wait on a real clock.
constexpr int64_t kNow = 1767225600;
constexpr std::string_view kMessage = "Your game stopped on a server fault; your entry fee is back.";

// Runs against a scratch store of the kind given as parameter, with three registered nodes and two
// players holding 10000 paise each. Further connections to the same data come from Open(), which
// is how a test gives a node a connection of its own.
class NodesTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) {
            // Returns from SetUp before store_ is opened. The test body is then not run, but
            // TearDown still is, which is why it checks store_ for null.
            GTEST_SKIP() << scratch_.skipReason;
        }
        store_ = Open();
        ASSERT_TRUE(store_);
        // The order matters: numbers are given out by first registration, so alpha is 1, beta 2
        // and gamma 3, and later tests rely on that.
        for (const char* node : {"alpha", "beta", "gamma"}) {
            auto registered = RegisterNode(*store_, node, kMessage, kNow);
            ASSERT_TRUE(registered) << registered.Error().message;
        }
        // This connection plays every node's part below; each node's own connection is fenced.
        store_->Money().ClearFence();
        alice_ = Create("alice", "9000000001");
        bob_ = Create("bob", "9000000002");
    }
    void TearDown() override {
        // After every test that opened a store the ledger must still balance, so a refund or
        // payout that created or lost money fails here even if the test's own checks missed it.
        if (store_) {
            auto report = store_->Money().CheckInvariant();
            ASSERT_TRUE(report);
            EXPECT_TRUE(report->ok);
        }
        // The connection is closed before the scratch data under it is removed.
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
        // A failed creation marks the test failed but does not stop it; 0 is then returned, which
        // is also the owner used for the pot and commission legs.
        return created ? created->id : 0;
    }
    // Both players pay `fee` into the game's pot; alice pays partly from winnings she had.
    void Enter(const std::string& gameId, int64_t fee, Store* by = nullptr) {
        // One movement per player, so the pot gains twice the fee: a fee of 500 leaves 1000 in it.
        // The two legs of a movement cancel out. Pass `by` to send the fees through a node's own
        // connection, where its fence applies; without it they go through the unfenced store_.
        for (int64_t who : {alice_, bob_}) {
            ASSERT_TRUE((by != nullptr ? by : store_.get())->Money().Post(
                {TxnKind::GameEntry, who, gameId, "success", {{who, Purse::Deposit, -fee}, {0, Purse::Pot, fee}}},
                kNow));
        }
    }
    // Adds up the player's purses, so a test sees bob's 1800 of winnings and his deposit money as
    // one sum.
    int64_t Total(int64_t who) { return store_->Money().BalancesOf(who)->Total(); }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<Store> store_;
    int64_t alice_ = 0;
    int64_t bob_ = 0;
};

TEST_P(NodesTest, ADeadNodesOpenPotsAreRefundedOnceAndOthersLeftAlone) {
    // The prefix in the game id is what ties a game to its node. Two games belong to alpha and one
    // to beta, so reaping alpha must tell them apart by id alone.
    const std::string running = GameIdPrefix("alpha") + "1-room1-x";
    const std::string finished = GameIdPrefix("alpha") + "2-room2-y";
    const std::string elsewhere = GameIdPrefix("beta") + "3-room3-z";
    Enter(running, 500);
    Enter(finished, 1000);
    // Empties the finished game's pot: two fees of 1000 go out as 1800 to bob and 200 commission.
    // With nothing left in it, the game must not show up among the refunds.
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
    // Two fees of 500; the amount reported is the whole pot, not one player's share.
    EXPECT_EQ(reaped->games[0].paise, 1000);
    EXPECT_EQ(reaped->games[0].accounts, (std::vector<int64_t>{alice_, bob_}));
    EXPECT_EQ(Total(alice_), 10000 - 1000 - 300) << "the running game's fee is back, nothing else";
    // Bob ends at 10500: the 500 fee came back, while the 1000 and 300 fees stay paid and the
    // prize of 1800 stays his.
    EXPECT_EQ(Total(bob_), 10000 - 1000 + 1800 - 300);
    // The history lists the newest movement first, so the refund stands ahead of the three
    // entries.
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
    // Left open by gamma's first run. Registering again below is what gives these fees back,
    // without any survivor taking part.
    Enter(GameIdPrefix("gamma") + "1-r-a", 700);
    std::unique_ptr<Store> gamma = Open();
    ASSERT_TRUE(gamma);
    auto restarted = RegisterNode(*gamma, "gamma", kMessage, kNow + 10);
    ASSERT_TRUE(restarted);
    ASSERT_EQ(restarted->refunds.size(), 1u);
    // The number belongs to the name and outlives the restart, while the refunds show that the
    // earlier run's games were closed.
    EXPECT_EQ(restarted->number, 3) << "the number of its first start";
    EXPECT_EQ(Total(alice_), 10000);
    // Paid through the restarted node's own connection, so it also shows that a freshly registered
    // node may take fees.
    Enter(GameIdPrefix("gamma") + "2-r-b", 200, gamma.get());
    auto reaped = ReapNode(*store_, "gamma", "alpha", kMessage, kNow + 20);
    ASSERT_TRUE(reaped);
    EXPECT_TRUE(reaped->claimed) << "a restart makes the node claimable again";
    EXPECT_EQ(Total(bob_), 10000);
}

// Two survivors notice the death at the same moment and race on their own connections.
TEST_P(NodesTest, TwoSurvivorsRacingRefundEachPotOnce) {
    // The fees differ, 100 to 104, so each player has paid 510 in total and a pot refunded twice
    // or missed would show in the balances.
    for (int g = 0; g < 5; ++g) Enter(GameIdPrefix("alpha") + std::to_string(g) + "-room-q", 100 + g);
    std::unique_ptr<Store> beta = Open();
    std::unique_ptr<Store> gamma = Open();
    ASSERT_TRUE(beta && gamma);
    // Each thread writes only its own result, and both are read after the joins, so no lock is
    // needed.
    Reaping byBeta;
    Reaping byGamma;
    std::thread b([&] { byBeta = *ReapNode(*beta, "alpha", "beta", kMessage, kNow + 5); });
    std::thread c([&] { byGamma = *ReapNode(*gamma, "alpha", "gamma", kMessage, kNow + 5); });
    b.join();
    c.join();
    EXPECT_NE(byBeta.claimed, byGamma.claimed) << "exactly one survivor claims the dead node";
    // Only the sum is checked, since which survivor wins is open. Five means that no game was
    // reported by both and none was left out.
    EXPECT_EQ(byBeta.games.size() + byGamma.games.size(), 5u);
    EXPECT_EQ(Total(alice_), 10000);
    EXPECT_EQ(Total(bob_), 10000);
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 0);
}

TEST_P(NodesTest, EveryNodeHasANumberOfItsOwn) {
    auto delta = RegisterNode(*store_, "delta", kMessage, kNow);
    ASSERT_TRUE(delta);
    // Fourth after the three names of SetUp. Registering alpha again returns its old number 1 and
    // does not use up a new one.
    EXPECT_EQ(delta->number, 4);
    EXPECT_EQ(RegisterNode(*store_, "alpha", kMessage, kNow + 1)->number, 1);
}

// A prize of the game: bob takes the pot of two fees less 10 %.
Movement Prize(int64_t bob, const std::string& gameId, int64_t fee) {
    // For a fee of 500 the legs are -1000, 900 and 100, which cancel out. The divisions round
    // down, so the fee must be a multiple of 5: with 103 the legs would be -206, 185 and 20, and
    // one paisa would be missing.
    return {TxnKind::GameWin,
            bob,
            gameId,
            "success",
            {{0, Purse::Pot, -2 * fee}, {bob, Purse::Winnings, 2 * fee * 9 / 10}, {0, Purse::Commission, 2 * fee / 10}}};
}

// alpha is cut off and claimed by beta, which refunds alpha's running game; alpha's payout of that game
// afterwards is refused (nothing written), alpha hears why, and claims nobody itself.
TEST_P(NodesTest, AClaimedNodeMovesNoMoreMoneyAndClaimsNobody) {
    std::unique_ptr<Store> alpha = Open();
    std::unique_ptr<Store> beta = Open();
    ASSERT_TRUE(alpha && beta);
    // Registering through this connection ties it to alpha's current run; from here on its
    // postings are checked against claims. SetUp registered the same name on another connection,
    // so this is already a later run.
    ASSERT_TRUE(RegisterNode(*alpha, "alpha", kMessage, kNow));
    ASSERT_TRUE(RegisterNode(*beta, "beta", kMessage, kNow));
    std::vector<std::string> heard;
    // The callback holds a reference to `heard`, so the vector has to outlive the postings made
    // through alpha.
    alpha->Money().onFenced = [&](const std::string& reason) { heard.push_back(reason); };
    const std::string game = GameIdPrefix("alpha") + "1-room-f";
    Enter(game, 500, alpha.get());
    auto claim = ClaimOnThisNode(*alpha);
    ASSERT_TRUE(claim);
    EXPECT_FALSE(*claim) << "a registered node may move money";

    // The claim is made on beta's connection; alpha's connection is told nothing and finds out at
    // its next posting.
    auto reaped = ReapNode(*beta, "alpha", "beta", kMessage, kNow + 5);
    ASSERT_TRUE(reaped && reaped->claimed);
    EXPECT_EQ(Total(alice_), 10000);

    auto paid = alpha->Money().Post(Prize(bob_, game, 500), kNow + 6);
    ASSERT_FALSE(paid);
    EXPECT_EQ(paid.Error(), PostError::Fenced);
    EXPECT_EQ(Total(bob_), 10000) << "the refunded game pays nothing more";
    // The refund emptied the pot and the refused prize took nothing from it, so it is 0 and not
    // -1000.
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 0);
    auto fee = alpha->Money().Post(
        {TxnKind::GameEntry, alice_, GameIdPrefix("alpha") + "2-room-g", "success",
         {{alice_, Purse::Deposit, -100}, {0, Purse::Pot, 100}}},
        kNow + 7);
    ASSERT_FALSE(fee);
    EXPECT_EQ(fee.Error(), PostError::Fenced) << "nor takes a new fee";
    EXPECT_EQ(Total(alice_), 10000);
    // One call for each of the two refused postings; the check with ClaimOnThisNode before the
    // claim did not trigger it.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find("claimed as dead by node beta"), std::string::npos) << heard[0];
    claim = ClaimOnThisNode(*alpha);
    ASSERT_TRUE(claim && *claim);

    // Cut off, alpha thinks gamma dead too: its claim is refused, gamma keeps its games.
    Enter(GameIdPrefix("gamma") + "3-room-h", 200);
    auto wrongly = ReapNode(*alpha, "gamma", "alpha", kMessage, kNow + 8);
    ASSERT_TRUE(wrongly);
    EXPECT_FALSE(wrongly->claimed);
    // The call itself succeeds. A refused claim is told apart by `claimed` being false together
    // with a reason in selfClaimed.
    EXPECT_FALSE(wrongly->selfClaimed.empty());
    // Both of gamma's fees of 200 are still in the pot.
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 400);

    // Started again, alpha registers anew and moves money.
    std::unique_ptr<Store> again = Open();
    ASSERT_TRUE(again);
    ASSERT_TRUE(RegisterNode(*again, "alpha", kMessage, kNow + 9));
    Enter(GameIdPrefix("alpha") + "4-room-i", 100, again.get());
    EXPECT_TRUE(again->Money().Post(Prize(bob_, GameIdPrefix("alpha") + "4-room-i", 100), kNow + 10));
}

// Two runs under one name (an old process still alive beside its restart): only the latest moves money.
TEST_P(NodesTest, AnEarlierRunOfARegisteredAgainNodeIsFenced) {
    std::unique_ptr<Store> first = Open();
    std::unique_ptr<Store> second = Open();
    ASSERT_TRUE(first && second);
    auto one = RegisterNode(*first, "alpha", kMessage, kNow);
    auto two = RegisterNode(*second, "alpha", kMessage, kNow + 1);
    ASSERT_TRUE(one && two);
    // Each registration of a name raises its epoch by one. The first connection still carries the
    // older epoch, which is how its postings are recognised as those of an earlier run.
    EXPECT_EQ(two->epoch, one->epoch + 1);
    auto refused = first->Money().Post(
        {TxnKind::GameEntry, alice_, GameIdPrefix("alpha") + "1-r-j", "success",
         {{alice_, Purse::Deposit, -100}, {0, Purse::Pot, 100}}},
        kNow + 2);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.Error(), PostError::Fenced);
    EXPECT_NE(first->Money().FenceRefusal().find("registered anew"), std::string::npos);
    Enter(GameIdPrefix("alpha") + "2-r-k", 100, second.get());
    // Only the entry through the second connection cost alice 100; had the refused one been
    // written she would stand at 9800.
    EXPECT_EQ(Total(alice_), 9900);
}

// The node pays out its games while a survivor claims it, on separate connections at the same moment:
// each game is paid or refunded, never both, whichever transaction comes first.
TEST_P(NodesTest, APayoutRacingTheClaimIsPaidOrRefundedNeverBoth) {
    std::unique_ptr<Store> alpha = Open();
    std::unique_ptr<Store> beta = Open();
    ASSERT_TRUE(alpha && beta);
    ASSERT_TRUE(RegisterNode(*alpha, "alpha", kMessage, kNow));
    ASSERT_TRUE(RegisterNode(*beta, "beta", kMessage, kNow));
    constexpr int kGames = 12;
    for (int g = 0; g < kGames; ++g) Enter(GameIdPrefix("alpha") + std::to_string(g) + "-room-r", 100, alpha.get());
    int paid = 0;
    std::thread payer([&] {
        for (int g = 0; g < kGames; ++g) {
            // One transaction per game, so the claim can fall between two payouts and some games
            // end paid, others refunded. If a transaction cannot begin, the game is left for the
            // refund.
            Transaction txn(alpha->Db());
            if (!txn.Began()) continue;
            // A payout counts only once it is committed. A posting that went through but was not
            // committed has moved no money, and counting it would break the sum below.
            if (alpha->Money().Post(Prize(bob_, GameIdPrefix("alpha") + std::to_string(g) + "-room-r", 100), kNow + 1) &&
                txn.Commit()) {
                ++paid;
            }
        }
    });
    Reaping reaping;
    std::thread reaper([&] { reaping = *ReapNode(*beta, "alpha", "beta", kMessage, kNow + 1); });
    payer.join();
    reaper.join();
    ASSERT_TRUE(reaping.claimed);
    // Every game ends in exactly one of the two groups: with 5 paid, 7 must be refunded. A game
    // handled twice would push the sum over 12, a forgotten one under it.
    EXPECT_EQ(paid + static_cast<int>(reaping.games.size()), kGames);
    EXPECT_EQ(*store_->Money().BalanceOf(0, Purse::Pot), 0);
    EXPECT_EQ(Total(alice_), 10000 - 100 * paid);
    // Each paid game costs alice 100 and brings bob 80, his prize of 180 less his own fee. With 5
    // paid games alice has 9500 and bob 10400; refunded games change neither.
    EXPECT_EQ(Total(bob_), 10000 - 100 * paid + 180 * paid);
}

TEST(NodeNamesTest, NamesCannotMakeOnePrefixTheStartOfAnother) {
    for (const char* good : {"n1", "node_a", "A"}) EXPECT_TRUE(IsValidNodeName(good)) << good;
    // The dash ends the name inside a game id. If "a-b" were allowed, its prefix "game-a-b-" would
    // start with "game-a-", and reaping node "a" would take its games too. The last entry uses
    // only allowed characters and fails by its length of 33.
    for (const char* bad : {"", "1n", "a-b", "a b", "n;", "abcdefghijklmnopqrstuvwxyz0123456"}) {
        EXPECT_FALSE(IsValidNodeName(bad)) << bad;
    }
    EXPECT_EQ(GameIdPrefix("n1"), "game-n1-");
    EXPECT_EQ(GameIdPrefix(""), "game-");
}

// Runs each TEST_P above once per back end. The generated name becomes part of the test's name, so
// it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Backends, NodesTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::store
