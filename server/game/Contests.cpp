// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "server/game/Contests.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/game/GameRoom.h"
#include "server/game/GameService.h"
#include "server/net/Log.h"
#include "server/store/TableDirectory.h"

namespace server::game {

namespace {

namespace texts {
constexpr const char* kBadRequest = "Invalid request.";
constexpr const char* kUnknown = "This contest is not open for joining.";
constexpr const char* kClosing = "This contest is about to start. Please join the next one.";
constexpr const char* kNoMoney = "You don't have enough balance to join this contest.";
constexpr const char* kTryAgain = "Something went wrong. Please try again.";
}  // namespace texts

// Only the ASCII letters A to Z change, so the result does not depend on the locale and the bytes
// of UTF-8 names pass through as they are. Keys are compared and stored in this form.
std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Each refusal of a join has the same shape: "status" false and the reason in "m". A granted join
// carries "gamename" instead.
void RefuseJoin(GameService& service, const net::User& user, const char* message) {
    gs::Params answer;
    answer.SetBool("status", false).SetUtfString("m", message);
    service.Answer(user, "jco", answer);
}

}  // namespace

// Starts fall at offset + n * period in unix time. With an interval of 30 minutes and an offset of
// 10, period is 1800 and offset 600: now = 4199 gives k = 1 and the start 4200, while now = 4200
// gives k = 2 and the start 6000, so a start that is due this second is already past.
int64_t Contests::NextStart(const ContestSetting& contest, int64_t now) {
    const int64_t period = int64_t{contest.intervalMinutes} * 60;
    // The remainder brings an offset longer than the interval back into one period: 70 minutes
    // with an interval of 30 is 4200 % 1800 = 600. The interval must be above zero, since it
    // divides here and below.
    const int64_t offset = (int64_t{contest.offsetMinutes} * 60) % period;
    int64_t k = (now - offset) / period;
    // C++ division rounds towards zero. With period 1800, offset 600 and now = 0, -600 / 1800 is
    // 0, and without this step the result would be 2400 instead of 600.
    if (now - offset < 0 && (now - offset) % period != 0) --k;  // floor for times before the offset
    return (k + 1) * period + offset;
}

// An instance stays for one more interval after its start, and longer while it still has rooms,
// because Tell looks up a room's players there. Forget takes the rooms away, which lets a later
// call drop the instance.
void Contests::DropPast() {
    const int64_t now = service_.UnixNow();
    std::erase_if(instances_, [&](const auto& entry) {
        const Instance& i = entry.second;
        return i.start + int64_t{i.contest.intervalMinutes} * 60 < now && i.rooms.empty();
    });
}

// The pointers lead into instances_, a std::map, so adding instances does not move them. They last
// until DropPast erases the entry, so a coroutine must not keep one across a co_await.
std::vector<Contests::Instance*> Contests::Current() {
    const int64_t now = service_.UnixNow();
    std::vector<Instance*> current;
    for (const ContestSetting& contest : service_.Game().contests.list) {
        const int64_t start = NextStart(contest, now);
        const std::string key = contest.key + "-" + std::to_string(start);
        // operator[] makes an empty instance for a start not seen before, and the empty key is
        // what marks it as new. The lower-case form is only the map's key; the instance keeps the
        // key as the settings spell it, for the client and for room names.
        Instance& instance = instances_[Lower(key)];
        if (instance.key.empty()) {
            instance.key = key;
            instance.contest = contest;
            instance.start = start;
        }
        current.push_back(&instance);
    }
    return current;
}

// Works in three steps: copy what is on offer, read the entries on the store's thread, then build
// the answer. The copies are needed because another coroutine may change or drop instances while
// this one waits.
asio::awaitable<void> Contests::List(std::shared_ptr<net::User> user) {
    using Json = nlohmann::ordered_json;
    DropPast();
    // Who joined is read from the store: a start is played on one node, but it is joined from any.
    struct Listed {
        std::string key;
        ContestSetting contest;
        int64_t start = 0;
        std::vector<std::string> joined;  // as this node knows it, should the store not answer
    };
    std::vector<Listed> listed;
    std::vector<std::string> keys;
    for (const Instance* i : Current()) {
        listed.push_back(Listed{i->key, i->contest, i->start, i->joined});
        keys.push_back(Lower(i->key));
    }
    auto job = [keys](store::Store& s) {
        std::vector<std::optional<std::vector<std::string>>> entries;
        for (const std::string& key : keys) {
            auto names = store::ContestEntries(s.Db(), key);
            if (!names) net::LogError("reading contest entries failed: " + names.Error().message);
            // A failed read still adds an element, so entries stays in step with listed and one
            // failure does not cost the other contests their names.
            entries.push_back(names ? std::optional(std::move(*names)) : std::nullopt);
        }
        return entries;
    };
    const auto entries = co_await service_.Store().Run(std::move(job));
    if (!user->IsOnline()) co_return;
    // The clock is read again after the wait, so the remaining time is right for the moment of the
    // answer: a start at 6000 answered at 5990 gives 10.
    const int64_t now = service_.UnixNow();
    std::vector<std::string> details;
    for (size_t n = 0; n < listed.size(); ++n) {
        const Listed* i = &listed[n];
        const ContestSetting& c = i->contest;
        Json d;
        d["key"] = i->key;
        d["startTimeRemaining"] = i->start - now;
        d["entryFee"] = c.entryFee;
        d["totalTime"] = int64_t{c.intervalMinutes} * 60;
        d["totalPlayer"] = c.totalPlayer;
        d["totalWinner"] = c.totalWinner;
        d["winAmount"] = c.winAmount;
        d["isRunning"] = false;
        d["joinedPlayers"] = n < entries.size() && entries[n] ? *entries[n] : i->joined;
        // Each contest travels as a JSON text of its own inside the string array "d"; ordered_json
        // keeps the fields in the order they were set.
        details.push_back(d.dump());
    }
    gs::Params answer;
    answer.SetUtfStringArray("d", std::move(details));
    service_.Answer(*user, "gco", answer);
}

// A join runs in this order: find the start, claim its home and check the balance in one store
// job, pass the player on if the home is another node, otherwise seat the player, record the entry
// and answer.
asio::awaitable<void> Contests::Join(std::shared_ptr<net::User> user, gs::Params params) {
    auto asked = params.GetUtfString("n");
    if (!asked) co_return RefuseJoin(service_, *user, texts::kBadRequest);
    const std::string key = Lower(*asked);
    // Looks the instance up afresh on each call. Join calls it again after the store job, because
    // the pointer from before may be stale and the start may no longer be the next one.
    auto find = [&]() -> Instance* {
        for (Instance* i : Current()) {
            if (Lower(i->key) == key) return i;
        }
        return nullptr;
    };
    Instance* instance = find();
    if (instance == nullptr) co_return RefuseJoin(service_, *user, texts::kUnknown);
    // The fee is turned into hundredths for the store's balance check: an entry fee of 50 becomes
    // 5000.
    const int64_t feePaise = int64_t{instance->contest.entryFee} * 100;
    // The store names the start's home (this node when it is the first to seat a player); only the home
    // seats players and plays the start, so it starts and pays once however many nodes are joined from.
    struct Claim {
        std::string home;
        std::string refusal;
    };
    // The job runs on the store's thread, so it gets its values by copy and touches neither this
    // object nor the instance.
    auto job = [id = user->AccountId(), feePaise, settings = service_.ServerSettings(), now = service_.UnixNow(), key,
                start = instance->start, node = service_.NodeName()](store::Store& s) {
        auto home = store::ClaimContestHome(s, key, start, node, now);
        if (!home) {
            net::LogError("claiming a contest's home failed: " + home.Error().message);
            return Claim{"", texts::kTryAgain};
        }
        // For another home the balance is not checked here; the forwarded "jco" is handled on that
        // node. An empty refusal lets the join go on.
        if (*home != node) return Claim{*home, ""};
        return Claim{*home, SeatRefusal(s, settings, id, feePaise, now, texts::kNoMoney)};
    };
    const Claim claim = co_await service_.Store().Run(std::move(job));
    if (!user->IsOnline()) co_return;
    if (!claim.refusal.empty()) co_return RefuseJoin(service_, *user, claim.refusal.c_str());
    if (claim.home != service_.NodeName()) {
        // Nothing is answered after a successful Forward, since the home's own answer comes down
        // the bridge and a second one would reach the client too. A dead home, or a player who
        // cannot be bridged, ends in the refusal below.
        if (service_.NodeAlive(claim.home) && service_.Forward(*user, claim.home, "jco", params)) {
            net::LogInfo("contest " + *asked + " is played on node " + claim.home + ": " + user->Name() +
                         " is bridged there");
            co_return;
        }
        co_return RefuseJoin(service_, *user, texts::kTryAgain);
    }
    instance = find();  // the schedule may have moved on while the balance was read
    if (instance == nullptr) co_return RefuseJoin(service_, *user, texts::kUnknown);
    const std::string roomName = RoomFor(*instance, user->Name());
    if (roomName.empty()) {
        // RoomFor returns an empty name both when joining has closed and when no room could be
        // made; the time left tells which message fits. With joinClosesSeconds at 30 and a start
        // at 6000, 5970 is still open and 5971 is closed.
        co_return RefuseJoin(service_, *user,
                             instance->start - service_.UnixNow() < service_.Game().contests.joinClosesSeconds
                                 ? texts::kClosing
                                 : texts::kTryAgain);
    }
    // The entry is stored under the same lower-case key that List reads with. The seat is already
    // given by now, so a failed write is only logged and the player still gets the room.
    auto entry = [key, name = user->Name(), now = service_.UnixNow()](store::Store& s) {
        return store::AddContestEntry(s.Db(), key, name, now);
    };
    const auto added = co_await service_.Store().Run(std::move(entry));
    if (!added) {
        net::LogError("recording a contest entry failed: " + added.Error().message);
    }
    gs::Params answer;
    answer.SetBool("status", true).SetUtfString("gamename", roomName);
    service_.Answer(*user, "jco", answer);
}

// Seats the player in the first room with space, or opens a new one. It does not suspend, so two
// joins cannot take the same last seat between the check and the push_back.
std::string Contests::RoomFor(Instance& instance, const std::string& player) {
    // This comes before the closing check, so a player who already has a seat gets the same room
    // again even in the last seconds, and never a second seat.
    for (const Room& r : instance.rooms) {
        if (std::find(r.players.begin(), r.players.end(), player) != r.players.end()) return r.name;
    }
    const int64_t now = service_.UnixNow();
    if (instance.start - now < service_.Game().contests.joinClosesSeconds) return "";
    const ContestSetting& c = instance.contest;
    // The hold reaches one minute past the start: with 300 seconds to go it lasts 360.
    const auto hold = std::chrono::seconds(instance.start - now + 60);
    net::Zone& zone = service_.GetZone();
    for (Room& r : instance.rooms) {
        GameRoom* room = service_.FindRoom(r.name);
        net::Room* netRoom = zone.FindRoomByName(r.name);
        // The count is of players who joined, not of those present, so someone waiting in the
        // lobby keeps the seat. Rooms that are gone or whose table has left the waiting phase are
        // passed over.
        if (room == nullptr || netRoom == nullptr || static_cast<int>(r.players.size()) >= c.totalPlayer ||
            room->GetTable().phase() != TablePhase::kWaiting) {
            continue;
        }
        // A new room names its first player in "admitted"; later players have to be added to the
        // running table here.
        room->GetTable().Admit(player);
        zone.HoldSeat(*netRoom, player, hold);
        r.players.push_back(player);
        instance.joined.push_back(player);
        return r.name;
    }
    net::RoomSpec roomSpec;
    roomSpec.group = GameService::kContestGroup;
    roomSpec.isGame = true;
    roomSpec.maxUsers = c.totalPlayer;
    roomSpec.removeWhenEmpty = true;
    // Rooms are numbered from 1 within the start: the third room of key "x-6000" is
    // "contest-x-6000-3".
    roomSpec.name = "contest-" + instance.key + "-" + std::to_string(instance.rooms.size() + 1);
    roomSpec.config.SetUtfString("mode", ludo::rules::ModeName(service_.Game().contests.mode))
        .SetDouble("boot", static_cast<double>(c.entryFee))
        .SetDouble("commission", 0.0)
        .SetInt("totalPlayer", c.totalPlayer)
        .SetInt("totalWinPlayer", c.totalWinner)
        .SetUtfString("contest", instance.key)
        .SetLong("startUnix", instance.start)
        .SetDoubleArray("prizes", c.winAmount)
        .SetUtfStringArray("admitted", {player});
    net::Room* netRoom = zone.CreateRoom(roomSpec);
    // Nothing has been noted in the instance yet, so a failed creation leaves no room entry or
    // joined name behind.
    if (netRoom == nullptr) return "";
    zone.HoldSeat(*netRoom, player, hold);
    instance.rooms.push_back(Room{netRoom->Name(), {player}});
    instance.joined.push_back(player);
    net::LogInfo("contest " + instance.key + ": room " + netRoom->Name() + " opened for " + player);
    return netRoom->Name();
}

// The value of "s" depends on where the player is: those in people hear `started`, while those who
// joined but are not in the room hear false even when the game began.
void Contests::Tell(GameRoom& room, const std::vector<std::string>& people, bool started) {
    gs::Params result;
    result.SetBool("s", started);
    std::vector<std::string> told;
    for (const auto& [key, instance] : instances_) {
        for (const Room& r : instance.rooms) {
            if (r.name != room.Name()) continue;
            // Everyone who joined this room hears it: in the room, or in the lobby when they never came.
            for (const std::string& name : r.players) {
                if (std::find(people.begin(), people.end(), name) != people.end()) {
                    room.Send(name, "cjoi", result);
                } else if (net::User* user = service_.GetZone().FindUserByName(name); user != nullptr) {
                    // The flag is changed on a copy, so the players in the room still get the real
                    // result.
                    service_.Answer(*user, "cjoi", gs::Params(result).SetBool("s", false));
                }
                told.push_back(name);
            }
        }
    }
    // Covers people in the room whom no instance lists for it; told keeps the others from hearing
    // it twice.
    for (const std::string& name : people) {
        if (std::find(told.begin(), told.end(), name) == told.end()) room.Send(name, "cjoi", result);
    }
}

// Only the room goes. The joined names stay, as List falls back on them when the store does not
// answer.
void Contests::Forget(const std::string& roomName) {
    for (auto& [key, instance] : instances_) {
        std::erase_if(instance.rooms, [&](const Room& r) { return r.name == roomName; });
    }
}

}  // namespace server::game
