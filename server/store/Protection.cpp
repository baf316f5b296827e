/*
 * Keeps each account's player protection in the database and turns it into a yes or a worded
 * refusal for deposits and paid seats. ProtectionOf is the centre: it reads the account's row and
 * its limits, puts due raises into effect and adds up recent deposits, and both refusal checks and
 * the limit and exclusion setters start from what it returns. Callers pass the time in as `now`,
 * in Unix seconds, so one request is judged against a single moment. Where a decision and the
 * write that rests on it must not be separated, both run in one transaction.
 */
#include "server/store/Protection.h"

#include <ctime>

namespace server::store {

namespace {

// Paise are shown only when there are any, and padded to two digits: 12300 gives ₹123, 12305 gives
// ₹123.05 and 12350 gives ₹123.50.
std::string RupeesText(int64_t paise) {
    std::string text = "\u20B9" + std::to_string(paise / 100);
    if (paise % 100 != 0) text += (paise % 100 < 10 ? ".0" : ".") + std::to_string(paise % 100);
    return text;
}

// Makes sure the account has its protection row.
DbResult<void> EnsureRow(Database& db, int64_t account) {
    // The setters that call this change the row with UPDATE, which would match nothing for an
    // account without one. The insert names only the account, so the other columns take the
    // table's defaults.
    auto find = db.Prepare("SELECT 1 FROM player_protection WHERE account_id = ?1");
    if (!find) return gs::MakeUnexpected(find.Error());
    auto found = find->Bind(1, account).Step();
    if (!found) return gs::MakeUnexpected(found.Error());
    if (*found) return {};
    auto insert = db.Prepare("INSERT INTO player_protection (account_id) VALUES (?1)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    return insert->Bind(1, account).Run();
}

// Deposit orders that are paid or still open, created since `since`.
DbResult<int64_t> DepositedSince(Database& db, int64_t account, int64_t since) {
    // Open orders count as well as paid ones, otherwise a player could open several that pass the
    // limit together. The comparison is strict: with a day's window and now = 100000, since is
    // 13600, and an order created at exactly 13600 no longer counts. COALESCE turns the NULL sum
    // of no orders into 0.
    auto sum = db.Prepare(
        "SELECT COALESCE(SUM(amount), 0) FROM deposit_orders WHERE account_id = ?1 AND created_at > ?2 "
        "AND status IN ('created', 'paid')");
    if (!sum) return gs::MakeUnexpected(sum.Error());
    auto row = sum->Bind(1, account).Bind(2, since).Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    return *row ? sum->Int(0) : 0;
}

const char* LimitAdjective(LimitPeriod period) {
    switch (period) {
        case LimitPeriod::kDay:
            return "daily";
        case LimitPeriod::kWeek:
            return "weekly";
        case LimitPeriod::kMonth:
            return "monthly";
    }
    return "daily";
}

}  // namespace

// These names are also the keys in deposit_limits.period, so changing one would leave the stored
// limits under the old name unread.
std::string_view LimitPeriodName(LimitPeriod period) {
    switch (period) {
        case LimitPeriod::kDay:
            return "day";
        case LimitPeriod::kWeek:
            return "week";
        case LimitPeriod::kMonth:
            return "month";
    }
    return "day";
}

// Runs LimitPeriodName backwards over kLimitPeriods, so the two cannot disagree. The match is
// exact, case included; another name gives nothing.
std::optional<LimitPeriod> LimitPeriodNamed(std::string_view name) {
    for (LimitPeriod p : kLimitPeriods)
        if (LimitPeriodName(p) == name) return p;
    return std::nullopt;
}

// Fixed lengths, not calendar ones: a month is 2592000 seconds whatever its number of days.
int64_t LimitWindowSeconds(LimitPeriod period) {
    switch (period) {
        case LimitPeriod::kDay:
            return 24 * 3600;
        case LimitPeriod::kWeek:
            return 7 * 24 * 3600;
        case LimitPeriod::kMonth:
            return 30 * 24 * 3600;
    }
    return 24 * 3600;
}

// Not a pure read: a raise that has come due is written back to deposit_limits on the way. Callers
// that already hold a transaction get that write as part of it.
DbResult<Protection> ProtectionOf(Store& store, int64_t account, int64_t now) {
    Database& db = store.Db();
    Protection p;
    auto row = db.Prepare(
        "SELECT adult_confirmed_at, excluded_until, reality_check_minutes FROM player_protection WHERE account_id = ?1");
    if (!row) return gs::MakeUnexpected(row.Error());
    auto found = row->Bind(1, account).Step();
    if (!found) return gs::MakeUnexpected(found.Error());
    // An account without a row keeps the defaults of Protection: not confirmed, not excluded, a
    // reality check every 60 minutes.
    if (*found) {
        p.adultConfirmedAt = row->Int(0);
        p.excludedUntil = row->Int(1);
        p.realityCheckMinutes = static_cast<int>(row->Int(2));
    }
    // limits[i] belongs to kLimitPeriods[i]. SetDepositLimit indexes the array by the enum's
    // value, so the list and the enum must stay in the same order.
    for (std::size_t i = 0; i < kLimitPeriods.size(); ++i) {
        DepositLimit& limit = p.limits[i];
        limit.period = kLimitPeriods[i];
        auto read = db.Prepare(
            "SELECT limit_paise, pending_paise, pending_from FROM deposit_limits WHERE account_id = ?1 AND period = ?2");
        if (!read) return gs::MakeUnexpected(read.Error());
        auto has = read->Bind(1, account).Bind(2, LimitPeriodName(limit.period)).Step();
        if (!has) return gs::MakeUnexpected(has.Error());
        if (*has) {
            limit.limitPaise = read->Int(0);
            limit.pendingPaise = read->Int(1);
            limit.pendingFrom = read->Int(2);
            // The test is >= 0 because 0 is a real waiting value, the removal of the limit. With a
            // limit of 50000, pendingPaise 0 and pendingFrom 1000, a call at now = 1000 leaves
            // limitPaise 0, which means no limit.
            if (limit.pendingPaise >= 0 && now >= limit.pendingFrom) {
                // The raise is due: it holds from now on.
                limit.limitPaise = limit.pendingPaise;
                limit.pendingPaise = -1;
                limit.pendingFrom = 0;
                auto apply = db.Prepare(
                    "UPDATE deposit_limits SET limit_paise = ?3, pending_paise = -1, pending_from = 0 "
                    "WHERE account_id = ?1 AND period = ?2");
                if (!apply) return gs::MakeUnexpected(apply.Error());
                if (auto ran = apply->Bind(1, account).Bind(2, LimitPeriodName(limit.period)).Bind(3, limit.limitPaise).Run();
                    !ran)
                    return gs::MakeUnexpected(ran.Error());
            }
        }
        // Summed even for a period without a limit, so that depositedPaise is filled in for all
        // periods.
        auto deposited = DepositedSince(db, account, now - LimitWindowSeconds(limit.period));
        if (!deposited) return gs::MakeUnexpected(deposited.Error());
        limit.depositedPaise = *deposited;
    }
    return p;
}

// The condition on 0 keeps the time of the first confirmation; confirming again matches no row.
DbResult<void> ConfirmAdult(Store& store, int64_t account, int64_t now) {
    Database& db = store.Db();
    if (auto ensured = EnsureRow(db, account); !ensured) return ensured;
    auto update = db.Prepare(
        "UPDATE player_protection SET adult_confirmed_at = ?2 WHERE account_id = ?1 AND adult_confirmed_at = 0");
    if (!update) return gs::MakeUnexpected(update.Error());
    return update->Bind(1, account).Bind(2, now).Run();
}

DbResult<int64_t> SelfExclude(Store& store, int64_t account, int64_t until, int64_t now) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    if (auto ensured = EnsureRow(db, account); !ensured) return gs::MakeUnexpected(ensured.Error());
    auto current = ProtectionOf(store, account, now);
    if (!current) return gs::MakeUnexpected(current.Error());
    // The later end wins. With a current end of 5000, asking for 3000 keeps 5000 and asking for
    // 9000 moves it to 9000. Reading and writing in one transaction keeps a parallel request from
    // putting a shorter end over a longer one.
    const int64_t end = std::max(current->excludedUntil, until);
    auto update = db.Prepare("UPDATE player_protection SET excluded_until = ?2 WHERE account_id = ?1");
    if (!update) return gs::MakeUnexpected(update.Error());
    if (auto ran = update->Bind(1, account).Bind(2, end).Run(); !ran) return gs::MakeUnexpected(ran.Error());
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return end;
}

DbResult<void> SetRealityCheck(Store& store, int64_t account, int minutes) {
    Database& db = store.Db();
    if (auto ensured = EnsureRow(db, account); !ensured) return ensured;
    auto update = db.Prepare("UPDATE player_protection SET reality_check_minutes = ?2 WHERE account_id = ?1");
    if (!update) return gs::MakeUnexpected(update.Error());
    return update->Bind(1, account).Bind(2, int64_t{minutes}).Run();
}

// ProtectionOf runs first so that the request is compared with the limit in force now, including a
// raise that has just come due.
DbResult<DepositLimit> SetDepositLimit(Store& store, int64_t account, LimitPeriod period, int64_t paise, int64_t now) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    auto current = ProtectionOf(store, account, now);
    if (!current) return gs::MakeUnexpected(current.Error());
    DepositLimit limit = current->limits[static_cast<std::size_t>(period)];
    // A negative amount is taken as 0, a request to remove the limit.
    const int64_t wanted = std::max<int64_t>(0, paise);
    // No limit counts as the highest: setting one is a lowering, removing one a raise.
    const bool lower = wanted != 0 && (limit.limitPaise == 0 || wanted <= limit.limitPaise);
    if (lower) {
        limit.limitPaise = wanted;
        limit.pendingPaise = -1;
        limit.pendingFrom = 0;
    } else if (wanted != limit.limitPaise) {
        // limitPaise stays as it is, so the old limit counts until the delay is over. Each new
        // raise replaces the waiting one and starts the delay again from `now`.
        limit.pendingPaise = wanted;
        limit.pendingFrom = now + kLimitRaiseDelaySeconds;
    } else {
        limit.pendingPaise = -1;  // asking for the limit that holds drops a waiting raise
        limit.pendingFrom = 0;
    }
    // Delete and insert together cover both a first limit and a changed one, and leave one row for
    // the period. The transaction keeps others from seeing the gap between them.
    auto remove = db.Prepare("DELETE FROM deposit_limits WHERE account_id = ?1 AND period = ?2");
    if (!remove) return gs::MakeUnexpected(remove.Error());
    if (auto ran = remove->Bind(1, account).Bind(2, LimitPeriodName(period)).Run(); !ran)
        return gs::MakeUnexpected(ran.Error());
    auto insert = db.Prepare(
        "INSERT INTO deposit_limits (account_id, period, limit_paise, pending_paise, pending_from) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    if (auto ran = insert->Bind(1, account)
                       .Bind(2, LimitPeriodName(period))
                       .Bind(3, limit.limitPaise)
                       .Bind(4, limit.pendingPaise)
                       .Bind(5, limit.pendingFrom)
                       .Run();
        !ran)
        return gs::MakeUnexpected(ran.Error());
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return limit;
}

DbResult<std::optional<std::string>> DepositRefusal(Store& store, int64_t account, int64_t paise, int64_t now,
                                                    int utcOffsetMinutes) {
    auto p = ProtectionOf(store, account, now);
    if (!p) return gs::MakeUnexpected(p.Error());
    // The end itself is no longer excluded: at now == excludedUntil this check lets the deposit
    // through.
    if (now < p->excludedUntil) {
        return std::optional<std::string>("You have excluded yourself from deposits and money games until " +
                                          ProtectionDateText(p->excludedUntil, utcOffsetMinutes) + ".");
    }
    // Periods are tried as day, week, month, and the first one exceeded words the refusal. The
    // amount named as left is that period's alone; a longer period may allow less.
    for (const DepositLimit& limit : p->limits) {
        // A deposit that lands exactly on the limit passes. With a limit of 50000 and 30000
        // deposited, 20000 goes through, while 25000 is refused with ₹200 left.
        if (limit.limitPaise == 0 || limit.depositedPaise + paise <= limit.limitPaise) continue;
        // A limit lowered below what was already deposited would give a negative remainder: 10000
        // against 30000 shows as ₹0.
        const int64_t left = std::max<int64_t>(0, limit.limitPaise - limit.depositedPaise);
        return std::optional<std::string>("This deposit is over your " + std::string(LimitAdjective(limit.period)) +
                                          " limit of " + RupeesText(limit.limitPaise) + ": you can add " +
                                          RupeesText(left) + " more now.");
    }
    return std::optional<std::string>();
}

// A refusal is a successful result, not an error. `order` then holds only its default values, so
// look at `refusal` before using it.
DbResult<LimitedDepositOrder> CreateDepositOrderWithinLimits(Store& store, int64_t account, int64_t paise,
                                                             std::string_view payType, int64_t now,
                                                             int utcOffsetMinutes) {
    Transaction txn(store.Db());
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    LimitedDepositOrder result;
    auto refusal = DepositRefusal(store, account, paise, now, utcOffsetMinutes);
    if (!refusal) return gs::MakeUnexpected(refusal.Error());
    if (*refusal) {
        result.refusal = std::move(*refusal);
    } else {
        auto order = Deposits(store.Db(), store.Money()).Create(account, paise, payType, now);
        if (!order) return gs::MakeUnexpected(order.Error());
        result.order = std::move(*order);
    }
    // Committed either way: reading the limits may have put a raise that came due into effect.
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return result;
}

DbResult<std::optional<std::string>> MoneyPlayRefusal(Store& store, int64_t account, int64_t feePaise, bool needAdult,
                                                      int64_t now, int utcOffsetMinutes) {
    // Free seats are answered before the database is read, so neither an exclusion nor a missing
    // confirmation blocks them.
    if (feePaise <= 0) return std::optional<std::string>();
    auto p = ProtectionOf(store, account, now);
    if (!p) return gs::MakeUnexpected(p.Error());
    if (now < p->excludedUntil) {
        return std::optional<std::string>("You have excluded yourself from money games until " +
                                          ProtectionDateText(p->excludedUntil, utcOffsetMinutes) +
                                          ". Free games stay open.");
    }
    // Comes after the exclusion check, so an excluded player is not asked to confirm their age for
    // a game they could not join anyway.
    if (needAdult && p->adultConfirmedAt == 0) return std::optional<std::string>(kConfirmAdultText);
    return std::optional<std::string>();
}

// The text for good is worded to follow "until" in the refusals.
std::string ProtectionDateText(int64_t unixSeconds, int utcOffsetMinutes) {
    if (unixSeconds >= kExcludedForGood) return "further notice (for good)";
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Adding the offset first makes gmtime_r, which knows only UTC, yield the player's wall clock:
    // time 0 with an offset of 330 minutes gives "1 Jan 1970, 05:30".
    const std::time_t local = static_cast<std::time_t>(unixSeconds + int64_t{utcOffsetMinutes} * 60);
    std::tm parts{};
    gmtime_r(&local, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%d %s %d, %02d:%02d", parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900,
                  parts.tm_hour, parts.tm_min);
    return text;
}

}  // namespace server::store
