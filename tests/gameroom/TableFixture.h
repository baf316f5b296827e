#pragma once

// A table on a manual clock with a host that records everything it is asked to do, and helpers that act
// as the players' clients do (set "dd", "Token"/"user", "turnOver").

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server/game/Table.h"
#include "server/net/Log.h"

namespace server::game::test {

struct Sent {
    std::string to;  // empty: the whole room
    std::string cmd;
    gs::Params params;
};

// Faces given by the test; when none are queued it hands out 1s (a face that opens nothing).
class QueuedFaces final : public ludo::rules::FaceSource {
  public:
    int NextFace() override {
        if (faces.empty()) return 1;
        const int f = faces.front();
        faces.pop_front();
        return f;
    }
    std::deque<int> faces;
};

class RecordingHost final : public TableHost {
  public:
    void Send(const std::string& user, const std::string& cmd, const gs::Params& params) override {
        log.push_back({user, cmd, params});
    }
    void SendToRoom(const std::string& cmd, const gs::Params& params) override { log.push_back({"", cmd, params}); }
    void SetUserVariables(const std::string& user, const gs::Params& v) override {
        for (const gs::Entry& e : v) vars[user].Set(e.key, e.value);
        log.push_back({user, "<vars>", v});
    }
    bool IsLoggedIn(int32_t userId) const override { return loggedIn.contains(userId); }
    void HoldSeat(const std::string& user) override { held.insert(user); }
    void ReleaseSeat(const std::string& user) override { held.erase(user); }
    void RemoveFromRoom(const std::string& user) override { removed.push_back(user); }
    void SetOpen(bool o) override { open = o; }
    void LoadProfile(const std::string& user, int64_t accountId) override { profiles.emplace_back(user, accountId); }
    void CollectFees(std::string gameId, std::vector<FeeCharge> c) override {
        feeGame = gameId;
        charges = std::move(c);
    }
    void PayOut(PayoutJob job) override { payout = std::move(job); }
    void Refund(RefundJob job) override { refunds.push_back(std::move(job)); }
    void Close() override { closed = true; }
    void OnGameStarted(const std::vector<std::string>& people) override { started = people; }
    void OnGaveUp(const std::vector<std::string>& people) override { gaveUp = people; }

    // Frames with this command (to anyone), in order.
    std::vector<Sent> Frames(const std::string& cmd) const {
        std::vector<Sent> out;
        for (const Sent& s : log) {
            if (s.cmd == cmd) out.push_back(s);
        }
        return out;
    }
    std::optional<Sent> Last(const std::string& cmd) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->cmd == cmd) return *it;
        }
        return std::nullopt;
    }
    int Count(const std::string& cmd) const { return static_cast<int>(Frames(cmd).size()); }

    std::vector<Sent> log;
    std::map<std::string, gs::Params> vars;
    std::set<int32_t> loggedIn;
    std::set<std::string> held;
    std::vector<std::string> removed;
    bool open = true;
    std::vector<std::pair<std::string, int64_t>> profiles;
    std::string feeGame;
    std::optional<std::vector<FeeCharge>> charges;
    std::optional<PayoutJob> payout;
    std::vector<RefundJob> refunds;
    bool closed = false;
    std::optional<std::vector<std::string>> started, gaveUp;
};

class TableFixture : public ::testing::Test {
  public:
    // A quick classic table for two at 10 rupees with 10 % commission, unless changed before MakeTable.
    TableFixture() {
        net::SetLogLevel(net::LogLevel::Warn);
        config.roomName = "test-room";
        config.mode = ludo::rules::Mode::kClassic;
        config.bootPaise = 1000;
        config.commissionPercent = 10;
        config.totalPlayer = 2;
        config.winners = 1;
        config.waitSeconds = settings.waitSeconds;
        config.botsActive = false;
        config.prizeSharePercent = {100};
        config.gameId = "game-test";
    }

    void MakeTable() { table.emplace(config, settings, host, dice, 7, now); }

    // A player arrives with the account details loaded.
    void Arrive(const std::string& name, int32_t userId) {
        host.loggedIn.insert(userId);
        table->OnJoin(userId, name, 1000 + userId, now);
        table->OnProfile(name, Profile{"Nick " + name, userId % 8, false}, now);
    }
    // Every fee of the last charge request is paid from the deposit purse.
    void PayAll() {
        ASSERT_TRUE(host.charges.has_value());
        std::vector<FeeOutcome> outcomes;
        for (const FeeCharge& c : *host.charges) outcomes.push_back({c.name, c.accountId, true, c.paise, 0});
        table->OnFeesCollected(outcomes, now);
    }
    // Two players seated and playing; returns the name of the first player in turn.
    std::string StartTwo() {
        MakeTable();
        Arrive("A", 1);
        Arrive("B", 2);
        PayAll();
        return InTurn();
    }
    // Moves the clock on in room ticks of 250 ms.
    void Advance(double seconds) {
        const auto end = now + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
        while (now < end) {
            now = std::min(end, now + std::chrono::milliseconds(250));
            table->Tick(now);
        }
    }
    void SetVars(const std::string& name, const gs::Params& v) {
        std::vector<std::string> names;
        for (const gs::Entry& e : v) {
            host.vars[name].Set(e.key, e.value);
            names.push_back(e.key);
        }
        table->OnVariables(name, host.vars[name], names, now);
    }
    void Roll(const std::string& name, std::optional<int> face = std::nullopt) {
        if (face) dice.faces.push_back(*face);
        SetVars(name, gs::Params().SetUtfString("dd", name));
    }
    void Move(const std::string& name, int token) {
        SetVars(name, gs::Params().SetInt("Token", token).SetUtfString("user", name));
    }
    // The hand-back as the client sends it, with the turn id it read from its variables.
    void TurnOver(const std::string& name) {
        const int turnId = host.vars[name].GetInt("turnId").ValueOr(0);
        SetVars(name,
                gs::Params().SetInt("turnId", turnId).SetBool("turnOver", true).SetUtfString("turnOverPlayer", name));
    }
    std::string InTurn() const {
        auto status = host.Last("TurnStatus");
        return status ? status->params.GetUtfString("username").ValueOr("") : "";
    }
    std::string Other(const std::string& name) const { return name == "A" ? "B" : "A"; }
    static int32_t IdOf(const std::string& name) { return name == "A" ? 1 : 2; }
    int SlotOf(const std::string& name) const { return table->SlotOf(name); }

    GameSettings settings;
    TableConfig config;
    RecordingHost host;
    QueuedFaces dice;
    Clock::time_point now{std::chrono::seconds(1000)};
    std::optional<Table> table;
};

}  // namespace server::game::test
