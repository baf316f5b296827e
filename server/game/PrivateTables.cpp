// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "server/game/PrivateTables.h"

#include <cmath>

#include "server/game/GameRoom.h"
#include "server/game/GameService.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "server/store/TableDirectory.h"
#include "server/zone/LudoZone.h"

namespace server::game {

namespace {

// Leaves out I, O, 0 and 1, which gives 24 letters and 8 digits, 32 characters in all. It has
// capitals only, so the folding in NormalCode lets a code typed in small letters match.
constexpr const char* kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Added to the creator's seat hold on top of the table's own wait. A friend's hold in Join goes
// without it.
constexpr auto kSeatHoldExtra = std::chrono::seconds(30);

namespace texts {
constexpr const char* kBadRequest = "Invalid request.";
constexpr const char* kBadFee = "This entry fee is not available for private tables.";
constexpr const char* kUpdateNeeded = "A newer version of the game is available. Please update to continue.";
constexpr const char* kNoMoney = "You don't have enough balance to join this table.";
constexpr const char* kUnknownCode = "No private table has this code.";
constexpr const char* kTableFull = "This private table is already full.";
constexpr const char* kTryAgain = "Something went wrong. Please try again.";
constexpr const char* kNodeGone =
    "This private table has closed: its server stopped. Any entry fee it took has been refunded.";
}  // namespace texts

// Bounds the draws of a code inside one store job, so a crowded code space ends in a refusal and
// not in an endless loop.
constexpr int kCodeAttempts = 64;

}  // namespace

// Blanks go wherever they stand, also between characters: " ab c2" becomes "ABC2". Only a to z are
// folded and other characters pass unchanged, so the result may be empty or hold characters that
// no code has.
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

// The map is keyed by code, so finding a room means a walk over all entries. The code is also
// released in the store, or it would stay claimed for this node after its table is gone.
void PrivateTables::Forget(const std::string& roomName) {
    std::erase_if(roomByCode_, [&](const auto& entry) {
        if (entry.second != roomName) return false;
        ForgetCode(entry.first);
        return true;
    });
}

// Posted without waiting for a result, so a failure is only logged. The job holds its own copy of
// the code, because the caller's string may be a map key that is erased right after this call.
void PrivateTables::ForgetCode(const std::string& code) {
    service_.Store().Post([code](store::Store& s) {
        if (auto forgotten = store::ForgetPrivateCode(s.Db(), code); !forgotten) {
            net::LogError("forgetting private code failed: " + forgotten.Error().message);
        }
    });
}

// The user and the parameters come by value because the coroutine outlives the call while it waits
// for the store. Once the store job has claimed a code, every exit without a room has to release
// it through ForgetCode.
asio::awaitable<void> PrivateTables::Create(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "JoinTable";
    const PrivateTableSettings& p = service_.Game().privateTables;
    auto seats = params.GetInt("totalPlayer");
    auto fee = params.GetDouble("entryFee");
    auto isPrivate = params.GetBool("isPrivate");
    auto version = params.GetUtfString("version");
    // Each value is tested for presence before it is read. The finite check matters for the range
    // test below: every comparison with NaN is false, so a NaN fee would pass it.
    if (!seats || *seats != 2 || !fee || !std::isfinite(*fee) || !isPrivate || !*isPrivate || !version) {
        co_return Refuse(*user, cmd, texts::kBadRequest);
    }
    if (!zone::VersionAtLeast(*version, service_.ServerSettings().minimumClientVersion)) {
        co_return Refuse(*user, cmd, texts::kUpdateNeeded);
    }
    // The fee must lie a whole number of steps above the minimum. With a minimum of 10 and a step
    // of 5, a fee of 25 gives 3 and passes, while 27 gives 3.4 and is refused. The small tolerance
    // absorbs binary rounding of decimal fees.
    const double steps = (*fee - p.minFee) / p.feeStep;
    if (*fee < p.minFee || *fee > p.maxFee || std::fabs(steps - std::round(steps)) > 1e-6) {
        co_return Refuse(*user, cmd, texts::kBadFee);
    }
    // Rounded and not cut off, because a product such as 0.29 * 100.0 comes out just below 29.
    const int64_t feePaise = std::llround(*fee * 100.0);
    // The name is not the code: knowing a room's name does not let anyone sit there.
    const std::string roomName = "private-" + store::RandomToken(8);
    // After the job exactly one of the two is filled: a refusal to show the player, or a claimed
    // code.
    struct Seat {
        std::string refusal;
        std::string code;  // recorded for this node in the store, unique across the nodes
    };
    // Everything the job needs is captured by value before it goes to the store, so it does not
    // reach back into the service.
    auto job = [id = user->AccountId(), feePaise, settings = service_.ServerSettings(), now = service_.UnixNow(),
                node = service_.NodeName(), roomName, length = static_cast<size_t>(p.codeLength)](store::Store& s) {
        // The balance check comes first, so a player who is refused claims no code.
        Seat seat{SeatRefusal(s, settings, id, feePaise, now, texts::kNoMoney), ""};
        for (int attempt = 0; seat.refusal.empty() && seat.code.empty() && attempt < kCodeAttempts; ++attempt) {
            std::string candidate = store::RandomFrom(kCodeAlphabet, length);
            // An error ends the loop at once; a claim that is merely not granted leads to another
            // random candidate.
            auto claimed = store::ClaimPrivateCode(s.Db(), candidate, node, roomName, now);
            if (!claimed) {
                net::LogError("recording a private code failed: " + claimed.Error().message);
                break;
            }
            if (*claimed) seat.code = std::move(candidate);
        }
        // Covers both a store error and running out of attempts.
        if (seat.refusal.empty() && seat.code.empty()) seat.refusal = texts::kTryAgain;
        return seat;
    };
    const Seat seat = co_await service_.Store().Run(std::move(job));
    if (!seat.refusal.empty()) co_return Refuse(*user, cmd, seat.refusal);
    const std::string& code = seat.code;
    // The player went offline during the store job. Nobody is left to answer, but the claimed code
    // must be given back.
    if (!user->IsOnline()) co_return ForgetCode(code);

    net::RoomSpec roomSpec;
    roomSpec.group = GameService::kPrivateGroup;
    roomSpec.isGame = true;
    roomSpec.maxUsers = 2;
    roomSpec.removeWhenEmpty = true;
    roomSpec.name = roomName;
    roomSpec.config.SetUtfString("mode", "classic")
        .SetDouble("boot", *fee)
        .SetDouble("commission", p.commission)
        .SetInt("totalPlayer", 2)
        .SetInt("totalWinPlayer", 1)
        .SetUtfString("code", code)
        .SetUtfStringArray("admitted", {user->Name()});
    net::Room* room = service_.GetZone().CreateRoom(roomSpec);
    if (room == nullptr) {
        ForgetCode(code);
        co_return Refuse(*user, cmd, texts::kTryAgain);
    }
    // From here on the code is tied to the room, and Forget releases it by the room's name.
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
    if (found == roomByCode_.end()) {
        co_await JoinElsewhere(std::move(user), code, std::move(params));
        co_return;
    }
    GameRoom* room = service_.FindRoom(found->second);
    if (room == nullptr) co_return Refuse(*user, cmd, texts::kUnknownCode);
    // The name is kept instead of the pointer, which may no longer be valid after the wait for the
    // store.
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
    // Someone already on the list, the creator included, may give the code again, even when the
    // list is full or the game has begun.
    const bool already = std::find(admitted.begin(), admitted.end(), user->Name()) != admitted.end();
    // The creator counts as one of the two, so there is room for one friend. No suspension lies
    // between this test and Admit, so another request cannot slip in between them.
    if (!already && (table.phase() != TablePhase::kWaiting || static_cast<int>(admitted.size()) >= 2)) {
        co_return Refuse(*user, cmd, texts::kTableFull);
    }
    // Must come before the answer: the client joins the room on receiving it, and a table limited
    // to admitted players turns away names not on the list.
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

namespace server::game {

// A code that no table of this node has: the store names the node whose table has it, and the player's
// request goes there over the player's bridge (that node answers it and hosts the game).
asio::awaitable<void> PrivateTables::JoinElsewhere(std::shared_ptr<net::User> user, std::string code,
                                                   gs::Params params) {
    const std::string cmd = "JoinPrivateTable";
    // Spares the store a lookup for input that is empty or absurdly long.
    if (code.empty() || code.size() > 64) co_return Refuse(*user, cmd, texts::kUnknownCode);
    auto job = [code](store::Store& s) { return store::PrivateCodeHome(s.Db(), code); };
    auto home = co_await service_.Store().Run(std::move(job));
    if (!user->IsOnline()) co_return;
    if (!home) {
        net::LogError("reading a private code failed: " + home.Error().message);
        co_return Refuse(*user, cmd, texts::kTryAgain);
    }
    // Join has already missed the code in this node's map, so a record naming this very node leads
    // to no table, and forwarding would only bring the request back here.
    if (!home->has_value() || **home == service_.NodeName()) co_return Refuse(*user, cmd, texts::kUnknownCode);
    if (!service_.NodeAlive(**home)) co_return Refuse(*user, cmd, texts::kNodeGone);
    if (!service_.Forward(*user, **home, cmd, params)) co_return Refuse(*user, cmd, texts::kTryAgain);
    net::LogInfo("private table of code on node " + **home + ": " + user->Name() + " is bridged there");
}

}  // namespace server::game
