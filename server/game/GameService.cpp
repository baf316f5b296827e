/*
 * Turns room configurations into table settings and routes zone commands to the private table and
 * contest handlers. Once RegisterRoomGroups has run, the zone calls back here for each new room in
 * the three groups, and ConfigFor settles its stakes, clocks, bots and prizes. Live rooms are kept
 * by name as plain pointers that this class does not own, so RoomCreated and RoomGone must bracket
 * a room's life. Seat lookups, ticks and the contest notices about started or abandoned games rest
 * on those rooms.
 */
#include "server/game/GameService.h"

#include <chrono>
#include <cmath>

#include "server/game/Contests.h"
#include "server/game/GameRoom.h"
#include "server/game/PrivateTables.h"
#include "server/game/TableTexts.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "server/store/Nodes.h"
#include "server/store/Protection.h"

namespace server::game {

using ludo::rules::Mode;

namespace {

// Matches the exact mode name; an unknown one falls back to classic, so a bad configuration still
// yields a playable table.
Mode ModeNamed(const std::string& name) {
    for (Mode m : {Mode::kClassic, Mode::kQuick, Mode::kScore, Mode::kTurbo, Mode::kNinja}) {
        if (name == ludo::rules::ModeName(m)) return m;
    }
    return Mode::kClassic;
}

// Rounds to the nearest paisa, so 49.5 rupees give 4950. NaN, infinite, zero and negative amounts
// become 0, which also keeps llround away from values it cannot represent as a number.
int64_t Paise(double rupees) { return std::isfinite(rupees) && rupees > 0 ? std::llround(rupees * 100.0) : 0; }

}  // namespace

// When no balances come back, the account counts as unable to pay.
bool CanPay(store::Store& store, int64_t accountId, int64_t paise) {
    auto balances = store.Money().BalancesOf(accountId);
    return balances && balances->Total() >= paise;
}

std::string SeatRefusal(store::Store& store, const Settings& settings, int64_t accountId, int64_t paise, int64_t now,
                        const std::string& noMoney) {
    // The result has two layers: an empty outer one means the check itself gave no answer, and the
    // player is told to try again; a filled inner one is the refusal text. Only when both let the
    // player through are the purses looked at.
    auto refusal = store::MoneyPlayRefusal(store, accountId, paise, settings.realMoney, now, settings.utcOffsetMinutes);
    if (!refusal) return text::kTryAgain;
    if (*refusal) return **refusal;
    return CanPay(store, accountId, paise) ? "" : noMoney;
}

GameService::GameService(net::Zone& zone, const Settings& settings, store::StoreWorker& store, GameSettings game,
                         GameOptions options, bool zoneCommands)
    : zone_(zone),
      settings_(settings),
      store_(store),
      game_(std::move(game)),
      options_(std::move(options)),
      zoneCommands_(zoneCommands) {
    // The clocks must be callable before the two helpers receive a reference to this service.
    FillDefaults();
    privateTables_ = std::make_unique<PrivateTables>(*this);
    contests_ = std::make_unique<Contests>(*this);
}

// Defined here because the header only forward-declares PrivateTables and Contests, and unique_ptr
// needs the complete types to delete them.
GameService::~GameService() = default;

void GameService::FillDefaults() {
    if (!options_.steadyNow) options_.steadyNow = [] { return Clock::now(); };
    if (!options_.unixNow) {
        options_.unixNow = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!options_.botSeed) {
        options_.botSeed = [] {
            std::array<uint8_t, 8> bytes{};
            store::RandomBytes(bytes);
            uint64_t seed = 0;
            // Shifts the bytes in one by one, the first ending up as the highest.
            for (uint8_t b : bytes) seed = seed << 8 | b;
            return seed;
        };
    }
}

void GameService::Configure(GameSettings game, GameOptions options) {
    game_ = std::move(game);
    options_ = std::move(options);
    // The new options replace the old ones whole, so members left empty need defaults again;
    // calling an empty std::function would throw.
    FillDefaults();
}

void GameService::RegisterRoomGroups() {
    for (const char* group : {kQuickGroup, kPrivateGroup, kContestGroup}) {
        // The factory captures this service, which therefore has to outlive its registration in
        // the zone. ConfigFor runs per room, so a later Configure reaches new rooms.
        zone_.RegisterRoomExtension(group, [this](net::RoomContext& context) -> std::unique_ptr<net::RoomExtension> {
            const net::Room& room = context.GetRoom();
            return std::make_unique<GameRoom>(*this, context, ConfigFor(room.Name(), room.Config()));
        });
    }
}

TableConfig GameService::ConfigFor(const std::string& roomName, const gs::Params& c) const {
    TableConfig t;
    t.roomName = roomName;
    t.mode = ModeNamed(c.GetUtfString("mode").ValueOr("classic"));
    t.bootPaise = Paise(c.GetDouble("boot").ValueOr(0));
    t.commissionPercent = std::clamp(c.GetDouble("commission").ValueOr(0), 0.0, 100.0);
    // Any size other than 4 becomes 2, and at least one player must lose: 5 winners asked at a
    // table of 4 become 3, at a table of 2 they become 1.
    t.totalPlayer = c.GetInt("totalPlayer").ValueOr(2) == 4 ? 4 : 2;
    t.winners = std::clamp(c.GetInt("totalWinPlayer").ValueOr(1), 1, t.totalPlayer - 1);
    t.code = c.GetUtfString("code").ValueOr("");
    t.isPrivate = !t.code.empty();
    t.admitted = c.GetUtfStringArray("admitted").ValueOr({});
    const std::string contest = c.GetUtfString("contest").ValueOr("");
    t.isContest = !contest.empty();
    t.admittedOnly = t.isPrivate || t.isContest;
    t.waitSeconds = game_.waitSeconds;
    t.botsActive = game_.botsActive;
    t.gameSeconds = t.mode == Mode::kScore ? game_.scoreGameSeconds : 0;
    t.movesPerPlayer = t.mode == Mode::kTurbo ? game_.turboMoves : t.mode == Mode::kNinja ? game_.ninjaMoves : 0;
    if (t.isPrivate) {
        t.waitSeconds = game_.privateTables.waitSeconds;
        t.botsActive = game_.privateTables.botsActive;
    }
    if (t.isContest) {
        const ContestSettings& cs = game_.contests;
        const int64_t start = c.GetLong("startUnix").ValueOr(UnixNow());
        // A contest room waits until the scheduled start: with a start 60 seconds ahead it waits
        // 60, and a start already past still gives 1. Filling up does not start it early.
        t.waitSeconds = static_cast<int>(std::max<int64_t>(1, start - UnixNow()));
        t.startWhenFull = false;
        t.botsActive = cs.botsActive;
        t.gameSeconds = cs.gameSeconds;
        t.movesPerPlayer = ludo::rules::HasMoveLimit(t.mode) ? cs.movesPerPlayer : 0;
        for (double p : c.GetDoubleArray("prizes").ValueOr({})) t.fixedPrizesPaise.push_back(Paise(p));
    }
    // Comes after the private and contest branches so that it overrides the bot choice of both.
    if (settings_.realMoney && !game_.botsWithRealMoney) t.botsActive = false;
    const auto& shares = game_.prizeShares;
    // Row W - 1 serves W winners, so two winners get the 70 and 30 of the default table. Without
    // such a row the TableConfig default stays.
    if (t.winners >= 1 && t.winners <= static_cast<int>(shares.size())) t.prizeSharePercent = shares[t.winners - 1];
    // The random token tells apart rooms of the same name made within the same second.
    t.gameId = store::GameIdPrefix(settings_.nodeName) + std::to_string(UnixNow()) + "-" + roomName + "-" +
               store::RandomToken(4);
    return t;
}

GameRoom* GameService::FindRoom(const std::string& name) const {
    auto it = rooms_.find(name);
    return it == rooms_.end() ? nullptr : it->second;
}

std::optional<GameService::SeatInPlay> GameService::SeatInPlayOf(const std::string& name) const {
    for (const auto& [roomName, room] : rooms_) {
        Table& table = room->GetTable();
        if (table.HoldsSeatInPlay(name)) return SeatInPlay{roomName, table.config().isContest};
    }
    return std::nullopt;
}

void GameService::RoomCreated(GameRoom& room) { rooms_[room.Name()] = &room; }

void GameService::RoomGone(GameRoom& room) {
    auto it = rooms_.find(room.Name());
    // Another room may have taken over the name by now; its entry and its helpers' state must
    // survive the old room's departure.
    if (it == rooms_.end() || it->second != &room) return;
    rooms_.erase(it);
    privateTables_->Forget(room.Name());
    contests_->Forget(room.Name());
}

void GameService::GameStarted(GameRoom& room, const std::vector<std::string>& people) {
    if (room.GetTable().config().isContest) contests_->Tell(room, people, true);
}

void GameService::GaveUp(GameRoom& room, const std::vector<std::string>& people) {
    if (room.GetTable().config().isContest) contests_->Tell(room, people, false);
}

void GameService::TickAll() {
    // A tick may remove rooms from the map, which would invalidate an iterator, so names are
    // copied first and each is looked up again before use.
    std::vector<std::string> names;
    names.reserve(rooms_.size());
    for (const auto& [name, room] : rooms_) names.push_back(name);
    for (const std::string& name : names) {
        if (GameRoom* room = FindRoom(name)) room->TickNow();
    }
}

bool GameService::Handles(const std::string& cmd) const {
    return zoneCommands_ && (cmd == "JoinTable" || cmd == "JoinPrivateTable" || cmd == "gco" || cmd == "jco");
}

void GameService::Answer(const net::User& user, const std::string& cmd, const gs::Params& params) {
    if (user.IsOnline()) zone_.SendExtensionResponse(user, cmd, params);
}

asio::awaitable<void> GameService::OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) {
    if (user->IsGuest()) {
        gs::Params refusal;
        // Contest joins report success under "status", the other commands under "s".
        refusal.SetBool(cmd == "jco" ? "status" : "s", false).SetUtfString("m", text::kSignInFirst);
        Answer(*user, cmd, refusal);
        co_return;
    }
    if (cmd == "JoinTable") {
        co_await privateTables_->Create(user, std::move(params));
    } else if (cmd == "JoinPrivateTable") {
        co_await privateTables_->Join(user, std::move(params));
    } else if (cmd == "gco") {
        co_await contests_->List(user);
    } else if (cmd == "jco") {
        co_await contests_->Join(user, std::move(params));
    }
}

}  // namespace server::game
