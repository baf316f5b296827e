// The store's directory of tables reached by name, on both back ends: a private code is taken once across
// every connection (every node), a contest start gets one home however many nodes ask, a survivor takes
// over the start of a node reaped as dead, and a restarting node forgets what it recorded.

#include <gtest/gtest.h>

#include "server/store/Nodes.h"
#include "server/store/TableDirectory.h"
#include "tests/support/Services.h"

namespace server::store {
namespace {

// Checks the shared records by which nodes find private tables and contest starts. Two stores
// opened on one database play the nodes alpha and beta, so a claim made through one connection
// must be seen and respected through the other. The first claim wins and stays until the code is
// forgotten, its node is reaped or restarts, or the start grows old. The helpers Home and Entries
// claim a start and list its players, and each test runs on both back ends.
constexpr int64_t kNow = 1767225600;

// The database is shared by the two connections and is new for each test.
class TableDirectoryTest : public ::testing::TestWithParam<servicetest::StoreKind> {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(GetParam());
        if (!scratch_.skipReason.empty()) GTEST_SKIP() << scratch_.skipReason;
        alpha_ = Open();
        beta_ = Open();
        ASSERT_TRUE(alpha_ && beta_);
        // Both nodes are registered through a single connection; the row for beta must still hold
        // for claims made through the other one.
        for (const char* node : {"alpha", "beta"}) ASSERT_TRUE(RegisterNode(*alpha_, node, "", kNow));
    }
    void TearDown() override {
        // Both connections are closed before the database they share is removed.
        alpha_.reset();
        beta_.reset();
        scratch_.Remove();
    }
    std::unique_ptr<Store> Open() {
        auto opened = Store::Open(scratch_.location);
        // The streamed message is evaluated only when the check fails, so Error() is not called on
        // a store that opened. A failure returns null, which the assertion in SetUp turns into a
        // stop.
        EXPECT_TRUE(opened) << opened.Error().message;
        return opened ? std::move(*opened) : nullptr;
    }
    // Asks for the start on behalf of a node and returns the node that holds it afterwards, which
    // may be another one. On an error it returns an empty string, which matches neither node. By
    // default the start is a minute ahead, so it does not count as old.
    std::string Home(Store& store, std::string_view instance, std::string_view node, int64_t start = kNow + 60) {
        auto home = ClaimContestHome(store, instance, start, node, kNow);
        EXPECT_TRUE(home) << home.Error().message;
        return home ? *home : "";
    }
    // Reads through beta's connection, so entries added through alpha's must be visible across
    // connections.
    std::vector<std::string> Entries(std::string_view instance) {
        auto names = ContestEntries(beta_->Db(), instance);
        EXPECT_TRUE(names);
        return names ? *names : std::vector<std::string>();
    }

    servicetest::ScratchStore scratch_;
    std::unique_ptr<Store> alpha_;  // two connections, as two nodes have
    std::unique_ptr<Store> beta_;
};

TEST_P(TableDirectoryTest, APrivateCodeIsTakenOnceAcrossTheNodesAndNamesItsNodeUntilForgotten) {
    auto first = ClaimPrivateCode(alpha_->Db(), "ABC234", "alpha", "private-one", kNow);
    // The outer result says that the query worked, the inner value whether the code was won. A
    // code already in use is an ordinary answer and not an error.
    ASSERT_TRUE(first);
    EXPECT_TRUE(*first);
    auto again = ClaimPrivateCode(beta_->Db(), "ABC234", "beta", "private-two", kNow);
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again) << "another node cannot take a code in use";
    auto home = PrivateCodeHome(beta_->Db(), "ABC234");
    ASSERT_TRUE(home && home->has_value());
    EXPECT_EQ(**home, "alpha");
    // An unknown code is likewise a success with nothing in it.
    auto none = PrivateCodeHome(beta_->Db(), "ZZZ999");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    ASSERT_TRUE(ForgetPrivateCode(alpha_->Db(), "ABC234"));
    auto gone = PrivateCodeHome(beta_->Db(), "ABC234");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->has_value());
    auto reused = ClaimPrivateCode(beta_->Db(), "ABC234", "beta", "private-two", kNow);
    ASSERT_TRUE(reused);
    EXPECT_TRUE(*reused) << "a forgotten code is free again";
}

TEST_P(TableDirectoryTest, AContestStartHasOneHomeAndItsEntriesAreListedInJoinOrderOnce) {
    EXPECT_EQ(Home(*alpha_, "cup-10-900", "alpha"), "alpha");
    EXPECT_EQ(Home(*beta_, "cup-10-900", "beta"), "alpha") << "the first node to ask keeps the start";
    EXPECT_EQ(Home(*beta_, "cup-25-900", "beta"), "beta") << "each start has its own home";
    // The second "asha" must be accepted without an error and must neither add a line nor change
    // her place.
    for (const char* name : {"asha", "bilal", "asha"})
        ASSERT_TRUE(AddContestEntry(alpha_->Db(), "cup-10-900", name, kNow));
    EXPECT_EQ(Entries("cup-10-900"), (std::vector<std::string>{"asha", "bilal"}));
    EXPECT_TRUE(Entries("cup-25-900").empty());
}

TEST_P(TableDirectoryTest, ADeadHomesStartIsTakenOverWithoutItsEntriesAndOldStartsAreCleared) {
    ASSERT_EQ(Home(*alpha_, "cup-10-900", "alpha"), "alpha");
    ASSERT_TRUE(AddContestEntry(alpha_->Db(), "cup-10-900", "asha", kNow));
    // Found dead but not yet reaped: still its home (the asking node refuses until the claim is settled).
    EXPECT_EQ(Home(*beta_, "cup-10-900", "beta"), "alpha");
    // Beta settles the death of alpha. Only after this step may the start move, and its entries
    // must go with the old home.
    ASSERT_TRUE(ReapNode(*beta_, "alpha", "beta", "", kNow));
    EXPECT_EQ(Home(*beta_, "cup-10-900", "beta"), "beta");
    EXPECT_TRUE(Entries("cup-10-900").empty()) << "the dead node's seats went with its rooms";
    // The old home gets no priority when it asks again: the takeover stands.
    EXPECT_EQ(Home(*alpha_, "cup-10-900", "alpha"), "beta");

    // A start more than a day old is cleared when a later one is claimed.
    ASSERT_EQ(Home(*alpha_, "old-1", "alpha", kNow - 2 * 86400), "alpha");
    ASSERT_TRUE(AddContestEntry(alpha_->Db(), "old-1", "asha", kNow));
    // This claim is made for its side effect, the clearing of old-1, which the next line checks.
    EXPECT_EQ(Home(*beta_, "cup-10-960", "beta"), "beta");
    EXPECT_TRUE(Entries("old-1").empty());
    EXPECT_EQ(Home(*beta_, "old-1", "beta", kNow - 2 * 86400), "beta") << "its row is gone";
}

TEST_P(TableDirectoryTest, ARestartingNodeForgetsItsOwnCodesAndContestStartsOnly) {
    // Each node gets one code and one contest start, so that the cleanup can be checked for what
    // it removes and for what it must leave.
    ASSERT_TRUE(ClaimPrivateCode(alpha_->Db(), "AAA222", "alpha", "private-a", kNow));
    ASSERT_TRUE(ClaimPrivateCode(beta_->Db(), "BBB333", "beta", "private-b", kNow));
    ASSERT_EQ(Home(*alpha_, "cup-10-900", "alpha"), "alpha");
    ASSERT_TRUE(AddContestEntry(alpha_->Db(), "cup-10-900", "asha", kNow));
    ASSERT_EQ(Home(*beta_, "cup-25-900", "beta"), "beta");
    // Forgetting goes by the name of the node, not by the connection used, so only the rows
    // recorded for alpha go.
    ASSERT_TRUE(ForgetTablesOf(*alpha_, "alpha"));
    auto mine = PrivateCodeHome(beta_->Db(), "AAA222");
    auto theirs = PrivateCodeHome(beta_->Db(), "BBB333");
    ASSERT_TRUE(mine && theirs);
    EXPECT_FALSE(mine->has_value());
    EXPECT_TRUE(theirs->has_value());
    EXPECT_TRUE(Entries("cup-10-900").empty());
    EXPECT_EQ(Home(*beta_, "cup-10-900", "beta"), "beta") << "the forgotten start is free to claim";
    EXPECT_EQ(Home(*alpha_, "cup-25-900", "alpha"), "beta") << "another node's start is left alone";
}

INSTANTIATE_TEST_SUITE_P(Backends, TableDirectoryTest,
                         ::testing::Values(servicetest::StoreKind::Sqlite, servicetest::StoreKind::Postgres),
                         [](const auto& info) { return std::string(servicetest::StoreKindName(info.param)); });

}  // namespace
}  // namespace server::store
