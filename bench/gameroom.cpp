// The game-room table without the network: whole two-player classic games driven through the table's
// inputs as the clients send them (roll, move, hand-back), and the full state ("Info") that every viewer
// gets, which point games send at every turn.

#include <benchmark/benchmark.h>

#include <map>

#include "server/game/Table.h"
#include "server/game/rules/SeededRandom.h"
#include "server/net/Log.h"

namespace {

using namespace server::game;

// Answers for the players at once: on its own turn a player rolls, moves the first playable token and
// hands the turn back, as the scripted clients of the tests do.
class InstantHost final : public TableHost {
  public:
    // Messages to a single user need no answer from the players; they are just counted.
    void Send(const std::string&, const std::string&, const gs::Params&) override { ++frames; }
    // Answers are queued in `pending` and not given from here, so the table is not entered again
    // while it is still in the middle of sending.
    void SendToRoom(const std::string& cmd, const gs::Params& params) override {
        ++frames;
        // A missing diceActive counts as false, so a status without it queues no roll.
        if (cmd == "TurnStatus" && params.GetBool("diceActive").ValueOr(false)) {
            pending.push_back({"roll", params.GetUtfString("username").ValueOr("")});
        } else if (cmd == "dnu") {
            const auto pt = params.GetIntArray("pt").ValueOr({});
            // With pt {0, 2} the action carries token 0; with an empty pt it carries -1, which
            // makes the game loop skip the move and just hand the turn back.
            pending.push_back({"move", params.GetUtfString("u").ValueOr(""), pt.empty() ? -1 : pt.front()});
        } else if (cmd == "winner") {
            over = true;
        }
    }
    // Merges into what is already stored, so a variable keeps its last value until it is set
    // again. The game loop reads turnId from here.
    void SetUserVariables(const std::string& user, const gs::Params& v) override {
        for (const gs::Entry& e : v) vars[user].Set(e.key, e.value);
    }
    bool IsLoggedIn(int32_t) const override { return true; }
    void HoldSeat(const std::string&) override {}
    void ReleaseSeat(const std::string&) override {}
    void RemoveFromRoom(const std::string&) override {}
    void SetOpen(bool) override {}
    void LoadProfile(const std::string&, int64_t) override {}
    // Keeps the charges for StartTwo, which reports them as paid later, outside this call.
    void CollectFees(std::string, std::vector<FeeCharge> c) override { charges = std::move(c); }
    // Ends the loop in BM_TableClassicGame; no money is booked.
    void PayOut(PayoutJob) override { paid = true; }
    void Refund(RefundJob) override {}
    void Close() override {}

    struct Action {
        std::string what;
        std::string who;
        int token = -1;
    };
    std::vector<Action> pending;
    std::map<std::string, gs::Params> vars;
    std::vector<FeeCharge> charges;
    bool paid = false;
    bool over = false;
    int64_t frames = 0;
};

// Plays the server's part when a client sets variables: the new values are merged into the user's
// stored set, then the table gets the whole set together with the names that were just sent.
void SetVars(Table& table, InstantHost& host, const std::string& who, const gs::Params& v, Clock::time_point now) {
    std::vector<std::string> names;
    for (const gs::Entry& e : v) {
        host.vars[who].Set(e.key, e.value);
        names.push_back(e.key);
    }
    table.OnVariables(who, host.vars[who], names, now);
}

// The mode is not set here, so the classic game relies on the default of TableConfig;
// BM_InfoForOneViewer sets another one.
TableConfig ClassicForTwo() {
    TableConfig c;
    c.roomName = "bench";
    c.bootPaise = 1000;
    c.commissionPercent = 10;
    c.prizeSharePercent = {100};
    c.botsActive = false;
    return c;
}

// Seats A and B, takes their fees and returns the table in play.
void StartTwo(Table& table, InstantHost& host, Clock::time_point now) {
    // LoadProfile of the host does nothing, so each profile is delivered by hand right after its
    // join. The table must have called CollectFees before the loop below, which builds the
    // outcomes from the stored charges.
    table.OnJoin(1, "A", 1, now);
    table.OnProfile("A", Profile{"A", 0, false}, now);
    table.OnJoin(2, "B", 2, now);
    table.OnProfile("B", Profile{"B", 0, false}, now);
    std::vector<FeeOutcome> paid;
    for (const FeeCharge& c : host.charges) paid.push_back({c.name, c.accountId, true, c.paise, 0});
    table.OnFeesCollected(paid, now);
}

void BM_TableClassicGame(benchmark::State& state) {
    server::net::SetLogLevel(server::net::LogLevel::Off);
    const GameSettings settings;
    // Seeded once for the whole run: successive games continue the sequence and so get different
    // rolls, yet a run can be repeated.
    ludo::rules::SeededRandom dice(11);
    // The clock stands still: each input carries the same time, so no turn runs out of time during
    // a game.
    const Clock::time_point now{std::chrono::seconds(1)};
    int64_t actions = 0;
    for (auto _ : state) {
        // The host is declared before the table that refers to it, so it is destroyed after it.
        // Setting up and seating are part of the time per game.
        InstantHost host;
        Table table(ClassicForTwo(), settings, host, dice, 3, now);
        StartTwo(table, host, now);
        while (!host.pending.empty() && !host.paid) {
            // A copy, because the element is erased at once and handling the action can add new
            // ones to the vector.
            const InstantHost::Action a = host.pending.front();
            host.pending.erase(host.pending.begin());
            ++actions;
            if (a.what == "roll") {
                SetVars(table, host, a.who, gs::Params().SetUtfString("dd", a.who), now);
            } else {
                if (a.token >= 0)
                    SetVars(table, host, a.who, gs::Params().SetInt("Token", a.token).SetUtfString("user", a.who), now);
                // Read after the move, so that a turnId the table set in reply to it is the one
                // handed back.
                const int turnId = host.vars[a.who].GetInt("turnId").ValueOr(0);
                SetVars(table, host, a.who,
                        gs::Params()
                            .SetInt("turnId", turnId)
                            .SetBool("turnOver", true)
                            .SetUtfString("turnOverPlayer", a.who),
                        now);
            }
        }
        benchmark::DoNotOptimize(host.frames);
    }
    state.counters["games/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The total over all games divided by the elapsed time, not a figure per game.
    state.counters["actions/s"] = benchmark::Counter(static_cast<double>(actions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TableClassicGame);

void BM_InfoForOneViewer(benchmark::State& state) {
    server::net::SetLogLevel(server::net::LogLevel::Off);
    const GameSettings settings;
    ludo::rules::SeededRandom dice(5);
    const Clock::time_point now{std::chrono::seconds(1)};
    InstantHost host;
    TableConfig config = ClassicForTwo();
    config.mode = ludo::rules::Mode::kScore;
    Table table(config, settings, host, dice, 3, now);
    StartTwo(table, host, now);
    // Nothing is played between the calls, so each pass builds the state of the same freshly
    // started table.
    for (auto _ : state) benchmark::DoNotOptimize(table.InfoFor(0));
}
BENCHMARK(BM_InfoForOneViewer);

}  // namespace

BENCHMARK_MAIN();
