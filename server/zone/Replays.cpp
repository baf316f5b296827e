// The zone's replay commands: "rpl" lists the player's own recorded games, newest first, and "rpg"
// sends the record of one of them ("id": the game's id, as the history's game rows carry it).

#include <nlohmann/json.hpp>

#include "server/net/Log.h"
#include "server/store/Replays.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

constexpr int kReplayListLimit = 50;
// Game ids are short; a longer one is not a game's.
constexpr std::size_t kLongestGameId = 64;
constexpr const char* kNoReplay = "This game has no replay.";

}  // namespace

asio::awaitable<void> LudoZone::ListReplays(std::shared_ptr<net::User> user) {
    const std::string cmd = "rpl";
    auto job = [id = user->AccountId()](store::Store& s) { return store::ReplaysOf(s, id, kReplayListLimit); };
    auto rows = co_await store_.Run(std::move(job));
    if (!rows) {
        net::LogError("reading the replays failed: " + rows.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    std::vector<std::string> games;
    for (const store::ReplaySummary& r : *rows) {
        games.push_back(nlohmann::ordered_json{
            {"gameId", r.gameId}, {"mode", r.mode}, {"finishedAt", r.finishedAt}, {"version", r.version}}
                            .dump());
    }
    gs::Params answer;
    answer.SetBool("s", true).SetUtfStringArray("games", std::move(games));
    Answer(*user, cmd, answer);
}

asio::awaitable<void> LudoZone::SendReplay(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "rpg";
    auto id = params.GetUtfString("id");
    if (!id || id->empty() || id->size() > kLongestGameId) co_return Refuse(*user, cmd, kNoReplay);
    auto job = [account = user->AccountId(), gameId = *id](store::Store& s) {
        return store::ReplayRecordFor(s, account, gameId);
    };
    auto record = co_await store_.Run(std::move(job));
    if (!record) {
        net::LogError("reading a replay failed: " + record.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (!record->has_value()) {
        net::LogInfo("no replay of game " + *id + " for " + user->Name());
        co_return Refuse(*user, cmd, kNoReplay);
    }
    net::LogInfo("the replay of game " + *id + " goes to " + user->Name() + " (" + std::to_string((*record)->size()) +
                 " bytes)");
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("id", *id).SetUtfString("record", **record);
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
