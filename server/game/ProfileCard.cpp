// The profile card of a player at the table ("gp"): the player's record as the client's card reads it.

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/game/GameRoom.h"
#include "server/game/GameService.h"
#include "server/net/Log.h"
#include "server/zone/Texts.h"

namespace server::game {

namespace {

using Json = nlohmann::ordered_json;

double Rupees(int64_t paise) { return static_cast<double>(paise) / 100.0; }

// What the store gives for one player's card.
struct CardData {
    bool found = false;
    store::Account account;
    std::array<int64_t, store::kTxnKindCount> totals{};
};

int64_t Total(const CardData& d, store::TxnKind kind) { return d.totals[static_cast<size_t>(kind)]; }

Json CardJson(const std::string& username, const std::string& nickname, int avatar) {
    Json d;
    d["username"] = username;
    d["nickname"] = nickname;
    d["avatar"] = avatar;
    d["gameWon"] = 0;
    d["winnings"] = 0.0;
    d["fee"] = 0.0;
    d["classicGameWin"] = 0;
    d["pointGameWin"] = 0;
    d["quickGameWin"] = 0;
    d["totalGames"] = 0;
    d["amount"] = 0.0;
    return d;
}

}  // namespace

void GameRoom::ShowProfileCard(net::User& user, const gs::Params& params) {
    const std::string cmd = "gp";
    auto target = params.GetUtfString("u");
    const int slot = target ? table_.SlotOf(*target) : -1;
    if (slot < 0) {
        gs::Params refusal;
        refusal.SetBool("s", false).SetUtfString("m", target ? zone::text::kNoSuchPlayer : zone::text::kBadRequest);
        context_.Send(user, cmd, refusal);
        return;
    }
    // A card shows what is at stake at this table, the entry fee, as the seat panels do: a player's
    // balance is the player's own business.
    const double fee = Rupees(table_.config().bootPaise);
    if (table_.IsBot(slot)) {
        const gs::Params info = table_.InfoFor(-1);
        const auto nicks = info.GetUtfStringArray("nickName").ValueOr({});
        const auto avatars = info.GetIntArray("avatar").ValueOr({});
        const auto at = static_cast<size_t>(slot);
        Json d = CardJson(*target, at < nicks.size() ? nicks[at] : *target, at < avatars.size() ? avatars[at] : 0);
        d["amount"] = fee;
        gs::Params answer;
        answer.SetBool("s", true).SetUtfString("d", d.dump());
        context_.Send(user, cmd, answer);
        return;
    }
    context_.Spawn(ProfileCardJob(alive_, user.Name(), *target, fee));
}

asio::awaitable<void> GameRoom::ProfileCardJob(std::weak_ptr<bool> alive, std::string requester, std::string target,
                                               double fee) {
    auto job = [target](store::Store& s) {
        CardData data;
        auto account = s.FindAccountByName(target);
        if (!account || !account->has_value()) return data;
        data.account = **account;
        auto totals = s.Money().TotalsOf(data.account.id);
        if (!totals) return data;
        data.totals = *totals;
        data.found = true;
        return data;
    };
    CardData data = co_await service_.Store().Run(std::move(job));
    if (alive.expired()) co_return;
    net::User* member = context_.FindMemberByName(requester);
    if (member == nullptr) co_return;
    gs::Params answer;
    if (!data.found) {
        net::LogWarn("room " + name_ + ": no profile card for " + target);
        answer.SetBool("s", false).SetUtfString("m", zone::text::kTryAgain);
        context_.Send(*member, "gp", answer);
        co_return;
    }
    const store::Account& a = data.account;
    Json d = CardJson(a.username, a.nickname.empty() ? a.username : a.nickname, a.avatar);
    d["gameWon"] = a.gamesWon;
    d["winnings"] = Rupees(Total(data, store::TxnKind::GameWin));
    d["fee"] = Rupees(-Total(data, store::TxnKind::GameEntry));
    d["classicGameWin"] = a.classicWins;
    d["pointGameWin"] = a.pointWins;
    // Wins of the quick, turbo and ninja modes: every win that is neither classic nor score.
    d["quickGameWin"] = std::max(0, a.gamesWon - a.classicWins - a.pointWins);
    d["totalGames"] = a.totalGames;
    d["amount"] = fee;
    answer.SetBool("s", true).SetUtfString("d", d.dump());
    context_.Send(*member, "gp", answer);
}

}  // namespace server::game
