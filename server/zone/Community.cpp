// The lobby's community commands of the Ludo zone: "lb" (monthly winnings and referral rankings), "cb"
// (collect the day's login bonus) and "gam" (personal and operator notices).

#include "server/store/Community.h"

#include <ctime>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "server/net/Log.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Texts.h"
#include "server/zone/UserRecord.h"

namespace server::zone {

namespace {

using Json = nlohmann::ordered_json;
using store::TxnKind;

// The newest personal notices that the notice screen has room for.
constexpr int kNoticeLimit = 5;
constexpr int64_t kDay = 24 * 3600;

// The unix time at which the local calendar month `monthsBack` months before the one holding `now` began.
int64_t MonthStart(int64_t now, int utcOffsetMinutes, int monthsBack) {
    // The offset is added before the calendar fields are taken and removed again at the end. At
    // 330 minutes, 31 January 20:00 UTC is already 1 February locally, so the month began at 31
    // January 18:30 UTC.
    const int64_t offset = int64_t{utcOffsetMinutes} * 60;
    std::time_t local = static_cast<std::time_t>(now + offset);
    std::tm parts{};
    gmtime_r(&local, &parts);
    // The day has to be 1 before timegm runs. Going back a month from 31 March would otherwise
    // give 31 February, which normalises into March again.
    parts.tm_mday = 1;
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    parts.tm_mon -= monthsBack;  // timegm normalises a negative month into the year before
    return static_cast<int64_t>(timegm(&parts)) - offset;
}

int64_t LocalDayStart(int64_t now, int utcOffsetMinutes) {
    const int64_t offset = int64_t{utcOffsetMinutes} * 60;
    const int64_t local = now + offset;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again to bring it into 0 to 86399. With now 100000 and 330 minutes, local is 119800,
    // the remainder 33400 and the result 86400 - 19800 = 66600.
    return local - ((local % kDay) + kDay) % kDay - offset;
}

// Takes amounts of zero or more. The paise are padded to two digits, so 12305 becomes 123.05 after
// the rupee sign, not 123.5.
std::string RupeeText(int64_t paise) {
    const int64_t whole = paise / 100, part = paise % 100;
    return "\u20B9" + std::to_string(whole) + "." + (part < 10 ? "0" : "") + std::to_string(part);
}

struct Rankings {
    bool failed = true;
    std::vector<store::RankedPlayer> lists[4];  // this month's and last month's winnings, then referrals
};

// These values index Rankings::lists, so their order must match the order of the queries in
// Leaderboard.
enum List { kCurrentWin, kLastWin, kCurrentReferral, kLastReferral };

}  // namespace

// Works out the month bounds, has the store's thread read four rankings, then joins them by
// account id so that a player's entry in one list also shows the amounts from the other three.
asio::awaitable<void> LudoZone::Leaderboard(std::shared_ptr<net::User> user) {
    const std::string cmd = "lb";
    const int64_t now = clock_();
    const int64_t thisMonth = MonthStart(now, settings_.utcOffsetMinutes, 0);
    const int64_t lastMonth = MonthStart(now, settings_.utcOffsetMinutes, 1);
    // Forty days on from the first of a month always lies in the next month.
    const int64_t nextMonth = MonthStart(thisMonth + 40 * kDay, settings_.utcOffsetMinutes, 0);
    // The job runs on another thread, so it carries its own copies of the bounds and the limit
    // instead of reaching into the zone's settings.
    auto job = [thisMonth, lastMonth, nextMonth, limit = settings_.leaderboardSize](store::Store& s) {
        Rankings r;
        const struct {
            TxnKind kind;
            int64_t from, to;
        } queries[4] = {{TxnKind::GameWin, thisMonth, nextMonth},
                        {TxnKind::GameWin, lastMonth, thisMonth},
                        {TxnKind::Referral, thisMonth, nextMonth},
                        {TxnKind::Referral, lastMonth, thisMonth}};
        for (int i = 0; i < 4; ++i) {
            auto ranked = store::RankPlayers(s.Db(), queries[i].kind, queries[i].from, queries[i].to, limit);
            if (!ranked) {
                net::LogError("reading a ranking failed: " + ranked.Error().message);
                // failed is still true here, so one unreadable ranking refuses the whole request
                // instead of showing an empty list as if nobody had won.
                return r;
            }
            r.lists[i] = std::move(*ranked);
        }
        r.failed = false;
        return r;
    };
    Rankings rankings = co_await store_.Run(std::move(job));
    if (rankings.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    // Every element carries all four values of its player (0 where the player is not ranked).
    std::unordered_map<int64_t, int64_t> values[4];
    for (int i = 0; i < 4; ++i) {
        for (const store::RankedPlayer& p : rankings.lists[i]) {
            values[i][p.accountId] = p.paise;
        }
    }
    // Looks a player up in a list other than the one being written. Someone ranked just in this
    // month's winnings gets that amount there and 0 in the other three fields.
    auto valueOf = [&values](int list, int64_t id) {
        auto found = values[list].find(id);
        return Rupees(found == values[list].end() ? 0 : found->second);
    };
    // Each player becomes a JSON text of its own because the answer carries arrays of strings. The
    // elements keep the order of the ranking.
    auto elements = [&](int list) {
        std::vector<std::string> out;
        for (const store::RankedPlayer& p : rankings.lists[list]) {
            Json j;
            j["username"] = p.username;
            j["nickName"] = p.nickname;
            j["lastMonthWinning"] = valueOf(kLastWin, p.accountId);
            j["currentMonthWinning"] = valueOf(kCurrentWin, p.accountId);
            j["referralBonus"] = valueOf(kCurrentReferral, p.accountId);
            j["lastMonthReferralBonus"] = valueOf(kLastReferral, p.accountId);
            j["avatar"] = p.avatar;
            out.push_back(j.dump());
        }
        return out;
    };
    gs::Params answer;
    answer.SetBool("s", true)
        .SetUtfStringArray("currentMonth", elements(kCurrentWin))
        .SetUtfStringArray("lastMonth", elements(kLastWin))
        .SetUtfStringArray("referralMonth", elements(kCurrentReferral))
        .SetUtfStringArray("referrallast", elements(kLastReferral));
    Answer(*user, cmd, answer);
}

// Turns the configured bonuses into a ladder of paise and lets the store decide, in one job,
// whether today's step is due. The empty ladder is refused first because the job indexes into it.
asio::awaitable<void> LudoZone::CollectBonus(std::shared_ptr<net::User> user) {
    const std::string cmd = "cb";
    if (settings_.dailyBonus.empty()) {
        co_return Refuse(*user, cmd, text::kNoBonus);
    }
    std::vector<int64_t> ladder;
    for (const DailyBonusDay& day : settings_.dailyBonus) {
        // The settings hold whole rupees and the ledger counts paise, so a bonus of 5 becomes 500.
        // Widening before the multiplication keeps it from overflowing an int.
        ladder.push_back(int64_t{day.bonus} * 100);
    }
    const int64_t now = clock_();
    const int64_t today = LocalDayStart(now, settings_.utcOffsetMinutes);
    // The notice names the day the ladder gives next; the store decides it again inside its transaction.
    auto job = [id = user->AccountId(), ladder, today, now](store::Store& s) {
        auto account = s.FindAccountById(id);
        // Day 1 stands for a failed look-up, an unknown account and a finished ladder alike. With
        // seven steps, bonusDays 2 gives day 3 and bonusDays 7 gives day 1. next thus stays within
        // 1 and the ladder's size, which the index below depends on.
        int next = 1;
        if (account && account->has_value() && (*account)->bonusDays < static_cast<int>(ladder.size())) {
            next = (*account)->bonusDays + 1;
        }
        const std::string notice = "Daily bonus collected: day " + std::to_string(next) + ", " +
                                   RupeeText(ladder[static_cast<size_t>(next - 1)]) + " added to your deposit balance.";
        return store::CollectDailyBonus(s, id, ladder, today, now, notice);
    };
    store::BonusOutcome outcome = co_await store_.Run(std::move(job));
    switch (outcome.status) {
        case store::BonusStatus::AlreadyCollected:
            co_return Refuse(*user, cmd, text::kBonusCollected);
        case store::BonusStatus::NoAccount:
        case store::BonusStatus::Failed:
            co_return Refuse(*user, cmd, text::kTryAgain);
        case store::BonusStatus::Collected:
            break;
    }
    gs::Params answer;
    // The day and amount come from the store's outcome, not from the day worked out for the
    // notice.
    answer.SetBool("s", true).SetInt("day", outcome.day).SetDouble("bonus", Rupees(outcome.paise));
    Answer(*user, cmd, answer);
}

// Fetches the player's newest notices and marks them read in the same job, then sends them
// together with the operator's notices from the settings.
asio::awaitable<void> LudoZone::Notices(std::shared_ptr<net::User> user) {
    const std::string cmd = "gam";
    struct Result {
        bool failed = true;
        std::vector<store::Notice> notices;
        int unread = 0;
    };
    auto job = [id = user->AccountId(), now = clock_()](store::Store& s) {
        Result r;
        // The notices must be fetched before they are marked. The other way round each would come
        // back with its reading time set, and the player couldn't tell the new ones.
        auto notices = store::NoticesOf(s.Db(), id, kNoticeLimit);
        if (!notices) {
            return r;
        }
        // Listing them is reading them: the player has the whole text one tap away.
        auto unread = store::MarkNoticesRead(s.Db(), id, now);
        // When marking fails the list is withheld too, and the player is asked to try again.
        if (!unread) {
            return r;
        }
        r.failed = false;
        r.notices = std::move(*notices);
        r.unread = *unread;
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    std::vector<std::string> personal, operatorMessages;
    for (const store::Notice& n : result.notices) {
        Json j;
        j["date"] = FormatDate(n.createdAt, settings_.utcOffsetMinutes);
        j["time"] = FormatTime(n.createdAt, settings_.utcOffsetMinutes);
        j["message"] = n.message;
        // readAt dates from before this request's marking, so a new notice goes out as unread this
        // once and as read the next time.
        j["read"] = n.readAt != 0;
        personal.push_back(j.dump());
    }
    // Operator notices bring their own date and time texts and belong to no account, so they have
    // no read flag. The braces of name and value pairs build a JSON object.
    for (const OperatorNotice& n : settings_.operatorNotices) {
        operatorMessages.push_back(Json{{"date", n.date}, {"time", n.time}, {"message", n.message}}.dump());
    }
    gs::Params answer;
    answer.SetBool("s", true)
        .SetUtfStringArray("um", std::move(personal))
        .SetUtfStringArray("am", std::move(operatorMessages))
        .SetInt("nu", result.unread);
    Answer(*user, cmd, answer);
}

std::string JoinerNoticeText(int64_t paise) {
    return "Welcome! Your joining bonus of " + RupeeText(paise) + " for signing up with a friend's code was added to "
           "your deposit balance.";
}

// Gives the player the reason a code was refused. Recorded is no refusal and yields an empty text.
// The switch has no default, so a compiler can warn when a new outcome isn't handled.
std::string ReferralRefusedText(store::ReferralOutcome outcome) {
    switch (outcome) {
        case store::ReferralOutcome::Unknown:
            return "The referral code you entered is not known, so no referral was recorded.";
        case store::ReferralOutcome::Own:
            return "You cannot use your own referral code.";
        case store::ReferralOutcome::AlreadyReferred:
            return "A referral is already recorded for your account.";
        case store::ReferralOutcome::TooLate:
            return "Referral codes can be used only by new accounts, so no referral was recorded.";
        case store::ReferralOutcome::Mutual:
            return "You cannot use the referral code of a friend who joined with your code.";
        case store::ReferralOutcome::Recorded:
            break;
    }
    return "";
}

// Addressed to the owner of the code, whereas JoinerNoticeText speaks to the new player. The
// amount is in paise: 5000 reads as 50.00 rupees.
std::string ReferralNoticeText(int64_t paise) {
    return "A friend signed up with your referral code: " + RupeeText(paise) + " added to your deposit balance.";
}

}  // namespace server::zone
