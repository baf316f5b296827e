// Several server processes as nodes of one cluster: a shared PostgreSQL store and a NATS bus, both
// throwaway instances started by the test. Scripted players play real games on a node; prizes and
// refunds are read through other nodes and straight from the shared store; a node killed with SIGKILL
// has its running game refunded once by one of two racing survivors; a private table made on one node
// is joined by its code from another, and a contest joined from two nodes is played on one; the ledger
// balances after each.

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <atomic>
#include <csignal>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "server/bus/Bus.h"
#include "server/store/Community.h"
#include "server/store/Crypto.h"
#include "server/store/Nodes.h"
#include "server/store/Store.h"
#include "server/store/TableDirectory.h"
#include "server/zone/LudoZone.h"
#include "tests/gameroom/ScriptedPlayer.h"
#include "tests/support/Services.h"

namespace server::game::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int64_t kStart = 10000;  // paise every player starts with
constexpr int64_t kRich = 100000;  // 1,000 rupees: private tables start at 500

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

// alpha, alone at first and so the home of every table, reaches the bus through `link`; two players on it
// have paid their fees into a game; then beta starts, the nodes meet, the link is cut, and beta refunds.
struct CutOffGame {
    Node* alpha = nullptr;
    Node* beta = nullptr;
    ScriptedPlayer* pa = nullptr;
    ScriptedPlayer* pb = nullptr;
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
        config =
            std::regex_replace(config, std::regex("heartbeat_milliseconds = \\d+"), "heartbeat_milliseconds = 100");
        config =
            std::regex_replace(config, std::regex("node_dead_milliseconds = \\d+"), "node_dead_milliseconds = 1200");
        config = std::regex_replace(config, std::regex("messages_per_second = \\d+"), "messages_per_second = 100000");
        config = std::regex_replace(config, std::regex("burst = \\d+"), "burst = 100000");
        // One contest, every minute, with a short clock and no bots, so that a test can play a start.
        const size_t contests = config.find("[contests]");
        ASSERT_NE(contests, std::string::npos);
        std::string section = config.substr(contests);
        const size_t list = section.find("list = [");
        const size_t listEnd = section.find("\n]\n", list);
        ASSERT_TRUE(list != std::string::npos && listEnd != std::string::npos);
        section.replace(list, listEnd + 3 - list,
                        "list = [\n    { key = \"sprint\", entryFee = 10, totalPlayer = 2, totalWinner = 1, "
                        "winAmount = [18.0], interval_minutes = 1 },\n]\n");
        section = std::regex_replace(section, std::regex("game_seconds = \\d+"), "game_seconds = 15");
        section = std::regex_replace(section, std::regex("bots_active = true"), "bots_active = false");
        section = std::regex_replace(section, std::regex("join_closes_seconds = \\d+"), "join_closes_seconds = 3");
        config = config.substr(0, contests) + section;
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

    // `busUrl` empty: the shared bus; `dirName` empty: the node's name.
    Node& StartNode(const std::string& name, const std::string& busUrl = "", const std::string& dirName = "") {
        Node node;
        node.name = name;
        node.dataDir = dir_ / (dirName.empty() ? name : dirName);
        fs::create_directories(node.dataDir);
        node.process = std::make_unique<servicetest::ChildProcess>();
        const bool started =
            node.process->Start({LUDO_SERVER_PATH, "--data-dir", node.dataDir.string(), "--port", "0", "--http-port",
                                 "0", "--config", (dir_ / "ludo-server.toml").string(), "--store", scratch_.location,
                                 "--node", name, "--bus", busUrl.empty() ? bus_ : busUrl},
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
    Account NewAccount(const std::string& name, int64_t startingPaise = kStart) {
        store::NewAccount a;
        a.username = name;
        a.phone = "98765" + std::to_string(10000 + nextPhone_++);
        a.nickname = "Nick " + name;
        a.state = "Goa";
        a.startingPaise = startingPaise;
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
            if (players.empty()) std::this_thread::sleep_for(20ms);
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
    // "JoinTable": a private table at a fee of 500 rupees; its room and code.
    std::pair<std::string, std::string> OpenPrivateTable(ScriptedPlayer& player) {
        player.Client().Extension("JoinTable", gs::Params()
                                                   .SetInt("totalPlayer", 2)
                                                   .SetDouble("entryFee", 500.0)
                                                   .SetBool("isPrivate", true)
                                                   .SetUtfString("version", "1.0.0"));
        auto opened = player.Client().WaitExtension("JoinTable");
        EXPECT_TRUE(opened && opened->GetBool("s").ValueOr(false))
            << (opened ? opened->GetUtfString("m").ValueOr("") : "");
        if (!opened) return {};
        return {opened->GetUtfString("n").ValueOr(""), opened->GetUtfString("code").ValueOr("")};
    }
    // "JoinPrivateTable" with the code; the answer.
    gs::Params GiveCode(ScriptedPlayer& player, const std::string& code) {
        player.Client().Extension("JoinPrivateTable", gs::Params().SetUtfString("code", code));
        auto answer = player.Client().WaitExtension("JoinPrivateTable");
        EXPECT_TRUE(answer) << "no answer to the code";
        return answer ? *answer : gs::Params();
    }
    // The one contest of the test settings as the player's node lists it ("gco").
    nlohmann::json ListedContest(ScriptedPlayer& p) {
        p.Client().Extension("gco", gs::Params());
        auto list = p.Client().WaitExtension("gco");
        EXPECT_TRUE(list);
        nlohmann::json d;
        for (const std::string& text : list ? list->GetUtfStringArray("d").ValueOr({}) : std::vector<std::string>()) {
            d = nlohmann::json::parse(text);
        }
        return d;
    }
    // Its next start with at least `margin` seconds left to join (waiting for the one after when not).
    nlohmann::json JoinableContest(ScriptedPlayer& p, int64_t margin) {
        nlohmann::json next = ListedContest(p);
        if (next.is_object() && next["startTimeRemaining"].get<int64_t>() < margin) {
            std::this_thread::sleep_for(std::chrono::seconds(next["startTimeRemaining"].get<int64_t>() + 1));
            next = ListedContest(p);
        }
        return next;
    }
    // "jco": the room named, or empty (with a failure) when refused.
    std::string JoinContest(ScriptedPlayer& p, const std::string& key) {
        p.Client().Extension("jco", gs::Params().SetUtfString("n", key));
        auto answer = p.Client().WaitExtension("jco");
        EXPECT_TRUE(answer && answer->GetBool("status").ValueOr(false))
            << p.Name() << ": " << (answer ? answer->GetUtfString("m").ValueOr("") : "no answer");
        return answer ? answer->GetUtfString("gamename").ValueOr("") : "";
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
    Bridged TwoPlayersInOneRoomAcrossTwoNodes(const std::string& prefix,
                                              const std::function<void()>& beforeTables = {}) {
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
    unsigned short BusPort() const { return static_cast<unsigned short>(std::stoi(bus_.substr(bus_.rfind(':') + 1))); }
    bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
    // Deposit plus winnings as the node the player is connected to tells it ("ud"), in paise.
    int64_t BalanceSeenBy(ScriptedPlayer& player) {
        player.Client().Extension("ud", gs::Params());
        auto details = player.Client().WaitExtension("ud");
        if (!details) return -1;
        auto d = nlohmann::json::parse(details->GetUtfString("d").ValueOr("{}"), nullptr, false);
        return std::llround((d.value("amount", 0.0) + d.value("winnings", 0.0)) * 100);
    }
    // The lobby's figure of the 1-rupee two-player classic table as a client of the node sums it over the
    // rooms of the group "default" it is shown (subscribed first, then kept current from the room events),
    // once it equals `expected`; -1 when it does not within `limit`.
    int LobbyFigure(LoopbackClient& client, std::map<int32_t, int>& rooms, int expected, std::chrono::seconds limit) {
        auto matches = [](const gs::Params& room) {
            const gs::Params vars = room.GetParams("vars").ValueOr(gs::Params());
            return vars.GetDouble("ef").ValueOr(0) == 1.0 && vars.GetInt("totalPlayer").ValueOr(0) == 2 &&
                   !vars.GetBool("it").ValueOr(true) && !vars.GetBool("iqm").ValueOr(true) &&
                   !vars.GetBool("tm").ValueOr(true) && !vars.GetBool("nm").ValueOr(true);
        };
        auto sum = [&] {
            int total = 0;
            for (const auto& [id, players] : rooms) total += players;
            return total;
        };
        const auto deadline = Clock::now() + limit;
        while (sum() != expected) {
            if (Clock::now() > deadline) return -1;
            auto frame = client.Next(50ms);
            if (!frame) continue;
            const gs::Params& p = frame->params;
            if (frame->op == gs::ToWire(gs::ServerOp::GroupSubscribed)) {
                rooms.clear();
                for (const gs::Params& room : p.GetParamsArray("rooms").ValueOr(std::vector<gs::Params>{})) {
                    if (matches(room)) rooms[room.GetInt("id").ValueOr(0)] = room.GetInt("uc").ValueOr(0);
                }
            } else if (frame->op == gs::ToWire(gs::ServerOp::RoomAdded)) {
                const gs::Params room = p.GetParams("room").ValueOr(gs::Params());
                if (matches(room)) rooms[room.GetInt("id").ValueOr(0)] = room.GetInt("uc").ValueOr(0);
            } else if (frame->op == gs::ToWire(gs::ServerOp::UserCountChange)) {
                if (auto it = rooms.find(p.GetInt("r").ValueOr(0)); it != rooms.end())
                    it->second = p.GetInt("uc").ValueOr(0);
            } else if (frame->op == gs::ToWire(gs::ServerOp::RoomRemoved)) {
                rooms.erase(p.GetInt("r").ValueOr(0));
            }
        }
        return expected;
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

    // `pause`: alpha is stopped (SIGSTOP) instead of cut off, and left stopped.
    enum class Isolation : unsigned char { Cut, Pause };
    void StartAndCutOff(servicetest::TcpForwarder& link, const Account& a, const Account& b, CutOffGame& game,
                        Isolation isolation = Isolation::Cut);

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
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 240s))
        << "the game did not end";
    EXPECT_EQ(pa.Last("winner")->GetUtfStringArray("username").ValueOr({}),
              pb.Last("winner")->GetUtfStringArray("username").ValueOr({}));
    const bool aWon = WaitSettled(a, b);
    ASSERT_TRUE(aWon || WaitSettled(b, a)) << Total(a.id) << " " << Total(b.id);
    // Each player's own node shows its balance, prize included.
    EXPECT_EQ(BalanceSeenBy(pa), Total(a.id));
    EXPECT_EQ(BalanceSeenBy(pb), Total(b.id));
    const bool bridged =
        alpha.Log().find("bridged") != std::string::npos || beta.Log().find("bridged") != std::string::npos;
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
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 240s))
        << "the game did not end";
    const bool aWon = WaitSettled(a, b);
    ASSERT_TRUE(aWon || WaitSettled(b, a)) << Total(a.id) << " " << Total(b.id);
    const Account& champion = aWon ? a : b;

    // The winner signs in on the other node with the same token: that node shows the prize, and the first
    // node closes its older session.
    ScriptedPlayer& again = Connect(champion, beta);
    EXPECT_EQ(BalanceSeenBy(again), kStart - 100 + 180);
    ScriptedPlayer& first = aWon ? pa : pb;
    auto disconnect =
        first.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::Disconnect); });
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
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return pa.Has("CollectBoot") && pb.Has("CollectBoot"); }, 60s));
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return Total(a.id) == kStart - 100 && Total(b.id) == kStart - 100; }, 10s))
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
        auto exit =
            pa.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::UserExitRoom); });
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

// A node cut off from the bus but alive: a survivor claims it and refunds its running game. When the game
// then ends on the cut-off node (a player leaves, the other wins), its payout is refused in the store, the
// player still at the table is told and disconnected to go elsewhere, and the node stops with a failure.
// Started again, it registers anew and takes fees as before.
void ClusterTest::StartAndCutOff(servicetest::TcpForwarder& link, const Account& a, const Account& b, CutOffGame& game,
                                 Isolation isolation) {
    ASSERT_TRUE(link.Start(BusPort()));
    Node& alpha = StartNode("alpha", "nats://127.0.0.1:" + std::to_string(link.Port()));
    ASSERT_TRUE(alpha.port);
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, alpha);
    const std::string room = QuickTable(pa);
    ASSERT_EQ(QuickTable(pb), room);
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return Total(a.id) == kStart - 100 && Total(b.id) == kStart - 100; }, 60s))
        << "both fees are in the pot";
    Node& beta = StartNode("beta");
    ASSERT_TRUE(beta.port);
    ASSERT_TRUE(AllNodesMet());
    game = CutOffGame{&alpha, &beta, &pa, &pb};

    if (isolation == Isolation::Cut) {
        link.Cut();
    } else {
        ::kill(alpha.process->Pid(), SIGSTOP);
    }
    const auto cut = Clock::now();
    ASSERT_TRUE(WaitUntil([&] { return Total(a.id) == kStart && Total(b.id) == kStart; }, 20s))
        << "beta refunds alpha's game: " << Total(a.id) << " " << Total(b.id);
    std::cerr << "alpha " << (isolation == Isolation::Cut ? "cut off" : "paused") << "; beta refunded both fees "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - cut).count() << " ms later\n";
}

TEST_F(ClusterTest, ANodeCutOffFromTheBusIsRefundedByASurvivorAndItsLaterPayoutIsRefused) {
    servicetest::TcpForwarder link;
    Account a = NewAccount("ClusterA3");
    Account b = NewAccount("ClusterB3");
    CutOffGame game;
    ASSERT_NO_FATAL_FAILURE(StartAndCutOff(link, a, b, game));
    Node& alpha = *game.alpha;
    Node& beta = *game.beta;
    ScriptedPlayer& pa = *game.pa;
    ScriptedPlayer& pb = *game.pb;

    // alpha still runs the game: a leaves the table, b wins, and alpha's payout meets the fence.
    pa.Client().Send(gs::ClientOp::LeaveRoom, gs::Params().SetInt("r", pa.roomId));
    ASSERT_TRUE(Drive(
        {&pb}, [&] { return alpha.Log().find("REFUSED game_win of game game-alpha-") != std::string::npos; }, 20s))
        << "alpha pays out after the claim and is refused";
    EXPECT_NE(alpha.Log().find("was claimed as dead by node beta"), std::string::npos);
    ASSERT_TRUE(Drive(
        {&pb}, [&] { return pb.Has("BootPlayer"); }, 20s))
        << "the player at the table is told";
    EXPECT_EQ(pb.Last("BootPlayer")->GetUtfString("message").ValueOr(""),
              "The table's server was restarted. Your entry fee was refunded.");
    EXPECT_FALSE(pb.Has("winner")) << "no result is announced for a game whose fees went back";
    ASSERT_TRUE(Drive(
        {&pb}, [&] { return !pb.Client().IsConnected(); }, 20s))
        << "and disconnected, so that the client reconnects to another server";
    ASSERT_TRUE(WaitUntil([&] { return !alpha.process->Running(); }, 20s)) << "alpha stops";
    EXPECT_NE(alpha.process->Stop(0), 0) << "with a failure, for its supervisor to start it anew";

    EXPECT_EQ(Total(a.id), kStart);
    EXPECT_EQ(Total(b.id), kStart) << "the refunded game pays no prize";
    EXPECT_EQ(*store_->Money().BalanceOf(b.id, store::Purse::Winnings), 0);
    EXPECT_EQ(Refunds(a.id), 1);
    EXPECT_EQ(Refunds(b.id), 1);
    EXPECT_EQ(*store_->Money().BalanceOf(0, store::Purse::Pot), 0);

    // The players reconnect to beta and see their whole balance. Then alpha, started again (alone, so that
    // it is the home of the next table), registers anew and takes the fees of a new game.
    ScriptedPlayer& backB = Connect(b, beta);
    EXPECT_EQ(BalanceSeenBy(backB), kStart);
    beta.process->Stop(SIGTERM, 15);
    Node& again = StartNode("alpha", "", "alpha-again");
    ASSERT_TRUE(again.port);
    ASSERT_TRUE(WaitUntil([&] { return again.Log().find("cluster: node beta silent") != std::string::npos; }, 20s));
    ScriptedPlayer& na = Connect(a, again);
    ScriptedPlayer& nb = Connect(b, again);
    const std::string second = QuickTable(na);
    ASSERT_FALSE(second.empty());
    ASSERT_EQ(QuickTable(nb), second);
    ASSERT_TRUE(na.Join(second));
    ASSERT_TRUE(nb.Join(second));
    ASSERT_TRUE(Drive(
        {&na, &nb}, [&] { return Total(a.id) == kStart - 100 && Total(b.id) == kStart - 100; }, 60s))
        << "the restarted node moves money again";
    auto entry = store_->Db().Prepare(
        "SELECT order_id FROM ledger_txns WHERE kind = 'game_entry' AND account = ?1 ORDER BY id DESC");
    ASSERT_TRUE(entry);
    entry->Bind(1, a.id);
    ASSERT_TRUE(*entry->Step());
    EXPECT_EQ(entry->Text(0).rfind(store::GameIdPrefix("alpha"), 0), 0u) << entry->Text(0);
}

// The same, but the game on the cut-off node does not end: the node reads its own claim once its
// heartbeats have stayed away for a while, ends its table with a word to both players, disconnects them,
// and stops; the players come back through the survivor to their whole balance and the refund's notice.
TEST_F(ClusterTest, ANodeCutOffFromTheBusReadsItsClaimAndSendsItsPlayersOn) {
    servicetest::TcpForwarder link;
    Account a = NewAccount("ClusterA4");
    Account b = NewAccount("ClusterB4");
    CutOffGame game;
    ASSERT_NO_FATAL_FAILURE(StartAndCutOff(link, a, b, game));
    game.pa->idle = true;
    game.pb->idle = true;
    ASSERT_TRUE(Drive(
        {game.pa, game.pb}, [&] { return game.pa->Has("BootPlayer") && game.pb->Has("BootPlayer"); }, 30s))
        << "both players are told the table ended";
    EXPECT_EQ(game.pa->Last("BootPlayer")->GetUtfString("message").ValueOr(""),
              "The table's server was restarted. Your entry fee was refunded.");
    ASSERT_TRUE(Drive(
        {game.pa, game.pb}, [&] { return !game.pa->Client().IsConnected() && !game.pb->Client().IsConnected(); }, 20s));
    ASSERT_TRUE(WaitUntil([&] { return !game.alpha->process->Running(); }, 20s));
    EXPECT_NE(game.alpha->process->Stop(0), 0);
    const std::string log = game.alpha->Log();
    EXPECT_NE(log.find("was claimed as dead by node beta (read because its bus link is down)"), std::string::npos);
    EXPECT_EQ(log.find("REFUSED game_win"), std::string::npos) << "no payout was tried: the table stopped first";
    EXPECT_FALSE(game.pa->Has("winner") || game.pb->Has("winner"));

    ScriptedPlayer& back = Connect(a, *game.beta);
    EXPECT_EQ(BalanceSeenBy(back), kStart);
    EXPECT_EQ(Refunds(a.id), 1);
    EXPECT_EQ(Refunds(b.id), 1);
    auto notices = store::NoticesOf(store_->Db(), b.id, 10);
    ASSERT_TRUE(notices);
    EXPECT_EQ(notices->size(), 1u) << "the refund's notice waits for the player";
}

// A player seated at a table on one node shows in the lobby's figure of that table read on another node,
// follows the player's leaving and sitting down again, and drops out when the table's node dies.
TEST_F(ClusterTest, APlayerSeatedOnOneNodeShowsInTheLobbyFigureReadOnTheOther) {
    // Alone at first, alpha is the home of the table.
    Node& alpha = StartNode("alpha");
    ASSERT_TRUE(alpha.port);
    Account a = NewAccount("ClusterA5");
    ScriptedPlayer& pa = Connect(a, alpha);
    const std::string room = QuickTable(pa);
    ASSERT_FALSE(room.empty());
    ASSERT_TRUE(pa.Join(room));
    Node& beta = StartNode("beta");
    ASSERT_TRUE(beta.port);
    ASSERT_TRUE(AllNodesMet());

    Account c = NewAccount("ClusterC5");
    ScriptedPlayer& pc = Connect(c, beta);
    pc.Client().Send(gs::ClientOp::SubscribeGroup, gs::Params().SetUtfString("g", "default"));
    std::map<int32_t, int> rooms;
    EXPECT_EQ(LobbyFigure(pc.Client(), rooms, 1, 10s), 1) << "beta's lobby counts the player seated on alpha";
    EXPECT_EQ(beta.Log().find("bridged"), std::string::npos) << "the player is not relayed through beta";

    // The count follows the table: the player leaves it and sits down again.
    pa.Client().Send(gs::ClientOp::LeaveRoom, gs::Params().SetInt("r", pa.roomId));
    EXPECT_EQ(LobbyFigure(pc.Client(), rooms, 0, 10s), 0) << "the player left the table";
    const std::string again = QuickTable(pa);
    ASSERT_FALSE(again.empty());
    ASSERT_TRUE(pa.Join(again));
    EXPECT_EQ(LobbyFigure(pc.Client(), rooms, 1, 10s), 1) << "and sat down again";

    alpha.process->Stop(SIGKILL);
    EXPECT_EQ(LobbyFigure(pc.Client(), rooms, 0, 10s), 0) << "a dead node's figures drop out";
}

// A node paused past the dead interval (a stalled process, a frozen machine) is claimed and refunded; when
// it runs again it learns of the claim at once (the survivor's announcement, or its own heartbeats coming
// back after the silence), ends its table with a word to the players and stops; nothing is paid twice.
TEST_F(ClusterTest, APausedNodeThatWakesAfterItsClaimStopsServing) {
    servicetest::TcpForwarder link;
    Account a = NewAccount("ClusterA6");
    Account b = NewAccount("ClusterB6");
    CutOffGame game;
    ASSERT_NO_FATAL_FAILURE(StartAndCutOff(link, a, b, game, Isolation::Pause));
    ::kill(game.alpha->process->Pid(), SIGCONT);
    ASSERT_TRUE(Drive(
        {game.pa, game.pb}, [&] { return game.pa->Has("BootPlayer") && game.pb->Has("BootPlayer"); }, 20s))
        << "both players are told the table ended";
    ASSERT_TRUE(WaitUntil([&] { return !game.alpha->process->Running(); }, 20s));
    const std::string log = game.alpha->Log();
    const bool announced = log.find("(read because a survivor announced a claim)") != std::string::npos;
    const bool cameBack = log.find("(read because its heartbeats came back after a silence)") != std::string::npos;
    const bool refused = log.find("REFUSED game_win") != std::string::npos;
    EXPECT_TRUE(announced || cameBack || refused) << log;
    std::cerr << "the woken node learned of its claim by "
              << (announced  ? "the survivor's announcement"
                  : cameBack ? "its heartbeats coming back"
                             : "a refused payout")
              << "\n";
    EXPECT_EQ(log.find("cluster: node beta silent"), std::string::npos) << "the woken node claims nobody";
    EXPECT_EQ(Total(a.id) + Total(b.id), 2 * kStart);
    EXPECT_EQ(Refunds(a.id), 1);
    EXPECT_EQ(Refunds(b.id), 1);
    EXPECT_EQ(*store_->Money().BalanceOf(0, store::Purse::Pot), 0);
}

TEST_F(ClusterTest, APrivateTableMadeOnOneNodeIsJoinedByItsCodeFromAnotherAndPlayedToItsResult) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA3", kRich);
    Account b = NewAccount("ClusterB3", kRich);
    Account c = NewAccount("ClusterC3", kRich);
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    ScriptedPlayer& pc = Connect(c, beta);
    const auto [room, code] = OpenPrivateTable(pa);
    ASSERT_EQ(code.size(), 6u);

    // A wrong code given on another node meets the same answer as on the table's own node.
    const gs::Params wrong = GiveCode(pc, code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ");
    EXPECT_FALSE(wrong.GetBool("s").ValueOr(true));
    EXPECT_EQ(wrong.GetUtfString("m").ValueOr(""), "No private table has this code.");

    std::string lower = code;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const gs::Params joined = GiveCode(pb, " " + lower);
    ASSERT_TRUE(joined.GetBool("s").ValueOr(false)) << joined.GetUtfString("m").ValueOr("");
    EXPECT_EQ(joined.GetUtfString("n").ValueOr(""), room) << "the friend is seated at the table of the code";
    EXPECT_EQ(joined.GetUtfString("code").ValueOr(""), code);
    EXPECT_NE(beta.Log().find("bridged"), std::string::npos) << "the friend is relayed to the table's node";

    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 240s))
        << "the game did not end";
    EXPECT_TRUE(pb.received["Info"].front().GetBool("isPrivate").ValueOr(false));
    EXPECT_EQ(pb.received["Info"].front().GetUtfString("code").ValueOr(""), code);
    // A pot of 1,000 rupees less 10 % goes to the winner through the shared ledger.
    auto settled = [&](const Account& champion, const Account& other) {
        return Total(champion.id) == kRich - 50000 + 90000 && Total(other.id) == kRich - 50000;
    };
    ASSERT_TRUE(Drive(
        {}, [&] { return settled(a, b) || settled(b, a); }, 5s))
        << Total(a.id) << " " << Total(b.id);
    EXPECT_EQ(Total(c.id), kRich);
    // Each node shows its own player's balance, and the other node shows it too.
    const int64_t aTotal = Total(a.id), bTotal = Total(b.id);
    EXPECT_EQ(BalanceSeenBy(pa), aTotal);
    EXPECT_EQ(BalanceSeenBy(pb), bTotal);
    EXPECT_EQ(BalanceSeenBy(Connect(a, beta)), aTotal);
    EXPECT_EQ(BalanceSeenBy(Connect(b, alpha)), bTotal);
}

TEST_F(ClusterTest, APrivateTableWhoseNodeDiesIsRefundedAndItsCodeRefusedClearly) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA4", kRich);
    Account b = NewAccount("ClusterB4", kRich);
    Account c = NewAccount("ClusterC4", kRich);
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    const auto [room, code] = OpenPrivateTable(pa);
    ASSERT_TRUE(GiveCode(pb, code).GetBool("s").ValueOr(false));
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return Total(a.id) == kRich - 50000 && Total(b.id) == kRich - 50000; }, 60s))
        << "both fees are in the pot";

    alpha.process->Stop(SIGKILL);
    ASSERT_TRUE(Drive(
        {}, [&] { return Total(a.id) == kRich && Total(b.id) == kRich; }, 20s))
        << "the survivor refunds the table's pot: " << Total(a.id) << " " << Total(b.id);
    EXPECT_EQ(Refunds(a.id), 1);
    EXPECT_EQ(Refunds(b.id), 1);
    EXPECT_EQ(*store_->Money().BalanceOf(0, store::Purse::Pot), 0);
    auto exit = pb.Client().WaitFor([](const gs::Frame& f) { return f.op == gs::ToWire(gs::ServerOp::UserExitRoom); });
    EXPECT_TRUE(exit) << "the relayed friend is told the room is gone";
    EXPECT_TRUE(pb.Client().IsConnected());

    // The code of the dead node's table is refused with the reason, on the survivor.
    ScriptedPlayer& pc = Connect(c, beta);
    const gs::Params refused = GiveCode(pc, code);
    EXPECT_FALSE(refused.GetBool("s").ValueOr(true));
    EXPECT_EQ(refused.GetUtfString("m").ValueOr(""),
              "This private table has closed: its server stopped. Any entry fee it took has been refunded.");
    EXPECT_EQ(Total(c.id), kRich);
}

TEST_F(ClusterTest, ACodeWhoseNodeRefusesTheBridgeIsAnsweredWithAMessage) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA6", kRich);
    Account b = NewAccount("ClusterB6", kRich);
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    const auto [room, code] = OpenPrivateTable(pa);
    ASSERT_FALSE(code.empty());
    // The friend's session token is revoked after the login on beta: alpha refuses the bridge's login.
    auto revoke = store_->Db().Prepare("DELETE FROM session_tokens WHERE account_id = ?1");
    ASSERT_TRUE(revoke);
    ASSERT_TRUE(revoke->Bind(1, b.id).Run());
    const gs::Params refused = GiveCode(pb, code);
    EXPECT_FALSE(refused.GetBool("s").ValueOr(true));
    EXPECT_EQ(refused.GetUtfString("m").ValueOr(""), "Something went wrong. Please try again.");
    EXPECT_TRUE(pb.Client().IsConnected());
    EXPECT_EQ(Total(b.id), kRich);
}

TEST_F(ClusterTest, ACodeWhoseNodeBeatsButNeverAnswersIsRefusedAfterAWhile) {
    Node& beta = StartNode("beta");
    ASSERT_TRUE(beta.port);
    // A node that only beats: the test's own connection to the bus, with a table's code in the store.
    asio::io_context io;
    auto ghost = bus::Bus::Connect(bus_, "ghost", io.get_executor());
    ASSERT_TRUE(ghost) << ghost.Error();
    std::atomic<bool> beating{true};
    std::thread heart([&] {
        while (beating) {
            (*ghost)->Publish("ludo.node.alive", "ghost");
            std::this_thread::sleep_for(100ms);
        }
    });
    auto stopBeating = [&] {
        beating = false;
        if (heart.joinable()) heart.join();
    };
    struct AtExit {
        std::function<void()> run;
        ~AtExit() { run(); }
    } stopAtExit{stopBeating};
    const bool heard = Drive(
        {}, [&] { return beta.Log().find("node ghost joined") != std::string::npos; }, 10s);
    ASSERT_TRUE(store::ClaimPrivateCode(store_->Db(), "GHXST2", "ghost", "private-ghost", zone::SystemUnixNow()));
    Account b = NewAccount("ClusterB7", kRich);
    ScriptedPlayer& pb = Connect(b, beta);
    const auto asked = Clock::now();
    pb.Client().Extension("JoinPrivateTable", gs::Params().SetUtfString("code", "GHXST2"));
    auto answer = pb.Client().WaitExtension("JoinPrivateTable", 30s);
    const auto waited = Clock::now() - asked;
    stopBeating();
    ASSERT_TRUE(heard) << "beta heard the ghost's heartbeats";
    ASSERT_TRUE(answer) << "the player is not left waiting";
    EXPECT_FALSE(answer->GetBool("s").ValueOr(true));
    EXPECT_EQ(answer->GetUtfString("m").ValueOr(""), "Something went wrong. Please try again.");
    EXPECT_GE(waited, 9s) << "the node had its time to answer";
    EXPECT_TRUE(pb.Client().IsConnected());
    EXPECT_NE(beta.Log().find("did not answer"), std::string::npos);
    EXPECT_TRUE(store::ForgetPrivateCode(store_->Db(), "GHXST2"));
}

TEST_F(ClusterTest, AContestJoinedFromTwoNodesIsPlayedOnOneAndPaysItsPrizeOnce) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA5");
    Account b = NewAccount("ClusterB5");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    // Far enough from the start to join both in time (else the next start, a minute later).
    const nlohmann::json sprint = JoinableContest(pa, 8);
    ASSERT_TRUE(sprint.is_object());
    const std::string key = sprint["key"];
    std::string room;
    for (ScriptedPlayer* p : {&pa, &pb}) {
        p->Client().Extension("jco", gs::Params().SetUtfString("n", key));
        auto answer = p->Client().WaitExtension("jco");
        ASSERT_TRUE(answer);
        ASSERT_TRUE(answer->GetBool("status").ValueOr(false)) << answer->GetUtfString("m").ValueOr("");
        if (room.empty()) room = answer->GetUtfString("gamename").ValueOr("");
        EXPECT_EQ(answer->GetUtfString("gamename").ValueOr(""), room) << "one table, whichever node was asked";
    }
    EXPECT_NE(beta.Log().find("contest " + key + " is played on node alpha"), std::string::npos)
        << "the join on beta went to the node where the first player joined";
    // Both nodes count both players.
    for (ScriptedPlayer* p : {&pa, &pb}) {
        const nlohmann::json again = ListedContest(*p);
        EXPECT_EQ(again["key"], key);
        EXPECT_EQ(again["joinedPlayers"], nlohmann::json::array({a.name, b.name})) << p->Name();
    }
    ASSERT_TRUE(pa.Join(room));
    ASSERT_TRUE(pb.Join(room));
    ASSERT_TRUE(Drive(
        {&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 120s))
        << "the contest did not start and end";
    ASSERT_TRUE(pb.Has("cjoi"));
    EXPECT_TRUE(pb.Last("cjoi")->GetBool("s").ValueOr(false));
    // The 18-rupee prize is paid once (shared on a tie): the two fees less it are the house's.
    auto paidOnce = [&] { return Total(a.id) + Total(b.id) == 2 * kStart - 2 * 1000 + 1800; };
    ASSERT_TRUE(Drive({}, paidOnce, 5s)) << Total(a.id) << " " << Total(b.id);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(paidOnce()) << Total(a.id) << " " << Total(b.id);
    int homes = 0;
    for (const Node* node : {&alpha, &beta}) {
        homes += node->Log().find("contest " + key + ": room") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(homes, 1) << "one node opened the contest's room";
    EXPECT_EQ(BalanceSeenBy(pa), Total(a.id));
    EXPECT_EQ(BalanceSeenBy(pb), Total(b.id));
}

TEST_F(ClusterTest, AContestWhoseNodeDiesBeforeItsStartIsTakenOverByTheSurvivor) {
    Node& alpha = StartNode("alpha");
    Node& beta = StartNode("beta");
    ASSERT_TRUE(alpha.port && beta.port);
    ASSERT_TRUE(AllNodesMet());
    Account a = NewAccount("ClusterA8");
    Account b = NewAccount("ClusterB8");
    ScriptedPlayer& pa = Connect(a, alpha);
    ScriptedPlayer& pb = Connect(b, beta);
    const nlohmann::json sprint = JoinableContest(pa, 20);
    ASSERT_TRUE(sprint.is_object());
    const std::string key = sprint["key"];
    const std::string first = JoinContest(pa, key);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(JoinContest(pb, key), first) << "played on alpha, where the first player joined";

    // Alpha dies before the start: beta claims it, and the start's seats went with alpha's room.
    alpha.process->Stop(SIGKILL);
    ASSERT_TRUE(Drive(
        {},
        [&] {
            return beta.Log().find("node alpha was claimed") != std::string::npos ||
                   beta.Log().find("running game(s) of node alpha") != std::string::npos;
        },
        10s));
    // Both join again through beta (the first player's client falls back to it) and play there.
    ScriptedPlayer& back = Connect(a, beta);
    const std::string second = JoinContest(pb, key);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(JoinContest(back, key), second);
    EXPECT_EQ(ListedContest(back)["joinedPlayers"], nlohmann::json::array({b.name, a.name}))
        << "the dead node's entries are gone; the new ones count";
    ASSERT_TRUE(back.Join(second));
    ASSERT_TRUE(pb.Join(second));
    ASSERT_TRUE(Drive(
        {&back, &pb}, [&] { return back.Has("winner") && pb.Has("winner"); }, 120s))
        << "the contest did not start and end on beta";
    auto paidOnce = [&] { return Total(a.id) + Total(b.id) == 2 * kStart - 2 * 1000 + 1800; };
    ASSERT_TRUE(Drive({}, paidOnce, 5s)) << Total(a.id) << " " << Total(b.id);
    EXPECT_NE(beta.Log().find("contest " + key + ": room"), std::string::npos);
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
