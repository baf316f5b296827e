#pragma once

// Player protection as the store keeps it: the confirmation of being 18 or older, self-exclusion from
// money play, the reality check's interval, and deposit limits per day, week and month. Limits are
// rolling windows on the server's clock (the last 24 hours, 7 days, 30 days). Lowering a limit (or
// setting one where there was none) holds at once; raising it (or removing it) holds 24 hours later,
// and until then the lower limit counts. A self-exclusion only ever gets longer: it cannot be lifted.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/Deposits.h"
#include "server/store/Store.h"

namespace server::store {

enum class LimitPeriod : uint8_t { kDay, kWeek, kMonth };
inline constexpr std::array<LimitPeriod, 3> kLimitPeriods = {LimitPeriod::kDay, LimitPeriod::kWeek, LimitPeriod::kMonth};
std::string_view LimitPeriodName(LimitPeriod period);  // "day", "week", "month"
std::optional<LimitPeriod> LimitPeriodNamed(std::string_view name);
int64_t LimitWindowSeconds(LimitPeriod period);

// A raise waits this long.
inline constexpr int64_t kLimitRaiseDelaySeconds = 24 * 3600;
// The end of a self-exclusion for good.
inline constexpr int64_t kExcludedForGood = 253402300799;  // 9999-12-31 23:59:59 UTC

struct DepositLimit {
    LimitPeriod period = LimitPeriod::kDay;
    int64_t limitPaise = 0;      // what holds now; 0: no limit
    int64_t pendingPaise = -1;   // a raise waiting; -1: none (0: the limit goes)
    int64_t pendingFrom = 0;     // when it holds
    int64_t depositedPaise = 0;  // deposit orders (paid or open) in the window
};

struct Protection {
    int64_t adultConfirmedAt = 0;  // 0: not confirmed
    int64_t excludedUntil = 0;     // money play refused while now < excludedUntil
    int realityCheckMinutes = 60;  // 0: off
    std::array<DepositLimit, 3> limits{};
};

// The account's protection now (raises that are due have taken effect).
DbResult<Protection> ProtectionOf(Store& store, int64_t account, int64_t now);
DbResult<void> ConfirmAdult(Store& store, int64_t account, int64_t now);
// Excludes the account until `until` (kExcludedForGood for good); an earlier end than the current one
// changes nothing. Returns the end that holds.
DbResult<int64_t> SelfExclude(Store& store, int64_t account, int64_t until, int64_t now);
DbResult<void> SetRealityCheck(Store& store, int64_t account, int minutes);
// Sets a limit (0: none). Returns the limit as it stands afterwards.
DbResult<DepositLimit> SetDepositLimit(Store& store, int64_t account, LimitPeriod period, int64_t paise, int64_t now);

// Why a deposit of `paise` is refused now, in words for the player (the limit's remaining amount, or the
// end of a self-exclusion); nothing when it may go ahead.
DbResult<std::optional<std::string>> DepositRefusal(Store& store, int64_t account, int64_t paise, int64_t now,
                                                    int utcOffsetMinutes);
struct LimitedDepositOrder {
    std::optional<std::string> refusal;  // set: refused (DepositRefusal's words), no order made
    DepositOrder order;                  // the new open order otherwise
};
// Checks the account's self-exclusion and deposit limits and, when they let `paise` through, creates the
// open deposit order, in one write transaction: two requests of one player at once cannot both pass a
// limit that only one of them fits (the second sees the first's order counted).
DbResult<LimitedDepositOrder> CreateDepositOrderWithinLimits(Store& store, int64_t account, int64_t paise,
                                                             std::string_view payType, int64_t now,
                                                             int utcOffsetMinutes);

// Why a seat at a fee of `feePaise` is refused now (self-exclusion; without the 18+ confirmation when
// `needAdult`); nothing for a free seat or when it may go ahead.
DbResult<std::optional<std::string>> MoneyPlayRefusal(Store& store, int64_t account, int64_t feePaise, bool needAdult,
                                                      int64_t now, int utcOffsetMinutes);

// "2 Jan 2027, 14:30" in the given offset from UTC; "good" for the end of a self-exclusion for good.
std::string ProtectionDateText(int64_t unixSeconds, int utcOffsetMinutes);
// The refusal text that asks for the 18+ confirmation (the client recognises it).
inline constexpr const char* kConfirmAdultText = "Please confirm that you are 18 or older to play for money.";

}  // namespace server::store
