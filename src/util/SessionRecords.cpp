/*
 * Fills the session's records from server JSON, maps the game enumerations to names and seat
 * counts, and times intervals. The FromText functions parse and check the text, then hand the
 * value to FromJson, which starts from a default record and copies the fields it recognises,
 * nested records through their own FromJson. A partial answer therefore still gives a usable
 * record. The stopwatch and the token setter are the parts that change existing state.
 */
#include "util/SessionRecords.h"

#include <array>

#include "util/JsonRead.h"

using json_read::Field;

std::string_view LoginTypeName(LoginType type) {
    switch (type) {
        case LoginType::email:
            return "email";
        case LoginType::guest:
            return "guest";
        case LoginType::facebook:
            return "facebook";
        case LoginType::phone:
            return "phone";
    }
    // Reached only by a value outside the enumeration, which an integer cast can produce; it is
    // named like phone.
    return "phone";
}

namespace {
// Both tables are indexed by the enumeration's integer value, so their order must follow the
// enumerators; a new one also needs the modulus in its name function raised.
constexpr std::array<std::string_view, 4> kColorNames{"RED", "BLUE", "GREEN", "YELLOW"};
constexpr std::array<std::string_view, 7> kGameTypeNames{"PRIVATE", "TOURNAMENT", "CLASSIC", "SCORE",
                                                         "QUICK",   "TURBO",      "NINJA"};
}  // namespace

// The remainder keeps the index inside the table: a value of 5 gives 5 % 4 = 1, "BLUE".
std::string_view TokenColorName(TokenColor color) { return kColorNames[static_cast<std::size_t>(color) % 4]; }

// The comparison is exact, so "red" is not found, and on failure out keeps its old value. A null
// out makes this a plain test of the name.
bool TokenColorFromName(std::string_view name, TokenColor* out) {
    for (std::size_t i = 0; i < kColorNames.size(); ++i) {
        if (kColorNames[i] == name) {
            if (out) *out = static_cast<TokenColor>(i);
            return true;
        }
    }
    return false;
}

std::string_view GameTypeName(GameType type) { return kGameTypeNames[static_cast<std::size_t>(type) % 7]; }

// THREE counts as 4 seats here, 2 in ResultScreenSeats and 3 in LocalGameSeats, so the three
// functions cannot stand in for one another.
int JoinRequestSeats(TotalPlayer total) { return total == TotalPlayer::TWO ? 2 : 4; }
int ResultScreenSeats(TotalPlayer total) { return total == TotalPlayer::FOUR ? 4 : 2; }
int LocalGameSeats(TotalPlayer total) {
    switch (total) {
        case TotalPlayer::TWO:
            return 2;
        case TotalPlayer::THREE:
            return 3;
        case TotalPlayer::FOUR:
            return 4;
    }
    return 2;
}

WithdrawBankUtil WithdrawBankUtil::FromJson(const nlohmann::json& j) {
    WithdrawBankUtil r;
    Field(j, "beneId", r.beneId);
    Field(j, "vpa", r.vpa);
    Field(j, "vpaHolderName", r.vpaHolderName);
    Field(j, "accountNumber", r.accountNumber);
    Field(j, "ifscCode", r.ifscCode);
    Field(j, "bankHolderName", r.bankHolderName);
    Field(j, "lastest", r.lastest);
    return r;
}

PlayerBankDetail PlayerBankDetail::FromJson(const nlohmann::json& j) {
    PlayerBankDetail r;
    Field(j, "accountNumber", r.accountNumber);
    Field(j, "ifscCode", r.ifscCode);
    Field(j, "bankName", r.bankName);
    Field(j, "holderName", r.holderName);
    return r;
}

PlayerUpiDetail PlayerUpiDetail::FromJson(const nlohmann::json& j) {
    PlayerUpiDetail r;
    Field(j, "holderName", r.holderName);
    Field(j, "upiId", r.upiId);
    return r;
}

LoadDailyLoginData LoadDailyLoginData::FromJson(const nlohmann::json& j) {
    LoadDailyLoginData r;
    auto* list = json_read::Find(j, "dailylogindata");
    // A missing or non-array list gives an empty table rather than an error.
    if (!list || !list->is_array()) return r;
    for (auto& e : *list) {
        LoginData d;
        Field(e, "day", d.day);
        Field(e, "data", d.data);
        // The entry is added even if its fields could not be read; it then holds day 0 and data 0,
        // so the table has as many rows as the array.
        r.dailylogindata.push_back(d);
    }
    return r;
}

LoadDailyLoginData LoadDailyLoginData::FromText(std::string_view text) {
    const auto j = json_read::Parse(text);
    return j.is_discarded() ? LoadDailyLoginData{} : FromJson(j);
}

UserDetail UserDetail::FromJson(const nlohmann::json& j) {
    UserDetail r;
    Field(j, "username", r.username);
    // "password" is deliberately not read: the client never keeps it.
    Field(j, "nickName", r.nickName);
    Field(j, "email", r.email);
    Field(j, "number", r.number);
    Field(j, "deviceType", r.deviceType);
    Field(j, "deviceId", r.deviceId);
    Field(j, "avatar", r.avatar);
    Field(j, "lastLoginTime", r.lastLoginTime);
    Field(j, "signUpDateTime", r.signUpDateTime);
    Field(j, "bonusCollectTime", r.bonusCollectTime);
    Field(j, "bonusDiff", r.bonusDiff);
    Field(j, "currentDay", r.currentDay);
    // A double field takes 50 as well as 50.5, while the int fields take only JSON integers: 3.0
    // or "3" leaves avatar at 0.
    Field(j, "amount", r.amount);
    Field(j, "withdrawAmount", r.withdrawAmount);
    Field(j, "signUpType", r.signUpType);
    Field(j, "activeStatus", r.activeStatus);
    Field(j, "referralCode", r.referralCode);
    Field(j, "totalGames", r.totalGames);
    Field(j, "gameWon", r.gameWon);
    Field(j, "referralBonus", r.referralBonus);
    Field(j, "winnings", r.winnings);
    Field(j, "fee", r.fee);
    Field(j, "classicGameWin", r.classicGameWin);
    Field(j, "pointGameWin", r.pointGameWin);
    // Find gives null for an absent or null key, and the nested record then keeps its defaults.
    if (auto* v = json_read::Find(j, "playerBankDetail")) r.playerBankDetail = PlayerBankDetail::FromJson(*v);
    if (auto* v = json_read::Find(j, "playerUpiDetail")) r.playerUpiDetail = PlayerUpiDetail::FromJson(*v);
    if (auto* v = json_read::Find(j, "userUpiDetail")) r.userUpiDetail = WithdrawBankUtil::FromJson(*v);
    if (auto* v = json_read::Find(j, "userBankDetail")) r.userBankDetail = WithdrawBankUtil::FromJson(*v);
    // In these lists an element that is not a string is stored as its JSON text, so an object
    // becomes one string to be parsed later.
    Field(j, "referralData", r.referralData);
    Field(j, "referralTransaction", r.referralTransaction);
    Field(j, "gamesTransaction", r.gamesTransaction);
    Field(j, "depositTransaction", r.depositTransaction);
    Field(j, "withdrawTransaction", r.withdrawTransaction);
    Field(j, "isTestUser", r.isTestUser);
    Field(j, "isAdminUser", r.isAdminUser);
    Field(j, "daysCount", r.daysCount);
    Field(j, "bonusCollected", r.bonusCollected);
    Field(j, "bonusCollectedSecondLeft", r.bonusCollectedSecondLeft);
    Field(j, "isPanCardVerified", r.isPanCardVerified);
    Field(j, "panCardNumber", r.panCardNumber);
    Field(j, "panName", r.panName);
    Field(j, "panData", r.panData);
    Field(j, "isAdharCardVerified", r.isAdharCardVerified);
    return r;
}

bool UserDetail::FromText(std::string_view text, UserDetail* out) {
    const auto j = json_read::Parse(text);
    // Valid JSON such as "[]" or "5" is refused too; FromJson would turn it into an all-default
    // user that looks like a real answer.
    if (j.is_discarded() || !j.is_object()) return false;
    // The whole record is replaced, not merged: a field absent from this text returns to its
    // default.
    if (out) *out = FromJson(j);
    return true;
}

void Stopwatch::Start() {
    // A second Start must not move started_, or the time already running would be lost.
    if (running_) return;
    running_ = true;
    started_ = Clock::now();
}

void Stopwatch::Stop() {
    if (!running_) return;
    // Runs add up: 2 s, a stop, then 3 s more give 5 s, with the pause left out.
    accumulated_ += Clock::now() - started_;
    running_ = false;
}

void Stopwatch::Reset() {
    // started_ may stay stale, because it is read only while running_ is true and Start sets it
    // first.
    running_ = false;
    accumulated_ = {};
}

void Stopwatch::Restart() {
    // Reset has to come first, as Start returns at once on a running stopwatch.
    Reset();
    Start();
}

double Stopwatch::ElapsedSeconds() const {
    // Works on a copy, so reading the time neither stops the watch nor adds the current run twice.
    auto total = accumulated_;
    if (running_) total += Clock::now() - started_;
    return std::chrono::duration<double>(total).count();
}

void UserStats::SetTokenOnce(const std::string& value) {
    // The first non-empty value wins; an empty one leaves the token unset, so a later call can
    // still fill it.
    if (token.empty()) token = value;
}
