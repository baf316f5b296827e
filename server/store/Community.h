#pragma once

// Store work of the lobby's community features: monthly rankings read from the ledger, the daily bonus
// collected at most once per local day, referral earnings paid once per referred account, and the
// personal notices kept for each player with their read state. Every function runs on the store's thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Store.h"

namespace server::store {

// One player of a ranking: what the player gained from one kind of transaction within a time range.
struct RankedPlayer {
    int64_t accountId = 0;
    std::string username;
    std::string nickname;
    int avatar = 0;
    int64_t paise = 0;
};

// The players whose transactions of `kind` in [from, to) credited them more than nothing, most first; equal
// totals rank by who reached the total first (the earlier last transaction), then by the older account.
// Test and admin accounts are left out.
DbResult<std::vector<RankedPlayer>> RankPlayers(Database& db, TxnKind kind, int64_t from, int64_t to, int limit);

enum class BonusStatus : uint8_t { Collected, AlreadyCollected, NoAccount, Failed };
struct BonusOutcome {
    BonusStatus status = BonusStatus::Failed;
    int day = 0;        // the ladder day collected (1 = first)
    int64_t paise = 0;  // credited to the deposit purse
};

// Collects the next day of the ladder (paise per day, in order) unless a bonus was collected at or after
// `todayStart`: moves the account's day on (back to day 1 after the last), credits the day's bonus from the
// house's issued money and leaves a personal notice, all in one transaction.
BonusOutcome CollectDailyBonus(Store& store, int64_t account, const std::vector<int64_t>& ladderPaise,
                               int64_t todayStart, int64_t now, std::string_view noticeText);

// Pays the referrer of `referredAccount` the referral bonus, once per referred account, with a notice to
// the referrer, and in the same transaction the joining bonus to the referred account itself (from the
// house's promotions purse, with its own notice). False when there is no referrer or it was paid before.
struct ReferralPayment {
    int64_t referrerPaise = 0;
    std::string referrerNotice;
    int64_t joinerPaise = 0;
    std::string joinerNotice;
};
DbResult<bool> PayReferralBonus(Store& store, int64_t referredAccount, const ReferralPayment& payment, int64_t now);

struct Notice {
    int64_t id = 0;
    std::string message;
    int64_t createdAt = 0;
    int64_t readAt = 0;  // 0 while unread
};

DbResult<int64_t> AddNotice(Database& db, int64_t account, std::string_view message, int64_t now);
// The account's notices, newest first.
DbResult<std::vector<Notice>> NoticesOf(Database& db, int64_t account, int limit);
// Marks every unread notice of the account read at `now`; returns how many were unread.
DbResult<int> MarkNoticesRead(Database& db, int64_t account, int64_t now);

}  // namespace server::store
