#include "server/game/PrivateTables.h"

#include <cmath>

#include "server/game/GameRoom.h"
#include "server/game/GameService.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "server/zone/LudoZone.h"

namespace server::game {

namespace {

constexpr const char* kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr auto kSeatHoldExtra = std::chrono::seconds(30);

namespace texts {
constexpr const char* kBadRequest = "Invalid request.";
constexpr const char* kBadFee = "This entry fee is not available for private tables.";
constexpr const char* kUpdateNeeded = "A newer version of the game is available. Please update to continue.";
constexpr const char* kNoMoney = "You don't have enough balance to join this table.";
constexpr const char* kUnknownCode = "No private table has this code.";
constexpr const char* kTableFull = "This private table is already full.";
constexpr const char* kTryAgain = "Something went wrong. Please try again.";
}  // namespace texts

}  // namespace

std::string PrivateTables::NormalCode(const std::string& code) {
    std::string out;
    for (char c : code) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return out;
}

void PrivateTables::Refuse(const net::User& user, const std::string& cmd, const std::string& message) {
    gs::Params answer;
    answer.SetBool("s", false).SetUtfString("m", message);
    service_.Answer(user, cmd, answer);
}

void PrivateTables::Forget(const std::string& roomName) {
    std::erase_if(roomByCode_, [&](const auto& entry) { return entry.second == roomName; });
}

asio::awaitable<void> PrivateTables::Create(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "JoinTable";
    const PrivateTableSettings& p = service_.Game().privateTables;
    auto seats = params.GetInt("totalPlayer");
    auto fee = params.GetDouble("entryFee");
    auto isPrivate = params.GetBool("isPrivate");
    auto version = params.GetUtfString("version");
    if (!seats || *seats != 2 || !fee || !std::isfinite(*fee) || !isPrivate || !*isPrivate || !version) {
        co_return Refuse(*user, cmd, texts::kBadRequest);
    }
    if (!zone::VersionAtLeast(*version, service_.ServerSettings().minimumClientVersion)) {
        co_return Refuse(*user, cmd, texts::kUpdateNeeded);
    }
    const double steps = (*fee - p.minFee) / p.feeStep;
    if (*fee < p.minFee || *fee > p.maxFee || std::fabs(steps - std::round(steps)) > 1e-6) {
        co_return Refuse(*user, cmd, texts::kBadFee);
    }
    const int64_t feePaise = std::llround(*fee * 100.0);
    auto job = [id = user->AccountId(), feePaise, settings = service_.ServerSettings(), now = service_.UnixNow()](
                   store::Store& s) { return SeatRefusal(s, settings, id, feePaise, now, texts::kNoMoney); };
    const std::string refusal = co_await service_.Store().Run(std::move(job));
    if (!user->IsOnline()) co_return;
    if (!refusal.empty()) co_return Refuse(*user, cmd, refusal);

    std::string code;
    for (int attempt = 0; attempt < 64 && code.empty(); ++attempt) {
        std::string candidate = store::RandomFrom(kCodeAlphabet, static_cast<size_t>(p.codeLength));
        if (!roomByCode_.contains(candidate)) code = candidate;
    }
    net::RoomSpec roomSpec;
    roomSpec.group = GameService::kPrivateGroup;
    roomSpec.isGame = true;
    roomSpec.maxUsers = 2;
    roomSpec.removeWhenEmpty = true;
    // The name is not the code: knowing a room's name does not let anyone sit there.
    roomSpec.name = "private-" + store::RandomToken(8);
    roomSpec.config.SetUtfString("mode", "classic")
        .SetDouble("boot", *fee)
        .SetDouble("commission", p.commission)
        .SetInt("totalPlayer", 2)
        .SetInt("totalWinPlayer", 1)
        .SetUtfString("code", code)
        .SetUtfStringArray("admitted", {user->Name()});
    net::Room* room = code.empty() ? nullptr : service_.GetZone().CreateRoom(roomSpec);
    if (room == nullptr) co_return Refuse(*user, cmd, texts::kTryAgain);
    roomByCode_[code] = room->Name();
    service_.GetZone().HoldSeat(*room, user->Name(), std::chrono::seconds(p.waitSeconds) + kSeatHoldExtra);
    net::LogInfo("private table " + room->Name() + " opened by " + user->Name());
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("n", room->Name()).SetUtfString("code", code);
    service_.Answer(*user, cmd, answer);
}

asio::awaitable<void> PrivateTables::Join(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "JoinPrivateTable";
    auto given = params.GetUtfString("code");
    if (!given) co_return Refuse(*user, cmd, texts::kBadRequest);
    const std::string code = NormalCode(*given);
    auto found = roomByCode_.find(code);
    GameRoom* room = found == roomByCode_.end() ? nullptr : service_.FindRoom(found->second);
    if (room == nullptr) co_return Refuse(*user, cmd, texts::kUnknownCode);
    const std::string roomName = room->Name();
    const int64_t feePaise = room->GetTable().config().bootPaise;
    auto job = [id = user->AccountId(), feePaise, settings = service_.ServerSettings(), now = service_.UnixNow()](
                   store::Store& s) { return SeatRefusal(s, settings, id, feePaise, now, texts::kNoMoney); };
    const std::string refusal = co_await service_.Store().Run(std::move(job));
    if (!user->IsOnline()) co_return;
    // The room may have gone or filled while the balance was read.
    room = service_.FindRoom(roomName);
    if (room == nullptr) co_return Refuse(*user, cmd, texts::kUnknownCode);
    if (!refusal.empty()) co_return Refuse(*user, cmd, refusal);
    Table& table = room->GetTable();
    const auto& admitted = table.config().admitted;
    const bool already = std::find(admitted.begin(), admitted.end(), user->Name()) != admitted.end();
    if (!already && (table.phase() != TablePhase::kWaiting || static_cast<int>(admitted.size()) >= 2)) {
        co_return Refuse(*user, cmd, texts::kTableFull);
    }
    table.Admit(user->Name());
    if (net::Room* netRoom = service_.GetZone().FindRoomByName(roomName)) {
        service_.GetZone().HoldSeat(*netRoom, user->Name(),
                                    std::chrono::seconds(service_.Game().privateTables.waitSeconds));
    }
    net::LogInfo("private table " + roomName + ": " + user->Name() + " joins by code");
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("n", roomName).SetUtfString("code", code);
    service_.Answer(*user, cmd, answer);
}

}  // namespace server::game
