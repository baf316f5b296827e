#pragma once

// The server's persistent data: accounts, their devices, session tokens and one-time-password challenges,
// and the money ledger. One Store owns one SQLite connection and is used from one thread (the worker of
// StoreWorker); every call is a short transaction so that no caller waits long.
//
// Secrets are never stored: session tokens and OTP codes are kept as SHA-256 digests (OTPs salted per
// challenge) and compared in constant time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/store/AtRest.h"
#include "server/store/Database.h"
#include "server/store/Ledger.h"

namespace server::store {

struct Account {
    int64_t id = 0;
    std::string username;
    std::string phone;
    std::string email;
    std::string nickname;
    std::string state;
    int avatar = 0;
    std::string signUpType;
    std::string referralCode;
    bool isTest = false;
    bool isAdmin = false;
    bool active = true;
    int64_t createdAt = 0;
    int64_t lastLoginAt = 0;
    int totalGames = 0;
    int gamesWon = 0;
    int classicWins = 0;
    int pointWins = 0;
    int bonusDays = 0;
    int64_t bonusCollectedAt = 0;
    // The device seen last at a sign-in.
    std::string deviceType;
    std::string deviceId;
};

struct NewAccount {
    std::string username;
    std::string phone;
    std::string email;
    std::string nickname;
    std::string state;
    std::string signUpType = "phone";
    std::string referredByCode;  // another user's referral code, or empty
    bool isTest = false;
    int64_t startingPaise = 0;  // credited to the deposit purse from the house's issued money
};

enum class CreateError : uint8_t { UsernameTaken, PhoneTaken, EmailTaken, ReferralUnknown, Database };

// What became of a referral code given after the sign-up.
enum class ReferralOutcome : uint8_t {
    Recorded,         // the code's owner is now the account's referrer
    Unknown,          // no account has this code
    Own,              // the account's own code
    AlreadyReferred,  // the account has a referrer already
    TooLate,          // the account is older than the referral window
    Mutual,           // the code's owner was referred by this account
};

// A referral code as it is stored: blanks dropped, letters in upper case.
std::string NormalizeReferralCode(std::string_view code);

struct OtpPolicy {
    int64_t expirySeconds = 300;
    int maxTries = 5;
    int64_t resendSeconds = 30;
    int maxPerHour = 10;
    int length = 6;
};

enum class OtpIssueStatus : uint8_t { Issued, TooSoon, TooMany };
struct OtpIssue {
    OtpIssueStatus status = OtpIssueStatus::Issued;
    std::string code;         // the plain code, only when issued (for the sender, never stored)
    int64_t waitSeconds = 0;  // when refused: how long until another may be asked for
};

enum class OtpCheck : uint8_t {
    Accepted,  // right code; the challenge is used up
    Wrong,     // wrong code; one try fewer left
    Locked,    // too many wrong codes: the challenge is dead even for the right code
    Expired,   // no open challenge (none asked for, expired or already used)
};

struct TokenPolicy {
    int64_t lifetimeSeconds = 30 * 24 * 3600;
    int maxPerAccount = 8;  // oldest tokens beyond this are dropped when a new one is issued
};

class Store {
  public:
    // Opens or creates DIR's database file and brings its schema up to date.
    static DbResult<std::unique_ptr<Store>> Open(const std::string& path);

    Database& Db() { return *db_; }
    Ledger& Money() { return ledger_; }
    // Seals and opens the sensitive columns (identity and payout numbers); keyless until a key is given.
    const FieldCipher& Cipher() const { return cipher_; }
    // Takes the key and seals every sensitive value still stored in plain text.
    DbResult<int> UseKey(const ludo::crypto::SecretKey& key);

    DbResult<std::optional<Account>> FindAccountById(int64_t id);
    DbResult<std::optional<Account>> FindAccountByName(std::string_view username);
    DbResult<std::optional<Account>> FindAccountByPhone(std::string_view phone);
    DbResult<std::optional<Account>> FindAccountByEmail(std::string_view email);
    DbResult<bool> UsernameExists(std::string_view username);

    // Creates the account and credits its starting balance in one transaction.
    gs::Expected<Account, CreateError> CreateAccount(const NewAccount& account, int64_t now);
    DbResult<void> RecordSignIn(int64_t account, std::string_view deviceId, std::string_view deviceType,
                                std::string_view pushToken, int64_t now);

    // Records who referred the account, once: only while none is recorded, for an account created less than
    // `windowSeconds` before `now`, and when the code (in any case, with any blanks) is another account's
    // that this account did not refer itself.
    DbResult<ReferralOutcome> SetReferrer(int64_t account, std::string_view referralCode, int64_t now,
                                          int64_t windowSeconds);

    // Issues a new random token for the account and returns it in plain text (the only time it exists).
    DbResult<std::string> IssueToken(int64_t account, std::string_view deviceId, const TokenPolicy& policy,
                                     int64_t now);
    // True when the token is one of the account's unexpired tokens.
    DbResult<bool> CheckToken(int64_t account, std::string_view token, int64_t now);
    DbResult<void> RevokeTokens(int64_t account);
    // Revokes one token of the account (a sign-out); returns whether it was one of the account's tokens.
    DbResult<bool> RevokeToken(int64_t account, std::string_view token);

    // A new challenge for the target ("phone:9876543210", "email:a@b.c"), unless the last one is younger
    // than the resend interval or the hour's allowance is used up. Issuing closes older open challenges.
    DbResult<OtpIssue> IssueOtp(std::string_view target, const OtpPolicy& policy, int64_t now);
    DbResult<OtpCheck> CheckOtp(std::string_view target, std::string_view code, const OtpPolicy& policy, int64_t now);

  private:
    explicit Store(std::unique_ptr<Database> db) : db_(std::move(db)), ledger_(*db_) {}
    DbResult<std::optional<Account>> FindAccountWhere(std::string_view condition, std::string_view value);

    std::unique_ptr<Database> db_;
    Ledger ledger_;
    FieldCipher cipher_;
};

}  // namespace server::store
