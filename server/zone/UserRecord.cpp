/*
 * Turns one account's stored state into the JSON text the client reads. LoadSnapshot gathers the
 * account, its money, identity and payout data, and UserDetailJson then works from that copy alone
 * without touching the store. Both record writers start from BaseRecord, which fixes the set and
 * order of the fields, and then overwrite values by key. Times are shifted by the configured
 * offset before they are printed or cut into calendar days, so a shown date and the daily-bonus
 * state agree on where midnight falls.
 */
#include "server/zone/UserRecord.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "server/zone/WalletRules.h"

namespace server::zone {

namespace {

using Json = nlohmann::ordered_json;
using store::TxnKind;

constexpr int64_t kDay = 24 * 3600;

// The enum's numeric value is the array index, so the totals must be laid out in TxnKind order.
int64_t Total(const UserSnapshot& user, TxnKind kind) { return user.totals[static_cast<size_t>(kind)]; }

// A saved payout destination as the client's `WithdrawBankUtil`; `latest` marks the one saved last.
Json WithdrawDestination(const store::PayoutMethod& m, bool latest) {
    // The one holder name goes under the key of whichever identifier is filled, so a UPI method
    // leaves bankHolderName empty. A method that does not exist is not marked, whatever the caller
    // passes as latest. The client finds fields by name, so the key "lastest" has to keep this
    // spelling.
    return Json{{"beneId", m.beneId},
                {"vpa", m.vpa},
                {"vpaHolderName", m.vpa.empty() ? "" : m.holderName},
                {"accountNumber", m.accountNumber},
                {"ifscCode", m.ifsc},
                {"bankHolderName", m.accountNumber.empty() ? "" : m.holderName},
                {"lastest", m.Exists() && latest}};
}

// Identity and payout fields. The PAN travels masked but for its last four characters: the device
// shows it and may log the record, and never needs the whole number.
void AddVerification(Json& d, const UserSnapshot& user) {
    const store::KycState& kyc = user.kyc;
    d["isPanCardVerified"] = kyc.panVerified;
    // Until the PAN is verified both number and name go out empty. Once it is, ABCPE1234F is sent
    // as XXXXXX234F.
    d["panCardNumber"] = kyc.panVerified ? MaskTail(kyc.panNumber) : "";
    d["panName"] = kyc.panVerified ? kyc.panName : "";
    d["isAdharCardVerified"] = kyc.aadhaarVerified;
    const store::PayoutMethod& upi = user.payouts.upi;
    const store::PayoutMethod& bank = user.payouts.bank;
    // A tie goes to UPI: >= here and > on the next line let at most one of the two be marked. With
    // nothing saved UPI wins the tie as well, but the Exists() test still leaves it unmarked.
    d["userUpiDetail"] = WithdrawDestination(upi, upi.savedAt >= bank.savedAt);
    d["userBankDetail"] = WithdrawDestination(bank, bank.savedAt > upi.savedAt);
    d["playerUpiDetail"] = Json{{"holderName", upi.holderName}, {"upiId", upi.vpa}};
    d["playerBankDetail"] = Json{{"accountNumber", bank.accountNumber},
                                 {"ifscCode", bank.ifsc},
                                 {"bankName", ""},
                                 {"holderName", bank.holderName}};
}

// Has the same keys in the same order as WithdrawDestination, so a record keeps one shape whether
// or not a payout method was saved.
Json EmptyWithdrawDestination() {
    return Json{{"beneId", ""},        {"vpa", ""},      {"vpaHolderName", ""},
                {"accountNumber", ""}, {"ifscCode", ""}, {"bankHolderName", ""},
                {"lastest", false}};
}

const char* EconomyNote(const RecordStyle& style) {
    return style.realMoney ? "Real money: balances are rupees; deposits and withdrawals go through the payment "
                             "gateway."
                           : "Play money: balances are coins with no cash value; no payment gateway is used, "
                             "deposits and withdrawals are off.";
}

// The fields every record carries, with the values of a fresh account.
Json BaseRecord(const RecordStyle& style) {
    // ordered_json writes keys in the order they were first assigned, and a later assignment
    // replaces the value in place. A key that is first set outside this function would land at the
    // end of the record. The literals also fix the JSON type: 0.0 is written as 0.0, 0 as an
    // integer.
    Json d;
    d["username"] = "";
    // Neither record writer fills this, so no password is sent.
    d["password"] = "";
    d["nickName"] = "";
    d["email"] = "";
    d["number"] = "";
    d["deviceType"] = "";
    d["deviceId"] = "";
    d["avatar"] = 0;
    d["lastLoginTime"] = "";
    d["signUpDateTime"] = "";
    d["bonusCollectTime"] = "";
    // One day in seconds, 86400, and the same in both kinds of record.
    d["bonusDiff"] = int64_t{kDay};
    d["currentDay"] = 1;
    d["amount"] = 0.0;
    d["withdrawAmount"] = 0.0;
    d["signUpType"] = "phone";
    d["activeStatus"] = true;
    d["referralCode"] = "";
    d["totalGames"] = 0;
    d["gameWon"] = 0;
    d["referralBonus"] = 0.0;
    d["winnings"] = 0.0;
    d["fee"] = 0.0;
    d["classicGameWin"] = 0;
    d["pointGameWin"] = 0;
    d["playerBankDetail"] = Json{{"accountNumber", ""}, {"ifscCode", ""}, {"bankName", ""}, {"holderName", ""}};
    d["playerUpiDetail"] = Json{{"holderName", ""}, {"upiId", ""}};
    d["userUpiDetail"] = EmptyWithdrawDestination();
    d["userBankDetail"] = EmptyWithdrawDestination();
    // These five lists stay empty arrays in both kinds of record.
    d["referralData"] = Json::array();
    d["referralTransaction"] = Json::array();
    d["gamesTransaction"] = Json::array();
    d["depositTransaction"] = Json::array();
    d["withdrawTransaction"] = Json::array();
    d["isTestUser"] = false;
    d["isAdminUser"] = false;
    d["daysCount"] = 0;
    d["bonusCollected"] = false;
    d["bonusCollectedSecondLeft"] = int64_t{0};
    d["isPanCardVerified"] = false;
    d["panCardNumber"] = "";
    d["panName"] = "";
    d["panData"] = "";
    d["isAdharCardVerified"] = false;
    d["economy"] = style.realMoney ? "real" : "play";
    d["economyNote"] = EconomyNote(style);
    return d;
}

std::tm LocalParts(int64_t unixSeconds, int utcOffsetMinutes) {
    // Shifting first and then splitting as UTC gives local clock time without using the host's own
    // time zone: time 0 with an offset of 330 minutes becomes 19800, which is 05:30.
    std::time_t shifted = static_cast<std::time_t>(unixSeconds + int64_t{utcOffsetMinutes} * 60);
    std::tm parts{};
    gmtime_r(&shifted, &parts);
    return parts;
}

std::string Format(int64_t unixSeconds, int utcOffsetMinutes, const char* pattern) {
    // Zero means the event has not happened, so the field stays empty instead of showing a date in
    // 1970.
    if (unixSeconds == 0) {
        return "";
    }
    std::tm parts = LocalParts(unixSeconds, utcOffsetMinutes);
    // The longest pattern in use needs 19 characters and the terminator. When a result does not
    // fit, strftime leaves the buffer's content unspecified, so a longer pattern may need a larger
    // buffer.
    char text[32];
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

// The start of the local day that holds the time.
int64_t DayStart(int64_t unixSeconds, int utcOffsetMinutes) {
    const int64_t offset = int64_t{utcOffsetMinutes} * 60;
    const int64_t local = unixSeconds + offset;
    // The double modulo keeps the remainder at zero or above even for negative times, where %
    // alone gives a negative result. For 100000 at 330 minutes: local is 119800, the remainder
    // 33400, and the day starts at 119800 - 33400 - 19800 = 66600.
    return local - ((local % kDay) + kDay) % kDay - offset;
}

}  // namespace

gs::Expected<std::optional<UserSnapshot>, std::string> LoadSnapshot(store::Store& store, int64_t accountId) {
    auto account = store.FindAccountById(accountId);
    if (!account) {
        return gs::MakeUnexpected(account.Error().message);
    }
    // A missing account is not an error: the result succeeds but holds an empty optional, so
    // callers have to test both layers.
    if (!account->has_value()) {
        return std::optional<UserSnapshot>();
    }
    UserSnapshot snapshot;
    snapshot.account = **account;
    auto balances = store.Money().BalancesOf(accountId);
    auto totals = store.Money().TotalsOf(accountId);
    // Both reads have run by now; if both failed, the balances' error is the one reported.
    if (!balances || !totals) {
        return gs::MakeUnexpected(std::string(!balances ? balances.Error().message : totals.Error().message));
    }
    snapshot.balances = *balances;
    snapshot.totals = *totals;
    auto kyc = store::LoadKyc(store, accountId);
    auto payouts = store::LoadPayoutMethods(store, accountId);
    if (!kyc || !payouts) {
        return gs::MakeUnexpected(std::string(!kyc ? kyc.Error().message : payouts.Error().message));
    }
    snapshot.kyc = *kyc;
    snapshot.payouts = *payouts;
    return std::optional<UserSnapshot>(std::move(snapshot));
}

std::string UserDetailJson(const UserSnapshot& user, const RecordStyle& style, int64_t now) {
    const store::Account& a = user.account;
    const int offset = style.utcOffsetMinutes;
    Json d = BaseRecord(style);
    d["username"] = a.username;
    d["nickName"] = a.nickname;
    d["email"] = a.email;
    d["number"] = a.phone;
    d["deviceType"] = a.deviceType;
    d["deviceId"] = a.deviceId;
    d["avatar"] = a.avatar;
    d["lastLoginTime"] = FormatDateTime(a.lastLoginAt, offset);
    d["signUpDateTime"] = FormatDateTime(a.createdAt, offset);
    d["bonusCollectTime"] = FormatDateTime(a.bonusCollectedAt, offset);
    // The daily bonus follows local calendar days: collected today means due again at the next midnight.
    const bool collectedToday = CollectedToday(a, style, now);
    // With now = 100000 and 330 minutes the day began at 66600, so 66600 + 86400 - 100000 = 53000
    // seconds are left.
    const int64_t secondsLeft = collectedToday ? DayStart(now, offset) + kDay - now : 0;
    // A finished ladder starts again at day 1 once the next day's bonus is due.
    const bool ladderDone = style.bonusLadderDays > 0 && a.bonusDays >= style.bonusLadderDays;
    // With a ladder of 7 and 7 days collected, daysCount and currentDay are both 7 for the rest of
    // that day, then 0 and 1 from midnight. With 3 days collected they are 3 and 3, then 3 and 4.
    // A ladder length of 0 turns the restart off.
    const int daysShown = ladderDone && !collectedToday ? 0 : a.bonusDays;
    d["currentDay"] = daysShown + (collectedToday ? 0 : 1);
    d["amount"] = Rupees(user.balances.deposit);
    // This is the winnings balance the user holds now, not a sum already withdrawn; "winnings"
    // further down is the net total of game wins.
    d["withdrawAmount"] = Rupees(user.balances.winnings);
    d["signUpType"] = a.signUpType;
    d["activeStatus"] = a.active;
    d["referralCode"] = a.referralCode;
    d["totalGames"] = a.totalGames;
    d["gameWon"] = a.gamesWon;
    d["referralBonus"] = Rupees(Total(user, TxnKind::Referral));
    d["winnings"] = Rupees(Total(user, TxnKind::GameWin));
    // The sign is turned so that money spent shows as positive: a net total of -5000 paise becomes
    // 50.0.
    d["fee"] = Rupees(-Total(user, TxnKind::GameEntry));
    d["classicGameWin"] = a.classicWins;
    d["pointGameWin"] = a.pointWins;
    d["isTestUser"] = a.isTest;
    d["isAdminUser"] = a.isAdmin;
    d["daysCount"] = daysShown;
    d["bonusCollected"] = collectedToday;
    d["bonusCollectedSecondLeft"] = secondsLeft;
    AddVerification(d, user);
    return d.dump();
}

bool CollectedToday(const store::Account& account, const RecordStyle& style, int64_t now) {
    // Day starts are compared, not elapsed time: a bonus collected at 23:59 is already yesterday's
    // at 00:01.
    return account.bonusCollectedAt != 0 &&
           DayStart(account.bonusCollectedAt, style.utcOffsetMinutes) == DayStart(now, style.utcOffsetMinutes);
}

std::string NewUserDetailJson(const std::string& username, const std::string& phone, const RecordStyle& style) {
    // Everything except the name and number keeps the fresh-account value, including sign-up type
    // "phone" and bonus day 1.
    Json d = BaseRecord(style);
    d["username"] = username;
    d["number"] = phone;
    return d.dump();
}

std::string FormatDateTime(int64_t unixSeconds, int utcOffsetMinutes) {
    return Format(unixSeconds, utcOffsetMinutes, "%Y-%m-%d %H:%M:%S");
}

std::string FormatDate(int64_t unixSeconds, int utcOffsetMinutes) {
    return Format(unixSeconds, utcOffsetMinutes, "%Y-%m-%d");
}

std::string FormatTime(int64_t unixSeconds, int utcOffsetMinutes) {
    return Format(unixSeconds, utcOffsetMinutes, "%H:%M:%S");
}

}  // namespace server::zone
