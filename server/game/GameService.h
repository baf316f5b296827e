#pragma once

// The game side of a zone: it makes the extension of every game room (quick tables in the group "default",
// private tables in "private", contests in "contest"), answers the zone commands of private tables
// ("JoinTable", "JoinPrivateTable") and contests ("gco", "jco"), and holds what the rooms share: the
// settings, the clocks, the dice and the store.
//
// Room configurations (RoomSpec::config) it reads: "mode" (classic, quick, score, turbo, ninja), "boot"
// (rupees), "commission" (percent), "totalPlayer", "totalWinPlayer"; private tables add "code" and
// "admitted" (string array); contests add "contest" (the instance key), "startUnix" (long) and "prizes"
// (rupees per place).

#include <asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/gameserver/Params.h"
#include "server/Settings.h"
#include "server/game/GameSettings.h"
#include "server/game/TableHost.h"
#include "server/game/rules/Dice.h"
#include "server/net/RoomExtension.h"
#include "server/net/Zone.h"
#include "server/store/StoreWorker.h"

namespace server::game {

class GameRoom;
class PrivateTables;
class Contests;

// What tests replace: the clocks, the dice and the bots' seeds. Empty members take the real ones.
struct GameOptions {
    std::function<Clock::time_point()> steadyNow;   // turns and counts
    std::function<int64_t()> unixNow;               // the contest schedule and the ledger's times
    std::shared_ptr<ludo::rules::FaceSource> dice;  // default: committed dice, new for each table
    std::function<uint64_t()> botSeed;              // default: from the system's generator
};

// The game side's view of a cluster: whether another node is alive, and how a player's zone command is
// handed to the node that hosts what it asks for (the player's bridge to that node: the answer and the
// room's frames come back as if the room were here). Empty on a single server.
struct ClusterLink {
    std::function<bool(const std::string& node)> alive;
    // False when the player cannot be bridged to `home`.
    std::function<bool(const net::User& user, const std::string& home, const std::string& cmd,
                       const gs::Params& params)>
        forward;
};

class GameService {
  public:
    GameService(net::Zone& zone, const Settings& settings, store::StoreWorker& store, GameSettings game,
                GameOptions options = {}, bool zoneCommands = true);
    ~GameService();
    GameService(const GameService&) = delete;
    GameService& operator=(const GameService&) = delete;

    // Makes this service the extension factory of the game room groups of its zone.
    void RegisterRoomGroups();
    // Replaces the settings and options (rooms made from now on use them; running tables keep their dice).
    void Configure(GameSettings game, GameOptions options);

    // Joins this service to a cluster (set once, before the first request).
    void SetCluster(ClusterLink link) { cluster_ = std::move(link); }
    // This server's node name ("" on a single server).
    const std::string& NodeName() const { return settings_.nodeName; }
    bool NodeAlive(const std::string& node) const { return cluster_.alive && cluster_.alive(node); }
    // Hands the command to the node `home` (see ClusterLink); false when that cannot be done.
    bool Forward(const net::User& user, const std::string& home, const std::string& cmd, const gs::Params& params) {
        return cluster_.forward && cluster_.forward(user, home, cmd, params);
    }

    // Whether the command is one of the zone commands answered here.
    bool Handles(const std::string& cmd) const;
    asio::awaitable<void> OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params);

    // Ticks every game room now (the network core also ticks them on its own schedule).
    void TickAll();

    Clock::time_point Now() const { return options_.steadyNow(); }
    int64_t UnixNow() const { return options_.unixNow(); }
    const GameSettings& Game() const { return game_; }
    const Settings& ServerSettings() const { return settings_; }
    store::StoreWorker& Store() { return store_; }
    net::Zone& GetZone() { return zone_; }
    // The dice tests gave; null in service, where each table draws committed dice of its own.
    std::shared_ptr<ludo::rules::FaceSource> Dice() const { return options_.dice; }
    uint64_t NextBotSeed() { return options_.botSeed(); }

    // The table a room of this configuration holds.
    TableConfig ConfigFor(const std::string& roomName, const gs::Params& roomConfig) const;
    GameRoom* FindRoom(const std::string& name) const;
    // The room of a running game where the player still holds a seat (the app closed or the connection
    // dropped while it played), if any.
    struct SeatInPlay {
        std::string room;
        bool contest = false;
    };
    std::optional<SeatInPlay> SeatInPlayOf(const std::string& name) const;

    // Called by the rooms.
    void RoomCreated(GameRoom& room);
    void RoomGone(GameRoom& room);
    void GameStarted(GameRoom& room, const std::vector<std::string>& people);
    void GaveUp(GameRoom& room, const std::vector<std::string>& people);

    // Answers a zone command, to a user still online.
    void Answer(const net::User& user, const std::string& cmd, const gs::Params& params);

    static constexpr const char* kQuickGroup = "default";
    static constexpr const char* kPrivateGroup = "private";
    static constexpr const char* kContestGroup = "contest";

  private:
    void FillDefaults();

    net::Zone& zone_;
    Settings settings_;
    store::StoreWorker& store_;
    GameSettings game_;
    GameOptions options_;
    bool zoneCommands_;
    std::unordered_map<std::string, GameRoom*> rooms_;  // by room name
    ClusterLink cluster_;
    std::unique_ptr<PrivateTables> privateTables_;
    std::unique_ptr<Contests> contests_;
};

// True when the account's purses together hold at least `paise` (store thread).
bool CanPay(store::Store& store, int64_t accountId, int64_t paise);
// Why a seat at a fee of `paise` is refused (store thread): the player's own protection (self-exclusion,
// and the 18+ confirmation in real-money mode) first, then `noMoney` when the purses cannot pay;
// empty when the seat may be taken.
std::string SeatRefusal(store::Store& store, const Settings& settings, int64_t accountId, int64_t paise, int64_t now,
                        const std::string& noMoney);

}  // namespace server::game
