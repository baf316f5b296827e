#pragma once

// The real server in-process on free loopback ports (the repository's settings, a fresh data folder), its
// game service on a manual clock with seeded dice and bots, accounts made straight in the store, and a
// loop that pumps scripted players. The game clock moves only when the test moves it, and then on the
// network thread, followed by a tick of every game room. After every test the ledger must balance.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/game/GameService.h"
#include "server/zone/LudoServer.h"
#include "tests/gameroom/ScriptedPlayer.h"

namespace server::game::test {

class GameServerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Changes to the game settings before the service is configured.
    virtual void CustomizeGame(GameSettings& /*game*/) {}

    uint16_t Port() const { return server_->Port(); }
    zone::LudoServer& Server() { return *server_; }
    const Settings& ServerSettings() const { return server_->GetSettings(); }

    // An account with this balance (deposit purse) and a session token, logged in by a new player.
    std::unique_ptr<ScriptedPlayer> NewPlayer(const std::string& name, int64_t paise);
    // Deposit plus winnings of the account of that user name.
    int64_t Balance(const std::string& name);
    void ExpectLedgerBalanced();

    // Moves the game clock on (the contest schedule's unix clock follows) and ticks every game room.
    void Advance(std::chrono::milliseconds by);
    // The "ltc" request for a classic table of the repository's settings, answered with a room name.
    std::string QuickTable(ScriptedPlayer& player, double boot, int seats, int winners, double commission);

    // Pumps the players until `done` holds. When nothing arrives for a short while and `mayAdvance` holds,
    // the game clock moves on by `step`. Fails the test after `limit` rounds or 10 s without a frame.
    void Drive(const std::vector<ScriptedPlayer*>& players, const std::function<bool()>& done,
               const std::function<bool()>& mayAdvance, std::chrono::milliseconds step = std::chrono::milliseconds(500),
               int limit = 200000);

    GameService& Service();

    // False: the tables roll seeded dice (the same game every run); true: each table draws its own
    // committed dice, as in service. Set before SetUp.
    bool committedDice_ = false;
    GameSettings loadedByServer_;  // what the server read from its settings file, before the test's own
    std::filesystem::path dataDir_;
    std::unique_ptr<zone::LudoServer> server_;
    std::shared_ptr<std::atomic<int64_t>> clockNs_ = std::make_shared<std::atomic<int64_t>>(0);
    static constexpr int64_t kUnixStart = 1767225600;  // 2026-01-01 00:00 UTC
    int nextPhone_ = 0;
};

// True for the bots' user names.
bool IsBotName(const std::string& name);

}  // namespace server::game::test
