#pragma once

// The user record the client reads by field name (its `UserDetail`), built from the store's account and
// ledger, and the time texts the answers carry.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "server/Settings.h"
#include "server/store/Payouts.h"
#include "server/store/Store.h"

namespace server::zone {

// What a user record is made from, read in one store job.
struct UserSnapshot {
    store::Account account;
    store::Balances balances;
    std::array<int64_t, store::kTxnKindCount> totals{};  // the user's net paise per kind of transaction
    store::KycState kyc;
    store::PayoutMethods payouts;
};

// How records are written: which money the balances are, and the time zone of their times.
struct RecordStyle {
    bool realMoney = false;
    int utcOffsetMinutes = 330;
    int bonusLadderDays = 0;  // days of the daily-bonus ladder; after its last day it starts again
    static RecordStyle Of(const Settings& settings) {
        return {settings.realMoney, settings.utcOffsetMinutes, static_cast<int>(settings.dailyBonus.size())};
    }
};

// Reads the account and its money; nothing when the account does not exist; an error text on failure.
gs::Expected<std::optional<UserSnapshot>, std::string> LoadSnapshot(store::Store& store, int64_t accountId);

// The record as JSON text, every field of the client's `UserDetail` in its order and type, plus "economy"
// ("play" or "real") and "economyNote" (what the money means), which the client ignores.
std::string UserDetailJson(const UserSnapshot& user, const RecordStyle& style, int64_t now);

// The record of a verified number that has no account yet: its user name to be and the number.
std::string NewUserDetailJson(const std::string& username, const std::string& phone, const RecordStyle& style);

// Whether the daily bonus was collected on the local calendar day of `now`.
bool CollectedToday(const store::Account& account, const RecordStyle& style, int64_t now);

// "2025-01-31 14:05:09" in the settings' time zone; empty for 0.
std::string FormatDateTime(int64_t unixSeconds, int utcOffsetMinutes);
std::string FormatDate(int64_t unixSeconds, int utcOffsetMinutes);
std::string FormatTime(int64_t unixSeconds, int utcOffsetMinutes);

// Rupees as the client's double fields carry them.
inline double Rupees(int64_t paise) { return static_cast<double>(paise) / 100.0; }

}  // namespace server::zone
