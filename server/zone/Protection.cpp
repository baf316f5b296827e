// The zone's player-protection commands: "rgi" tells the player's protection (deposit limits with what
// is left and any raise that waits, self-exclusion, the reality check's interval, the 18+ confirmation);
// "rgl" sets a deposit limit ("period": "day", "week" or "month"; "amount" in rupees, 0 for none);
// "rgx" excludes the player ("days": 1, 7, 30, or -1 for good); "rgr" sets the reality check
// ("minutes": 0 for off, 15 ... 240); "rga" records that the player confirmed being 18 or older. Each
// answers with the protection as it stands ("s" true), or a refusal ("s" false, "m").

#include <cmath>
#include <nlohmann/json.hpp>

#include "server/net/Log.h"
#include "server/store/Protection.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

double Rupees(int64_t paise) { return static_cast<double>(paise) / 100.0; }

// The largest limit a player can set, in rupees: far above any deposit the tables need.
constexpr double kLargestLimit = 10'000'000;

}  // namespace

gs::Params LudoZone::ProtectionAnswer(const store::Protection& p, int64_t now) const {
    std::vector<std::string> limits;
    for (const store::DepositLimit& l : p.limits) {
        nlohmann::ordered_json j;
        j["period"] = store::LimitPeriodName(l.period);
        j["limit"] = Rupees(l.limitPaise);
        j["deposited"] = Rupees(l.depositedPaise);
        j["left"] = l.limitPaise == 0 ? -1.0 : Rupees(std::max<int64_t>(0, l.limitPaise - l.depositedPaise));
        if (l.pendingPaise >= 0) {
            j["pending"] = Rupees(l.pendingPaise);
            j["pendingFrom"] = store::ProtectionDateText(l.pendingFrom, settings_.utcOffsetMinutes);
        }
        limits.push_back(j.dump());
    }
    gs::Params answer;
    answer.SetBool("s", true)
        .SetUtfStringArray("limits", std::move(limits))
        .SetBool("excluded", now < p.excludedUntil)
        .SetUtfString("excludedUntil",
                      now < p.excludedUntil ? store::ProtectionDateText(p.excludedUntil, settings_.utcOffsetMinutes) : "")
        .SetInt("realityMinutes", p.realityCheckMinutes)
        .SetBool("adult", p.adultConfirmedAt != 0)
        .SetBool("realMoney", settings_.realMoney);
    return answer;
}

asio::awaitable<void> LudoZone::ProtectionCommand(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) {
    const int64_t now = clock_();
    const int64_t account = user->AccountId();
    std::optional<store::LimitPeriod> period;
    int64_t paise = 0;
    int64_t until = 0;
    int minutes = 0;
    if (cmd == "rgl") {
        period = store::LimitPeriodNamed(params.GetUtfString("period").ValueOr(""));
        const double amount = params.GetDouble("amount").ValueOr(-1);
        if (!period || !std::isfinite(amount) || amount < 0 || amount > kLargestLimit || amount != std::floor(amount))
            co_return Refuse(*user, cmd, text::kBadRequest);
        paise = std::llround(amount * 100);
    } else if (cmd == "rgx") {
        const int days = params.GetInt("days").ValueOr(0);
        if (days != 1 && days != 7 && days != 30 && days != -1) co_return Refuse(*user, cmd, text::kBadRequest);
        until = days == -1 ? store::kExcludedForGood : now + int64_t{days} * 24 * 3600;
    } else if (cmd == "rgr") {
        minutes = params.GetInt("minutes").ValueOr(-1);
        if (minutes != 0 && (minutes < 15 || minutes > 240)) co_return Refuse(*user, cmd, text::kBadRequest);
    }
    auto job = [cmd, account, period, paise, until, minutes, now](store::Store& s) -> store::DbResult<store::Protection> {
        if (cmd == "rgl") {
            if (auto set = store::SetDepositLimit(s, account, *period, paise, now); !set)
                return gs::MakeUnexpected(set.Error());
        } else if (cmd == "rgx") {
            if (auto set = store::SelfExclude(s, account, until, now); !set) return gs::MakeUnexpected(set.Error());
        } else if (cmd == "rgr") {
            if (auto set = store::SetRealityCheck(s, account, minutes); !set) return gs::MakeUnexpected(set.Error());
        } else if (cmd == "rga") {
            if (auto set = store::ConfirmAdult(s, account, now); !set) return gs::MakeUnexpected(set.Error());
        }
        return store::ProtectionOf(s, account, now);
    };
    auto protection = co_await store_.Run(std::move(job));
    if (!protection) {
        net::LogError("player protection (" + cmd + ") failed: " + protection.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (cmd == "rgx") net::LogInfo(user->Name() + " excluded themselves until " + std::to_string(until));
    Answer(*user, cmd, ProtectionAnswer(*protection, now));
}

asio::awaitable<std::optional<std::string>> LudoZone::MoneyPlayRefusal(const net::User& user, int64_t feePaise) {
    auto job = [account = user.AccountId(), feePaise, adult = settings_.realMoney, now = clock_(),
                offset = settings_.utcOffsetMinutes](store::Store& s) {
        return store::MoneyPlayRefusal(s, account, feePaise, adult, now, offset);
    };
    auto refusal = co_await store_.Run(std::move(job));
    if (!refusal) {
        net::LogError("reading the player's protection failed: " + refusal.Error().message);
        co_return std::optional<std::string>(text::kTryAgain);
    }
    co_return *refusal;
}

}  // namespace server::zone
