// Several server processes as nodes of one cluster: a shared PostgreSQL store and a NATS bus, both
// throwaway instances started by the test. Scripted players play real games on a node; prizes and
// refunds are read through other nodes and straight from the shared store; a node killed with SIGKILL
// has its running game refunded once by one of two racing survivors; the ledger balances after each.

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "server/store/Community.h"
#include "server/store/Crypto.h"
#include "server/store/Nodes.h"
#include "server/store/Store.h"
#include "server/zone/LudoZone.h"
#include "tests/gameroom/ScriptedPlayer.h"
#include "tests/support/Services.h"

namespace server::game::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kStart = 10000;  // paise every player starts with

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Node {
    std::string name;
    fs::path dataDir;
    uint16_t port = 0;
    std::unique_ptr<servicetest::ChildProcess> process;
    std::string Log() const { return ReadAll(dataDir / "server.log"); }
};

class ClusterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scratch_ = servicetest::MakeScratchStore(servicetest::StoreKind::Postgres);
        if (!scratch_.skipReason.empty()) GTEST_SKIP() << scratch_.skipReason;
        std::string why;
        bus_ = servicetest::SharedNatsUrl(why);
        if (bus_.empty()) GTEST_SKIP() << why;
        auto opened = store::Store::Open(scratch_.location);
        ASSERT_TRUE(opened) << opened.Error().message;
        store_ = std::move(*opened);
        dir_ = fs::temp_directory_path() / ("ludo-cluster-test-" + store::RandomToken(6));
        fs::create_directories(dir_);
        // The repository's settings with a fast heartbeat, and scripted players that may answer at once.
        std::string config = ReadAll(fs::path(LUDO_SOURCE_DIR) / "config" / "ludo-server.toml");
        config = std::regex_replace(config, std::regex("heartbeat_milliseconds = \\d+"), "heartbeat_milliseconds = 100");
        config = std::regex_replace(config, std::regex("node_dead_milliseconds = \\d+"), "node_dead_milliseconds = 1200");
        config = std::regex_replace(config, std::regex("messages_per_second = \\d+"), "messages_per_second = 100000");
        config = std::regex_replace(config, std::regex("burst = \\d+"), "burst = 100000");
        // The nodes share one sealing key for identity and payout numbers.
        config = std::regex_replace(config, std::regex("key_file = \"\""),
                                    "key_file = \"" + (dir_ / "ludo.key").string() + "\"");
        std::ofstream(dir_ / "ludo-server.toml") << config;
    }

    // Sets `key = value` in the nodes' settings (for the nodes started from now on).
    void Tune(const std::string& key, const std::string& value) {
        std::string config = ReadAll(dir_ / "ludo-server.toml");
        config = std::regex_replace(config, std::regex("\\n" + key + " = [^\\n#]*"), "\n" + key + " = " + value + " ");
        std::ofstream(dir_ / "ludo-server.toml") << config;
    }

    void TearDown() override {
        players_.clear();
        for (Node& node : nodes_) {
            if (node.process && node.process->Running()) node.process->Stop(SIGTERM, 15);
        }
        if (store_) {
            auto report = store_->Money().CheckInvariant();
            ASSERT_TRUE(report) << report.Error().message;
            std::string problems;
            for (const auto& p : report->problems) problems += p + "\n";
            EXPECT_TRUE(report->ok) << problems;
        }
        if (HasFailure()) {
            for (const Node& node : nodes_) std::cerr << "---- node " << node.name << "\n" << node.Log();
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Node& StartNode(const std::string& name) {
        Node node;
        node.name = name;
        node.dataDir = dir_ / name;
        fs::create_directories(node.dataDir);
        node.process = std::make_unique<servicetest::ChildProcess>();
        const bool started = node.process->Start(
            {LUDO_SERVER_PATH, "--data-dir", node.dataDir.string(), "--port", "0", "--http-port", "0", "--config",
             (dir_ / "ludo-server.toml").string(), "--store", scratch_.location, "--node", name, "--bus", bus_},
            (node.dataDir / "server.log").string());
        EXPECT_TRUE(started) << name;
        const std::regex listening("listening on 127\\.0\\.0\\.1:(\\d+)");
        const auto deadline = Clock::now() + 30s;
        while (started && Clock::now() < deadline && node.process->Running()) {
            std::smatch match;
            const std::string log = node.Log();
            if (std::regex_search(log, match, listening)) {
                node.port = static_cast<uint16_t>(std::stoi(match[1]));
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_NE(node.port, 0) << "node " << name << " did not start:\n" << node.Log();
        nodes_.push_back(std::move(node));
        return nodes_.back();
    }

    // An account made in the shared store, with a session token any node accepts.
    struct Account {
        std::string name;
        std::string token;
        int64_t id = 0;
    };
    Account NewAccount(const std::string& name) {
        store::NewAccount a;
        a.username = name;
        a.phone = "98765" + std::to_string(10000 + nextPhone_++);
        a.nickname = "Nick " + name;
        a.state = "Goa";
        a.startingPaise = kStart;
        auto created = store_->CreateAccount(a, zone::SystemUnixNow());
        EXPECT_TRUE(created) << name;
        if (!created) return {};
        auto token = store_->IssueToken(created->id, "device-" + name, store::TokenPolicy{}, zone::SystemUnixNow());
        return Account{name, token ? *token : "", created->id};
    }
    ScriptedPlayer& Connect(const Account& account, const Node& node) {
        players_.push_back(std::make_unique<ScriptedPlayer>(account.name, account.token, node.port));
        EXPECT_TRUE(players_.back()->Login()) << account.name << " on " << node.name;
        return *players_.back();
    }
    std::string QuickTable(ScriptedPlayer& player) {
        gs::Params ask;
        ask.SetDouble("entryFee", 1.0)
            .SetInt("totalPlayer", 2)
            .SetBool("isPrivate", false)
            .SetBool("isTournament", false)
            .SetBool("isQuickMode", false)
            .SetBool("isTurboMode", false)
            .SetBool("isNinjaMode", false)
            .SetInt("totalWinnerPlayer", 1)
            .SetDouble("commission", 10.0)
            .SetUtfString("mk", "ludo-local");
        player.Client().Extension("ltc", ask);
        auto answer = player.Client().WaitExtension("ltc");
        EXPECT_TRUE(answer && answer->GetBool("s").ValueOr(false));
        return answer ? answer->GetUtfString("n").ValueOr("") : "";
    }
    // Pumps the players until `done` holds; false after `limit`.
    bool Drive(const std::vector<ScriptedPlayer*>& players, const std::function<bool()>& done,
               std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            for (ScriptedPlayer* p : players) p->Pump(5ms);
        }
        return true;
    }
    // True once the champion holds the prize of a pot of two 1-rupee fees less 10 % (1.80) and the other
    // player has lost the fee; false when that is not so within a few seconds.
    bool WaitSettled(const Account& champion, const Account& other) {
        auto settled = [&] { return Total(champion.id) == kStart - 100 + 180 && Total(other.id) == kStart - 100; };
        const auto deadline = Clock::now() + 5s;
        while (!settled() && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
        return settled();
    }
    // Waits until every started node has heard every other one.
    bool AllNodesMet() {
        const auto deadline = Clock::now() + 20s;
        for (;;) {
            bool met = true;
            for (const Node& node : nodes_) {
                const std::string log = node.Log();
                for (const Node& other : nodes_) {
                    if (&other != &node && log.find("cluster: node " + other.name + " joined") == std::string::npos &&
                        log.find("node " + other.name + " is back") == std::string::npos) {
                        met = false;
                    }
                }
            }
            if (met) return true;
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
    }
    // Two nodes, a player on each, matched into one room: the player whose node bridged it to the room's
    // node (the home) is `relayed`.
    struct Bridged {
        Node* edge = nullptr;
        Node* home = nullptr;
        ScriptedPlayer* relayed = nullptr;
        ScriptedPlayer* local = nullptr;
        Account relayedAccount;
    };
    Bridged TwoPlayersInOneRoomAcrossTwoNodes(const std::string& prefix, const std::function<void()>& beforeTables = {}) {
        Bridged b;
        Node& alpha = StartNode("alpha");
        Node& beta = StartNode("beta");
        EXPECT_TRUE(alpha.port && beta.port);
        EXPECT_TRUE(AllNodesMet());
        Account a = NewAccount(prefix + "A");
        Account c = NewAccount(prefix + "B");
        ScriptedPlayer& pa = Connect(a, alpha);
        ScriptedPlayer& pb = Connect(c, beta);
        if (beforeTables) beforeTables();
        const std::string room = QuickTable(pa);
        EXPECT_EQ(QuickTable(pb), room);
        EXPECT_TRUE(pa.Join(room));
        EXPECT_TRUE(pb.Join(room));
        const bool alphaBridged = alpha.Log().find("bridged") != std::string::npos;
        b.edge = alphaBridged ? &alpha : &beta;
        b.home = alphaBridged ? &beta : &alpha;
        b.relayed = alphaBridged ? &pa : &pb;
        b.local = alphaBridged ? &pb : &pa;
        b.relayedAccount = alphaBridged ? a : c;
        return b;
    }
    static int OpenDescriptors(pid_t pid) {
        int count = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
             !ec && it != fs::directory_iterator(); it.increment(ec)) {
            ++count;
        }
        return count;
    }
    // Pings the players' own nodes (so their connections are not idle) for `duration`.
    static void PingFor(const std::vector<ScriptedPlayer*>& players, std::chrono::milliseconds duration) {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            for (ScriptedPlayer* p : players) p->Client().Send(gs::ClientOp::Ping, gs::Params());
            std::this_thread::sleep_for(200ms);
        }
    }
    static bool WaitForLog(const Node& node, const std::string& text, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (node.Log().find(text) == std::string::npos) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    int64_t Total(int64_t account) { return store_->Money().BalancesOf(account)->Total(); }
    // Deposit plus winnings as the node the player is connected to tells it ("ud"), in paise.
    int64_t BalanceSeenBy(ScriptedPlayer& player) {
        player.Client().Extension("ud", gs::Params());
        auto details = player.Client().WaitExtension("ud");
        if (!details) return -1;
        auto d = nlohmann::json::parse(details->GetUtfString("d").ValueOr("{}"), nullptr, false);
        return std::llround((d.value("amount", 0.0) + d.value("winnings", 0.0)) * 100);
    }
    int Refunds(int64_t account) {
        int count = 0;
        auto history = store_->Money().HistoryOf(account, 50);
        if (!history) return -1;
        const std::vector<store::HistoryRow> rows = *history;
        for (const auto& entry : rows) {
            count += entry.kind == store::TxnKind::GameRefund ? 1 : 0;
        }
        return count;
    }

    servicetest::ScratchStore scratch_;
    std::string bus_;
    std::unique_ptr<store::Store> store_;
    fs::path dir_;
    std::deque<Node> nodes_;  // references to a node stay valid as more start
    std::vector<std::unique_ptr<ScriptedPlayer>> players_;
    int nextPhone_ = 0;
};

TEST_F(ClusterTest, TwoPlayersOnTwoNodesAreMatchedIntoOneRoomAndPlayItToTheEnd) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA0");
    Account b = NewAccount("ClusterB0");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    const std::string room = QuickTable(pa);
    ASSERT_FALSE(room.empty());
    ASSERT_EQ(QuickTable(pb), room) << "one room for the same table, whichever node was asked";
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive({&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 240s))
        << "the game did not end";
    EXPECT_EQ(pa.Last("winner")->GetUtfStringArray("username").ValueOr({}),
              pb.Last("winner")->GetUtfStringArray("username").ValueOr({}));
    const bool aWon = WaitSettled(a, b);
    ASSERT_TRUE(aWon || WaitSettled(b, a)) << Total(a.id) << " " << Total(b.id);
    // Each player's own node shows its balance, prize included.
    EXPECT_EQ(BalanceSeenBy(pa), Total(a.id));
    EXPECT_EQ(BalanceSeenBy(pb), Total(b.id));
    const bool bridged = alpha.Log().find("bridged") != std::string::npos || beta.Log().find("bridged") != std::string::npos;
    EXPECT_TRUE(bridged) << "one of the players was relayed to the other node's room";
}

TEST_F(ClusterTest, AGamePlayedOnOneNodePaysAPrizeThatAnotherNodeShows) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    Account a = NewAccount("ClusterA1");
    Account b = NewAccount("ClusterB1");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, alpha);
    const std::string room = QuickTable(pa);
    ASSERT_EQ(QuickTable(pb), room);
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive({&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 240s))
        << "the game did not end";
    const bool aWon = WaitSettled(a, b);
    ASSERT_TRUE(aWon || WaitSettled(b, a)) << Total(a.id) << " " << Total(b.id);
    const Account& champion = aWon ? a : b;

    // The winner signs in on the other node with the same token: that node shows the prize, and the first
    // node closes its older session.
    ScriptedPlayer& again = Connect(champion, beta);
    EXPECT_EQ(BalanceSeenBy(again), kStart - 100 + 180);
    ScriptedPlayer& first = aWon ? pa : pb;
    auto disconnect = first.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::Disconnect); });
    ASSERT_TRUE(disconnect) << "the older session on the other node is closed";
    EXPECT_EQ(disconnect->params.GetUtfString("reason").ValueOr(""), "duplicate_login");
}

TEST_F(ClusterTest, KillingTheRoomsNodeRefundsBothFeesOnceThroughOneOfTwoSurvivors) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    Node& gamma = StartNode("gamma");
    ASSERT_TRUE(alpha.port && beta.port && gamma.port);
    Account a = NewAccount("ClusterA2");
    Account b = NewAccount("ClusterB2");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, alpha);
    const std::string room = QuickTable(pa);
    ASSERT_EQ(QuickTable(pb), room);
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive({&pa, &pb}, [&] { return pa.Has("CollectBoot") && pb.Has("CollectBoot"); }, 60s));
    ASSERT_TRUE(Drive({&pa, &pb}, [&] { return Total(a.id) == kStart - 100 && Total(b.id) == kStart - 100; }, 10s))
        << "both fees are in the pot";

    // The room's node is the one named in the game's id (the table's home, not always the node the
    // players reached).
    auto game = store_->Db().Prepare("SELECT order_id FROM ledger_txns WHERE kind = 'game_entry' AND account = ?1");
    ASSERT_TRUE(game);
    game->Bind(1, a.id);
    auto row = game->Step();
    ASSERT_TRUE(row && *row);
    const std::string gameId = game->Text(0);
    Node* home = nullptr;
    std::vector<Node*> survivors;
    for (Node& node : nodes_) {
        (gameId.rfind(store::GameIdPrefix(node.name), 0) == 0 ? home : survivors.emplace_back(&node)) = &node;
    }
    ASSERT_NE(home, nullptr) << gameId;
    ASSERT_EQ(survivors.size(), 2u);

    home->process->Stop(SIGKILL);
    const auto killed = Clock::now();
    auto refunded = [&] { return Total(a.id) == kStart && Total(b.id) == kStart; };
    while (!refunded() && Clock::now() - killed < 20s) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(refunded()) << Total(a.id) << " " << Total(b.id);
    std::cerr << "node " << home->name << " killed; both fees refunded "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count() << " ms later\n";
    // Let both survivors finish their attempts before counting.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Refunds(a.id), 1);
    EXPECT_EQ(Refunds(b.id), 1);
    EXPECT_EQ(*store_->Money().BalanceOf(0, store::Purse::Pot), 0);
    auto reaper = store_->Db().Prepare("SELECT reaped_by FROM cluster_nodes WHERE name = ?1");
    ASSERT_TRUE(reaper);
    reaper->Bind(1, home->name);
    ASSERT_TRUE(*reaper->Step());
    const std::string by = reaper->Text(0);
    EXPECT_TRUE(by == survivors[0]->name || by == survivors[1]->name) << by;
    int claims = 0;
    for (Node* node : survivors) {
        claims += node->Log().find("refunded 1 running game(s) of node " + home->name) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(claims, 1) << "one survivor refunds";
    if (home != &alpha) {
        // The players' own node relayed the room: it tells them they left it and keeps them connected.
        auto exit = pa.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::UserExitRoom); });
        ASSERT_TRUE(exit) << "a relayed player is told the room is gone";
        EXPECT_EQ(exit->params.GetUtfString("un").ValueOr(""), a.name);
        EXPECT_TRUE(pa.Client().IsConnected());
    }
    auto notices = store::NoticesOf(store_->Db(), a.id, 10);
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->size(), 1u) << "the player is told why the game stopped";

    // The players come back through a survivor and see their whole balance.
    ScriptedPlayer& back = Connect(a, *survivors[0]);
    EXPECT_EQ(BalanceSeenBy(back), kStart);
}

TEST_F(ClusterTest, ARelayedPlayerTakesNoDescriptorOnTheRoomsNode) {
    std::map<std::string, int> before;
    Bridged b = TwoPlayersInOneRoomAcrossTwoNodes("ClusterFd", [&] {
        for (Node& node : nodes_) before[node.name] = OpenDescriptors(node.process->Pid());
    });
    ASSERT_NE(b.relayed, nullptr);
    ASSERT_TRUE(WaitForLog(*b.edge, "bridged", 10s));
    // The room's frames reach the relayed player: the bridge is up.
    ASSERT_TRUE(b.relayed->Client().WaitFor([](const gs::Frame& f) { return IsExtension(f, "TurnStatus"); }));
    EXPECT_EQ(OpenDescriptors(b.home->process->Pid()), before[b.home->name])
        << "the home serves the relayed player without a connection of its own";
    EXPECT_EQ(OpenDescriptors(b.edge->process->Pid()), before[b.edge->name]);
}

TEST_F(ClusterTest, APlayerTheTablesNodeDoesNotTakeInIsRefusedTheTable) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterRevokedA");
    Account c = NewAccount("ClusterRevokedB");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(c, beta);
    // Signed out elsewhere after reaching its node: the table's node checks the token and refuses it.
    ASSERT_TRUE(store_->RevokeToken(a.id, a.token));
    ASSERT_TRUE(store_->RevokeToken(c.id, c.token));
    int refused = 0;
    for (ScriptedPlayer* p : {&pa, &pb}) {
        p->Client().Extension("ltc", gs::Params()
                                         .SetDouble("entryFee", 1.0)
                                         .SetInt("totalPlayer", 2)
                                         .SetBool("isPrivate", false)
                                         .SetBool("isTournament", false)
                                         .SetBool("isQuickMode", false)
                                         .SetBool("isTurboMode", false)
                                         .SetBool("isNinjaMode", false)
                                         .SetInt("totalWinnerPlayer", 1)
                                         .SetDouble("commission", 10.0)
                                         .SetUtfString("mk", "ludo-local"));
        auto answer = p->Client().WaitExtension("ltc");
        ASSERT_TRUE(answer) << p->Name() << " is answered";
        if (!answer->GetBool("s").ValueOr(true)) {
            ++refused;
            EXPECT_FALSE(answer->GetUtfString("m").ValueOr("").empty());
        }
    }
    EXPECT_EQ(refused, 1) << "the relayed player is refused; the table's own node seats the other";
}

TEST_F(ClusterTest, ABridgeOutlivesTheIdleTimeoutWhileItsPlayerIsConnected) {
    Tune("idle_timeout_seconds", "1");
    Tune("bridge_keepalive_milliseconds", "100");
    Tune("bridge_timeout_milliseconds", "1000");
    Bridged b = TwoPlayersInOneRoomAcrossTwoNodes("ClusterIdle");
    ASSERT_NE(b.relayed, nullptr);
    b.relayed->idle = b.local->idle = true;
    // Longer than the idle timeout: the bridge session on the home hears only the keep-alives.
    PingFor({b.relayed, b.local}, 2500ms);
    EXPECT_EQ(b.home->Log().find("idle; closed"), std::string::npos) << b.home->Log();
    b.relayed->Client().SetVariables(gs::Params().SetInt("probe", 7));
    auto seen = b.local->Client().WaitFor([&](const gs::Frame& f) {
        return f.op == gs::ToWire(gs::ServerOp::UserVarsUpdate) &&
               f.params.GetUtfString("un").ValueOr("") == b.relayedAccount.name &&
               f.params.GetParams("vars").ValueOr(gs::Params()).GetInt("probe").ValueOr(0) == 7;
    });
    EXPECT_TRUE(seen) << "the relayed player is still in the room on the home";
}

TEST_F(ClusterTest, ABridgeNotKeptAliveByItsNodeIsClosedAndItsPlayerIsTold) {
    Tune("bridge_keepalive_milliseconds", "100");
    Tune("bridge_timeout_milliseconds", "600");
    Tune("node_dead_milliseconds", "60000");  // the stopped node is not declared dead meanwhile
    Bridged b = TwoPlayersInOneRoomAcrossTwoNodes("ClusterLost");
    ASSERT_NE(b.relayed, nullptr);
    b.relayed->idle = b.local->idle = true;
    const pid_t edge = b.edge->process->Pid();
    ASSERT_EQ(::kill(edge, SIGSTOP), 0);
    const auto stopped = Clock::now();
    const bool closed = WaitForLog(*b.home, "was not kept alive by its node; closed", 10s);
    const auto closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped);
    ::kill(edge, SIGCONT);
    ASSERT_TRUE(closed) << b.home->Log();
    std::cerr << "the home closed the bridge " << closedAfter.count() << " ms after its node stopped\n";
    // The player who stays on the home sees the relayed one leave; the relayed one, once its node runs
    // again, is told the room is gone and stays connected there.
    auto left = b.local->Client().WaitFor([&](const gs::Frame& f) {
        return f.op == gs::ToWire(gs::ServerOp::UserExitRoom) &&
               f.params.GetUtfString("un").ValueOr("") == b.relayedAccount.name;
    });
    EXPECT_TRUE(left);
    auto told = b.relayed->Client().WaitFor([&](const gs::Frame& f) {
        return f.op == gs::ToWire(gs::ServerOp::UserExitRoom) &&
               f.params.GetUtfString("un").ValueOr("") == b.relayedAccount.name;
    });
    EXPECT_TRUE(told);
    EXPECT_TRUE(b.relayed->Client().IsConnected());
}

}  // namespace
}  // namespace server::game::test
