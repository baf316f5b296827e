// ludo-cluster-demo: against a running cluster (scripts/cluster starts one), two players connected to
// two different nodes ask for the same table, are matched into one room and play it to the result; then
// one opens a private table on its node and the other joins it by its code from the other node, and they
// play that to the result; then they play a third game, the room's node is killed (SIGKILL) once both
// fees are in the pot, and the refunds are shown as the shared store and the surviving nodes tell them.
//
//     ludo-cluster-demo --store postgresql://… --node n1=PID:PORT --node n2=PID:PORT --node n3=PID:PORT

#include <signal.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "server/store/Nodes.h"
#include "server/store/Store.h"
#include "server/zone/LudoZone.h"
#include "tests/gameroom/ScriptedPlayer.h"

namespace {

using server::game::test::ScriptedPlayer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One --node argument. alive goes false when Run kills the node, and the players' return picks
// among the nodes still marked alive.
struct NodeInfo {
    std::string name;
    pid_t pid = 0;
    uint16_t port = 0;
    bool alive = true;
};

// An id of 0 means that the account could not be made; Run stops on it.
struct Account {
    std::string name;
    std::string token;
    int64_t id = 0;
};

// The sign is written apart from the digits because dividing a small negative amount gives 0 and
// would lose it: -1 becomes -0.01, and 110000 becomes 1100.00.
std::string Rupees(int64_t paise) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld", paise < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(paise) / 100), static_cast<long long>(std::llabs(paise) % 100));
    return text;
}

// Plays the three games in order and looks at the money from two sides: Total, HomeOf, Reaper and
// LastNotice read the shared store directly, while SeenBy asks the node that a player is connected
// to. The store side keeps working whichever node is dead.
class Demo {
  public:
    Demo(std::unique_ptr<server::store::Store> store, std::vector<NodeInfo> nodes)
        : store_(std::move(store)), nodes_(std::move(nodes)) {}

    // Returns the exit code of the process: 0 only when all three games went as planned and the
    // ledger balances at the end. Player a starts each game on nodes_[0] and player b on
    // nodes_[1].
    int Run() {
        Account a = MakeAccount("demo_asha");
        Account b = MakeAccount("demo_bilal");
        // MakeAccount has already printed the reason.
        if (a.id == 0 || b.id == 0) return 1;
        std::printf("players: %s on node %s, %s on node %s; each starts with Rs %s\n", a.name.c_str(),
                    nodes_[0].name.c_str(), b.name.c_str(), nodes_[1].name.c_str(), Rupees(kStart).c_str());

        std::printf("\n== game 1: one table, players on two nodes, played to the result\n");
        auto pa = std::make_unique<ScriptedPlayer>(a.name, a.token, nodes_[0].port);
        auto pb = std::make_unique<ScriptedPlayer>(b.name, b.token, nodes_[1].port);
        if (!pa->Login() || !pb->Login()) return Fail("login refused");
        if (!Seat(*pa, *pb)) return 1;
        const auto started = Clock::now();
        // The wait needs the result at both players, so a result that reached only one node's
        // player does not end the game here.
        if (!Drive(
                {pa.get(), pb.get()}, [&] { return pa->Has("winner") && pb->Has("winner"); }, 300s)) {
            return Fail("the game did not end");
        }
        int turns = pa->Count("TurnStatus");
        std::printf("the game ended after %d turns in %.1f s; its room lived on node %s\n", turns,
                    std::chrono::duration<double>(Clock::now() - started).count(), HomeOf(a).c_str());
        std::this_thread::sleep_for(500ms);
        std::printf("balances: %s Rs %s (as node %s shows it), %s Rs %s (as node %s shows it)\n", a.name.c_str(),
                    Rupees(SeenBy(*pa)).c_str(), nodes_[0].name.c_str(), b.name.c_str(), Rupees(SeenBy(*pb)).c_str(),
                    nodes_[1].name.c_str());

        std::printf("\n== game 2: a private table opened on node %s, joined by its code on node %s\n",
                    nodes_[0].name.c_str(), nodes_[1].name.c_str());
        // New players for the new game, so the waits below start from clients that have seen no
        // result yet. The new client is made before the assignment destroys the old one.
        pa = std::make_unique<ScriptedPlayer>(a.name, a.token, nodes_[0].port);
        pb = std::make_unique<ScriptedPlayer>(b.name, b.token, nodes_[1].port);
        if (!pa->Login() || !pb->Login()) return Fail("login refused");
        if (!PlayPrivate(*pa, *pb, a, b)) return 1;

        std::printf("\n== game 3: the room's node is killed once both fees are in the pot\n");
        pa = std::make_unique<ScriptedPlayer>(a.name, a.token, nodes_[0].port);
        pb = std::make_unique<ScriptedPlayer>(b.name, b.token, nodes_[1].port);
        if (!pa->Login() || !pb->Login()) return Fail("login refused");
        // Taken before the players are seated, since a fee could be drawn at any time after that.
        // The same two figures decide later whether the fees were paid and whether they came back.
        const int64_t beforeA = Total(a.id), beforeB = Total(b.id);
        if (!Seat(*pa, *pb)) return 1;
        // Two waits in order: first both clients hear of the fee, then the store shows both totals
        // lower. Killing the node earlier would spoil the demo, as totals that never dropped equal
        // the old ones and would pass for refunds at once.
        if (!Drive(
                {pa.get(), pb.get()}, [&] { return pa->Has("CollectBoot") && pb->Has("CollectBoot"); }, 60s) ||
            !Drive(
                {pa.get(), pb.get()}, [&] { return Total(a.id) < beforeA && Total(b.id) < beforeB; }, 10s)) {
            return Fail("the second game did not start");
        }
        // Must follow the wait for the fees: HomeOf goes by the latest entry fee in the ledger,
        // which until then is the one of game 2.
        const std::string home = HomeOf(a);
        std::printf("fees paid: %s Rs %s, %s Rs %s; the room lives on node %s\n", a.name.c_str(),
                    Rupees(Total(a.id)).c_str(), b.name.c_str(), Rupees(Total(b.id)).c_str(), home.c_str());
        NodeInfo* victim = nullptr;
        for (NodeInfo& n : nodes_) {
            if (n.name == home) victim = &n;
        }
        // Only a node given on the command line has a known process id, so a room living anywhere
        // else cannot be killed.
        if (victim == nullptr) return Fail("the room's node is not one of the demo's");
        std::printf("kill -9 %d (node %s)\n", static_cast<int>(victim->pid), victim->name.c_str());
        ::kill(victim->pid, SIGKILL);
        // Keeps the search for a survivor below from sending the players back to the dead node.
        victim->alive = false;
        const auto killed = Clock::now();
        // Both totals must be back at their old values; one refund alone keeps the loop going. The
        // store is asked every 50 ms, so the time printed below is exact to about that much.
        while ((Total(a.id) != beforeA || Total(b.id) != beforeB) && Clock::now() - killed < 30s) {
            std::this_thread::sleep_for(50ms);
        }
        // The loop also ends when the time is up, so the totals are read again to tell the two
        // cases apart.
        if (Total(a.id) != beforeA || Total(b.id) != beforeB) return Fail("no refund within 30 s");
        std::printf("both fees refunded %.1f s after the kill, by node %s\n",
                    std::chrono::duration<double>(Clock::now() - killed).count(), Reaper(home).c_str());
        for (const Account* who : {&a, &b}) {
            // The first node still alive, in command-line order, so both players come back to the
            // same one. With at least three nodes and one killed there is always such a node.
            const NodeInfo* survivor = nullptr;
            for (const NodeInfo& n : nodes_) {
                if (n.alive && survivor == nullptr) survivor = &n;
            }
            ScriptedPlayer back(who->name, who->token, survivor->port);
            if (!back.Login()) return Fail("a survivor refused the login");
            std::printf("%s back on node %s: Rs %s; notice: \"%s\"\n", who->name.c_str(), survivor->name.c_str(),
                        Rupees(SeenBy(back)).c_str(), LastNotice(who->id).c_str());
        }
        auto report = store_->Money().CheckInvariant();
        std::printf("\nledger: %s\n",
                    report && report->ok ? "balanced (every transaction sums to zero)" : "NOT BALANCED");
        // A check that could not be run counts as a failure, just like a ledger that does not
        // balance.
        return report && report->ok ? 0 : 1;
    }

  private:
    static constexpr int64_t kStart = 110000;  // Rs 1,100: a private table's fee starts at Rs 500

    // Player a opens a private table at Rs 500, player b gives its code on its own node; they play it.
    bool PlayPrivate(ScriptedPlayer& pa, ScriptedPlayer& pb, const Account& a, const Account& b) {
        // The answer to this request carries both the room's name, which player a joins by, and
        // the code, which is all that player b is given.
        pa.Client().Extension("JoinTable", gs::Params()
                                               .SetInt("totalPlayer", 2)
                                               .SetDouble("entryFee", 500.0)
                                               .SetBool("isPrivate", true)
                                               .SetUtfString("version", "1.0.0"));
        auto opened = pa.Client().WaitExtension("JoinTable");
        if (!opened || !opened->GetBool("s").ValueOr(false)) {
            Fail("the private table was not opened: " + (opened ? opened->GetUtfString("m").ValueOr("") : "no answer"));
            return false;
        }
        const std::string room = opened->GetUtfString("n").ValueOr(""), code = opened->GetUtfString("code").ValueOr("");
        std::printf("%s opened a private table; its code is %s\n", a.name.c_str(), code.c_str());
        pb.Client().Extension("JoinPrivateTable", gs::Params().SetUtfString("code", "NOCODE"));
        // The answer to the wrong code is taken here, before the right code is sent. Otherwise the
        // next wait for the same command could pick up this refusal instead.
        auto wrong = pb.Client().WaitExtension("JoinPrivateTable");
        std::printf("a wrong code on node %s: \"%s\"\n", nodes_[1].name.c_str(),
                    wrong ? wrong->GetUtfString("m").ValueOr("").c_str() : "no answer");
        pb.Client().Extension("JoinPrivateTable", gs::Params().SetUtfString("code", code));
        auto joined = pb.Client().WaitExtension("JoinPrivateTable");
        // The room's name is the proof: the code must lead to the very room that was opened, not
        // just to some table.
        if (!joined || joined->GetUtfString("n").ValueOr("") != room) {
            Fail("the code did not seat the friend: " + (joined ? joined->GetUtfString("m").ValueOr("") : "no answer"));
            return false;
        }
        std::printf("%s gave the code on node %s and sits at the same table\n", b.name.c_str(), nodes_[1].name.c_str());
        if (!pa.Join(room) || !pb.Join(room)) {
            Fail("joining the private room failed");
            return false;
        }
        if (!Drive(
                {&pa, &pb}, [&] { return pa.Has("winner") && pb.Has("winner"); }, 300s)) {
            Fail("the private game did not end");
            return false;
        }
        std::printf("the private game ended; its room lived on node %s\n", HomeOf(a).c_str());
        std::this_thread::sleep_for(500ms);
        std::printf("balances: %s Rs %s (as node %s shows it), %s Rs %s (as node %s shows it)\n", a.name.c_str(),
                    Rupees(SeenBy(pa)).c_str(), nodes_[0].name.c_str(), b.name.c_str(), Rupees(SeenBy(pb)).c_str(),
                    nodes_[1].name.c_str());
        return true;
    }

    // Returns 1 so that Run can report and leave in one statement. Helpers that return a bool
    // print through it and then return false, after which Run leaves without a second message.
    int Fail(const std::string& why) {
        std::fprintf(stderr, "ludo-cluster-demo: %s\n", why.c_str());
        return 1;
    }

    // Names and phones come from the clock, so that runs at different times do not clash in the
    // same store. At 1700000123 the first account is demo_asha_123.
    Account MakeAccount(const std::string& base) {
        const int64_t now = server::zone::SystemUnixNow();
        const std::string suffix = std::to_string(now % 1000000);
        server::store::NewAccount n;
        n.username = base + "_" + suffix;
        // The sum has nine digits in any case, so the phone has ten. The length of the base keeps
        // two accounts made in the same second apart: at 1700000123 demo_asha, with 9 letters,
        // gets 7300000870, and demo_bilal, with 10, would get 7300000871. Two bases of equal
        // length would get the same phone.
        n.phone = "7" + std::to_string(100000000 + (now * 7 + static_cast<int64_t>(base.size())) % 900000000);
        // Drops the five characters of demo_, leaving asha or bilal. A base shorter than that
        // would throw.
        n.nickname = base.substr(5);
        n.state = "Goa";
        n.startingPaise = kStart;
        auto created = store_->CreateAccount(n, now);
        if (!created) {
            Fail("cannot make the account " + n.username);
            return {};
        }
        auto token = store_->IssueToken(created->id, "demo", server::store::TokenPolicy{}, now);
        return Account{n.username, token ? *token : "", created->id};
    }

    // Both players ask before either one joins. The match is shown by both nodes naming the same
    // room; when the first gets no room, the second is not asked at all.
    bool Seat(ScriptedPlayer& pa, ScriptedPlayer& pb) {
        const std::string room = Ask(pa);
        if (room.empty() || Ask(pb) != room) {
            Fail("the players were not matched into one room");
            return false;
        }
        if (!pa.Join(room) || !pb.Join(room)) {
            Fail("joining the room failed");
            return false;
        }
        std::printf("both matched into room %s\n", room.c_str());
        return true;
    }

    // Both players send these same values, so they ask for the same kind of table. No answer, a
    // refusal and an answer without a room name all come back as the empty text, which Seat takes
    // as no match.
    std::string Ask(ScriptedPlayer& player) {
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
        return answer && answer->GetBool("s").ValueOr(false) ? answer->GetUtfString("n").ValueOr("") : "";
    }

    // Runs the players on this one thread until done holds or the limit has passed. The condition
    // is tested before the deadline, so a game that ends in the last round still counts. It is
    // asked again in every round, and in game 3 that means reading the store each time.
    bool Drive(const std::vector<ScriptedPlayer*>& players, const std::function<bool()>& done,
               std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            for (ScriptedPlayer* p : players) p->Pump(5ms);
        }
        return true;
    }

    // Everything the account holds, in paise, or -1 when the store could not be read.
    int64_t Total(int64_t account) {
        auto balances = store_->Money().BalancesOf(account);
        return balances ? balances->Total() : -1;
    }

    // The balance as the player's own node reports it, in paise, or -1 when no answer came.
    int64_t SeenBy(ScriptedPlayer& player) {
        player.Client().Extension("ud", gs::Params());
        auto details = player.Client().WaitExtension("ud");
        if (!details) return -1;
        auto d = nlohmann::json::parse(details->GetUtfString("d").ValueOr("{}"), nullptr, false);
        // The amounts arrive in rupees as floating point, so the product is rounded and not cut
        // off: 0.29 * 100 comes out just below 29 and would otherwise lose a paisa.
        return std::llround((d.value("amount", 0.0) + d.value("winnings", 0.0)) * 100);
    }

    // The node named in the id of the account's latest game.
    std::string HomeOf(const Account& account) {
        // The highest id is the newest entry, so this names the node of the game whose fee the
        // account paid last. Any step that fails gives a question mark.
        auto stmt = store_->Db().Prepare(
            "SELECT order_id FROM ledger_txns WHERE kind = 'game_entry' AND account = ?1 ORDER BY id DESC LIMIT 1");
        if (!stmt) return "?";
        stmt->Bind(1, account.id);
        auto row = stmt->Step();
        // Two checks: the step itself may fail, or it may succeed and find no row.
        if (!row || !*row) return "?";
        const std::string id = stmt->Text(0);
        for (const NodeInfo& n : nodes_) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // whether the id begins with the node's prefix.
            if (id.rfind(server::store::GameIdPrefix(n.name), 0) == 0) return n.name;
        }
        return "?";
    }

    // The name of the node that the store records as having cleaned up after the given one. Run
    // asks for it only after the refunds have shown up.
    std::string Reaper(const std::string& node) {
        auto stmt = store_->Db().Prepare("SELECT reaped_by FROM cluster_nodes WHERE name = ?1");
        if (!stmt) return "?";
        stmt->Bind(1, node);
        auto row = stmt->Step();
        return row && *row ? stmt->Text(0) : "?";
    }

    std::string LastNotice(int64_t account) {
        auto stmt = store_->Db().Prepare("SELECT message FROM notices WHERE account_id = ?1 ORDER BY id DESC LIMIT 1");
        if (!stmt) return "";
        stmt->Bind(1, account);
        auto row = stmt->Step();
        return row && *row ? stmt->Text(0) : "";
    }

    std::unique_ptr<server::store::Store> store_;
    // In command-line order, so the first two are the players' nodes. Nothing is added after
    // construction, so pointers into it, such as the victim in Run, stay valid.
    std::vector<NodeInfo> nodes_;
};

}  // namespace

// Exits with 2 for a malformed --node or too few nodes, and with 1 when the store cannot be opened
// or the demo fails.
int main(int argc, char** argv) {
    CLI::App app{"Two players on two nodes of a running cluster; then a node is killed"};
    std::string storeUrl;
    std::vector<std::string> nodeArgs;
    app.add_option("--store", storeUrl, "the cluster's PostgreSQL store")->required();
    app.add_option("--node", nodeArgs, "NAME=PID:PORT of each node, the players' nodes first")->required();
    CLI11_PARSE(app, argc, argv);
    std::vector<NodeInfo> nodes;
    for (const std::string& arg : nodeArgs) {
        // For n1=4242:9001 the marks are at 2 and 7: the name is the two characters before the
        // first, the process id the four between them, and the port all that follows the second.
        const size_t eq = arg.find('='), colon = arg.find(':');
        if (eq == std::string::npos || colon == std::string::npos || colon < eq) {
            std::fprintf(stderr, "ludo-cluster-demo: --node wants NAME=PID:PORT, not %s\n", arg.c_str());
            return 2;
        }
        nodes.push_back(NodeInfo{arg.substr(0, eq), static_cast<pid_t>(std::stol(arg.substr(eq + 1, colon - eq - 1))),
                                 static_cast<uint16_t>(std::stoi(arg.substr(colon + 1))), true});
    }
    // Run relies on this: it uses nodes_[0] and nodes_[1] without a check and expects a living
    // node after the kill.
    if (nodes.size() < 3) {
        std::fprintf(stderr, "ludo-cluster-demo: three nodes are needed (two survive the kill)\n");
        return 2;
    }
    auto store = server::store::Store::Open(storeUrl);
    if (!store) {
        std::fprintf(stderr, "ludo-cluster-demo: %s\n", store.Error().message.c_str());
        return 1;
    }
    // Writes out each line as it ends, even into a pipe or file, so that progress shows while a
    // game is still running. It has to come before the first output to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Demo(std::move(*store), std::move(nodes)).Run();
}
