/*
 * Keeps player accounts, their devices, session tokens and one-time codes in the database, over
 * one connection shared by all methods. Account lookups run through a single query builder and row
 * reader, which sign-up also uses for its checks. Work that checks and then writes, or writes
 * several rows, opens a Transaction first and commits last, so a return in between leaves without
 * committing. Tokens and codes are stored as hashes, so each is handed out in plain form once, by
 * the call that issues it, and later calls hash what the user presents and compare. Callers pass
 * the time in as unix seconds.
 */
#include "server/store/Store.h"

#include <sqlite3.h>

#include "server/store/Crypto.h"
#include "server/store/Schema.h"

namespace server::store {

namespace {

// The order here is the contract with ReadAccount, which reads by position. NULL phone and email
// come back as empty strings, and the two subqueries give the type and id of the device seen last,
// or empty strings for an account without devices.
constexpr std::string_view kAccountColumns =
    "a.id, a.username, COALESCE(a.phone, ''), COALESCE(a.email, ''), a.nickname, a.state, a.avatar, "
    "a.sign_up_type, a.referral_code, a.is_test, a.is_admin, a.active, a.created_at, a.last_login_at, "
    "a.total_games, a.games_won, a.classic_wins, a.point_wins, a.bonus_days, a.bonus_collected_at, "
    "COALESCE((SELECT d.device_type FROM devices d WHERE d.account_id = a.id ORDER BY d.last_seen DESC LIMIT 1), ''), "
    "COALESCE((SELECT d.device_id FROM devices d WHERE d.account_id = a.id ORDER BY d.last_seen DESC LIMIT 1), '')";

// Positions 0 to 21 follow kAccountColumns; a column added in the middle there shifts every later
// index here.
Account ReadAccount(const Statement& s) {
    Account a;
    a.id = s.Int(0);
    a.username = s.Text(1);
    a.phone = s.Text(2);
    a.email = s.Text(3);
    a.nickname = s.Text(4);
    a.state = s.Text(5);
    a.avatar = static_cast<int>(s.Int(6));
    a.signUpType = s.Text(7);
    a.referralCode = s.Text(8);
    a.isTest = s.Int(9) != 0;
    a.isAdmin = s.Int(10) != 0;
    a.active = s.Int(11) != 0;
    a.createdAt = s.Int(12);
    a.lastLoginAt = s.Int(13);
    a.totalGames = static_cast<int>(s.Int(14));
    a.gamesWon = static_cast<int>(s.Int(15));
    a.classicWins = static_cast<int>(s.Int(16));
    a.pointWins = static_cast<int>(s.Int(17));
    a.bonusDays = static_cast<int>(s.Int(18));
    a.bonusCollectedAt = s.Int(19);
    a.deviceType = s.Text(20);
    a.deviceId = s.Text(21);
    return a;
}

// The span borrows the digest's bytes, so the digest must live until the span has been used.
std::span<const uint8_t> Bytes(const Digest& digest) { return std::span<const uint8_t>(digest.data(), digest.size()); }

// Referral codes avoid letters and digits that read alike (0/O, 1/I).
constexpr std::string_view kReferralAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

}  // namespace

DbResult<std::unique_ptr<Store>> Store::Open(const std::string& path) {
    auto db = Database::Open(path);
    if (!db) {
        return gs::MakeUnexpected(db.Error());
    }
    // Migrations run before a Store exists, so no caller gets one whose schema is behind the code.
    if (auto migrated = (*db)->Migrate(Migrations()); !migrated) {
        return gs::MakeUnexpected(migrated.Error());
    }
    return std::unique_ptr<Store>(new Store(std::move(*db)));
}

// The new cipher is put in place first because the sealing of the columns still in plain form uses
// it.
DbResult<int> Store::UseKey(const ludo::crypto::SecretKey& key) {
    cipher_ = FieldCipher(key);
    return SealPlainColumns(*db_, cipher_);
}

// The condition is pasted into the SQL, so it must be a fixed string from this code with one ?1 in
// it; outside input goes in value, which is bound. The result separates a database error, an empty
// optional for no match, and the account found.
DbResult<std::optional<Account>> Store::FindAccountWhere(std::string_view condition, std::string_view value) {
    std::string sql = "SELECT ";
    sql += kAccountColumns;
    sql += " FROM accounts a WHERE ";
    sql += condition;
    auto stmt = db_->Prepare(sql);
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, value);
    auto row = stmt->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    if (!*row) {
        return std::optional<Account>();
    }
    return std::optional<Account>(ReadAccount(*stmt));
}

DbResult<std::optional<Account>> Store::FindAccountById(int64_t id) {
    // The shared lookup binds its value as text, so the id travels as a string and the cast turns
    // it back into a number.
    return FindAccountWhere("a.id = CAST(?1 AS INTEGER)", std::to_string(id));
}

DbResult<std::optional<Account>> Store::FindAccountByName(std::string_view username) {
    return FindAccountWhere("a.username = ?1", username);
}

DbResult<std::optional<Account>> Store::FindAccountByPhone(std::string_view phone) {
    return FindAccountWhere("a.phone = ?1", phone);
}

DbResult<std::optional<Account>> Store::FindAccountByEmail(std::string_view email) {
    // The email column is declared NOCASE, so this match ignores the case of ASCII letters;
    // usernames are matched exactly.
    return FindAccountWhere("a.email = ?1", email);
}

DbResult<bool> Store::UsernameExists(std::string_view username) {
    auto found = FindAccountByName(username);
    if (!found) {
        return gs::MakeUnexpected(found.Error());
    }
    return found->has_value();
}

// Checks, referral, insert and starting gift share one transaction, so an account cannot be left
// behind without its gift. The first conflict decides the error, in the order name, phone, email,
// referral code.
gs::Expected<Account, CreateError> Store::CreateAccount(const NewAccount& account, int64_t now) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    // Gives nullopt when the query failed, which is kept apart from a plain no. An empty value
    // counts as free because phone and email may be left out.
    auto taken = [&](std::string_view condition, std::string_view value) -> std::optional<bool> {
        if (value.empty()) {
            return false;
        }
        auto found = FindAccountWhere(condition, value);
        if (!found) {
            return std::nullopt;
        }
        return found->has_value();
    };
    auto nameTaken = taken("a.username = ?1", account.username);
    auto phoneTaken = taken("a.phone = ?1", account.phone);
    auto emailTaken = taken("a.email = ?1", account.email);
    if (!nameTaken || !phoneTaken || !emailTaken) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    if (*nameTaken) {
        return gs::MakeUnexpected(CreateError::UsernameTaken);
    }
    if (*phoneTaken) {
        return gs::MakeUnexpected(CreateError::PhoneTaken);
    }
    if (*emailTaken) {
        return gs::MakeUnexpected(CreateError::EmailTaken);
    }
    int64_t referrer = 0;
    // A code of nothing but whitespace normalizes to empty and means no referrer. A code that was
    // given but belongs to nobody refuses the sign-up instead of being dropped.
    if (const std::string code = NormalizeReferralCode(account.referredByCode); !code.empty()) {
        auto found = FindAccountWhere("a.referral_code = ?1", code);
        if (!found) {
            return gs::MakeUnexpected(CreateError::Database);
        }
        if (!found->has_value()) {
            return gs::MakeUnexpected(CreateError::ReferralUnknown);
        }
        referrer = (*found)->id;
    }
    std::string code;
    // Eight characters from an alphabet of 32 give 2^40 codes, so a clash is rare and the first
    // attempt nearly always ends the loop. The limit of 16 keeps it finite; if all are taken, code
    // stays empty and the sign-up fails.
    for (int attempt = 0; attempt < 16 && code.empty(); ++attempt) {
        std::string candidate = RandomFrom(kReferralAlphabet, 8);
        auto found = FindAccountWhere("a.referral_code = ?1", candidate);
        if (!found) {
            return gs::MakeUnexpected(CreateError::Database);
        }
        if (!found->has_value()) {
            code = candidate;
        }
    }
    if (code.empty()) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    auto insert = db_->Prepare(
        "INSERT INTO accounts(username, phone, email, nickname, state, sign_up_type, referral_code, referred_by, "
        "is_test, created_at, last_login_at) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)");
    if (!insert) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    insert->Bind(1, account.username);
    // A missing phone or email is stored as NULL because UNIQUE admits many NULLs, while a second
    // empty string would be rejected as a duplicate.
    account.phone.empty() ? insert->BindNull(2) : insert->Bind(2, account.phone);
    account.email.empty() ? insert->BindNull(3) : insert->Bind(3, account.email);
    insert->Bind(4, account.nickname).Bind(5, account.state).Bind(6, account.signUpType).Bind(7, code);
    // Zero stands for no referrer and must become NULL, since the foreign key would look for an
    // account with id 0.
    referrer == 0 ? insert->BindNull(8) : insert->Bind(8, referrer);
    insert->Bind(9, int64_t{account.isTest ? 1 : 0}).Bind(10, now);
    if (!insert->Run()) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    // Read the id before the gift is posted: later inserts on this connection would change what
    // LastInsertId returns.
    const int64_t id = db_->LastInsertId();
    if (account.startingPaise > 0) {
        // The two legs sum to zero: a gift of 5000 paise takes 5000 from the Issued purse of owner
        // 0 and adds 5000 to the new account's Deposit purse.
        Movement gift{TxnKind::SignUpBonus,
                      id,
                      "",
                      "success",
                      {Leg{0, Purse::Issued, -account.startingPaise}, Leg{id, Purse::Deposit, account.startingPaise}}};
        if (!ledger_.Post(gift, now)) {
            return gs::MakeUnexpected(CreateError::Database);
        }
    }
    // The row is read back so that the caller also gets the column defaults. The conditions run
    // left to right, so the commit happens only after the account was found.
    auto created = FindAccountById(id);
    if (!created || !created->has_value() || !txn.Commit()) {
        return gs::MakeUnexpected(CreateError::Database);
    }
    return **created;
}

DbResult<void> Store::RecordSignIn(int64_t account, std::string_view deviceId, std::string_view deviceType,
                                   std::string_view pushToken, int64_t now) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    auto touch = db_->Prepare("UPDATE accounts SET last_login_at = ?2 WHERE id = ?1");
    if (!touch) {
        return gs::MakeUnexpected(touch.Error());
    }
    if (auto ran = touch->Bind(1, account).Bind(2, now).Run(); !ran) {
        return ran;
    }
    // Without a device id only the login time is updated. A known device gets its type, push token
    // and last_seen replaced; first_seen is not in the update list and keeps its original value.
    if (!deviceId.empty()) {
        auto device = db_->Prepare(
            "INSERT INTO devices(account_id, device_id, device_type, push_token, first_seen, last_seen) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?5) ON CONFLICT(account_id, device_id) DO UPDATE SET "
            "device_type = excluded.device_type, push_token = excluded.push_token, last_seen = excluded.last_seen");
        if (!device) {
            return gs::MakeUnexpected(device.Error());
        }
        if (auto ran =
                device->Bind(1, account).Bind(2, deviceId).Bind(3, deviceType).Bind(4, pushToken).Bind(5, now).Run();
            !ran) {
            return ran;
        }
    }
    return txn.Commit();
}

// Drops spaces, tabs and line breaks wherever they stand and raises ASCII letters, so " ab2c d"
// becomes "AB2CD". Generated codes are upper case, so typed ones match them in any case. Other
// bytes pass through unchanged.
std::string NormalizeReferralCode(std::string_view code) {
    std::string out;
    for (char c : code) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return out;
}

// Sets the referrer after sign-up. Refusals come back as outcomes, not errors, and the order of
// the checks picks which one is reported when several apply: an account's own code gives Own even
// if it already has a referrer.
DbResult<ReferralOutcome> Store::SetReferrer(int64_t account, std::string_view referralCode, int64_t now,
                                             int64_t windowSeconds) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    // COALESCE turns a NULL referrer into 0, which no check below can mistake for a real account.
    auto self = db_->Prepare("SELECT COALESCE(referred_by, 0), created_at FROM accounts WHERE id = ?1");
    if (!self) {
        return gs::MakeUnexpected(self.Error());
    }
    self->Bind(1, account);
    auto mine = self->Step();
    if (!mine) {
        return gs::MakeUnexpected(mine.Error());
    }
    if (!*mine) {
        return ReferralOutcome::Unknown;
    }
    const int64_t referredBy = self->Int(0);
    const int64_t createdAt = self->Int(1);
    auto owner = db_->Prepare("SELECT id, COALESCE(referred_by, 0) FROM accounts WHERE referral_code = ?1");
    if (!owner) {
        return gs::MakeUnexpected(owner.Error());
    }
    owner->Bind(1, NormalizeReferralCode(referralCode));
    auto found = owner->Step();
    if (!found) {
        return gs::MakeUnexpected(found.Error());
    }
    if (!*found) {
        return ReferralOutcome::Unknown;
    }
    const int64_t referrer = owner->Int(0);
    if (referrer == account) {
        return ReferralOutcome::Own;
    }
    if (referredBy != 0) {
        return ReferralOutcome::AlreadyReferred;
    }
    // The owner of the code was itself referred by this account, so recording it would make the
    // two each other's referrer.
    if (owner->Int(1) == account) {
        return ReferralOutcome::Mutual;
    }
    // The end of the window is exclusive: with a window of 86400 and an account created at 1000, a
    // call at 87399 is still accepted and one at 87400 is too late.
    if (now - createdAt >= windowSeconds) {
        return ReferralOutcome::TooLate;
    }
    // The IS NULL condition repeats the check above inside the write itself, so an existing
    // referrer is not overwritten.
    auto update = db_->Prepare("UPDATE accounts SET referred_by = ?2 WHERE id = ?1 AND referred_by IS NULL");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    if (auto ran = update->Bind(1, account).Bind(2, referrer).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    return ReferralOutcome::Recorded;
}

DbResult<std::string> Store::IssueToken(int64_t account, std::string_view deviceId, const TokenPolicy& policy,
                                        int64_t now) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    std::string token = RandomToken();
    auto insert = db_->Prepare(
        "INSERT INTO session_tokens(account_id, token_hash, device_id, created_at, expires_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    // Only the hash goes into the table, so the token returned at the end cannot be read back
    // later.
    Digest hash = HashOf(token);
    if (auto ran = insert->Bind(1, account)
                       .Bind(2, Bytes(hash))
                       .Bind(3, deviceId)
                       .Bind(4, now)
                       .Bind(5, now + policy.lifetimeSeconds)
                       .Run();
        !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    // Runs after the insert so that the new token counts among the newest. With maxPerAccount 3
    // and unexpired ids 4, 7, 9 and the new 12, the row with id 4 goes, and that device has to
    // sign in again.
    auto prune = db_->Prepare(
        "DELETE FROM session_tokens WHERE account_id = ?1 AND (expires_at <= ?2 OR id NOT IN "
        "(SELECT id FROM session_tokens WHERE account_id = ?1 ORDER BY id DESC LIMIT ?3))");
    if (!prune) {
        return gs::MakeUnexpected(prune.Error());
    }
    if (auto ran = prune->Bind(1, account).Bind(2, now).Bind(3, int64_t{policy.maxPerAccount}).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    return token;
}

// An unknown, expired or revoked token gives false; an error means the database could not answer.
DbResult<bool> Store::CheckToken(int64_t account, std::string_view token, int64_t now) {
    if (token.empty()) {
        return false;
    }
    // Every live token of the account is compared, so the time taken does not tell which one came close.
    auto stmt = db_->Prepare("SELECT token_hash FROM session_tokens WHERE account_id = ?1 AND expires_at > ?2");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, account).Bind(2, now);
    const Digest hash = HashOf(token);
    bool match = false;
    for (;;) {
        auto row = stmt->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        std::vector<uint8_t> stored = stmt->Blob(0);
        // The comparison stands left of the ||, so it still runs after a match has been found; the
        // other way round it would be skipped.
        match = ConstantTimeEqual(stored, Bytes(hash)) || match;
    }
    return match;
}

DbResult<void> Store::RevokeTokens(int64_t account) {
    auto stmt = db_->Prepare("DELETE FROM session_tokens WHERE account_id = ?1");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    return stmt->Bind(1, account).Run();
}

// Matches on account and hash together, so a token presented with another account's id removes
// nothing.
DbResult<bool> Store::RevokeToken(int64_t account, std::string_view token) {
    auto stmt = db_->Prepare("DELETE FROM session_tokens WHERE account_id = ?1 AND token_hash = ?2");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    const Digest hash = HashOf(token);
    if (auto ran = stmt->Bind(1, account).Bind(2, Bytes(hash)).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    // Changes reports on the latest write of the connection, so it is read straight after the
    // delete. False means there was no such token, for example on a second sign-out.
    return db_->Changes() > 0;
}

// Rate limits are checked before anything is written, so a refused request neither closes the open
// code nor counts towards the limits.
DbResult<OtpIssue> Store::IssueOtp(std::string_view target, const OtpPolicy& policy, int64_t now) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    // Counts every challenge of the last hour, used or not. MAX and MIN are NULL when there are
    // none, hence the COALESCE.
    auto recent = db_->Prepare(
        "SELECT COUNT(*), COALESCE(MAX(created_at), 0), COALESCE(MIN(created_at), 0) FROM otp_challenges "
        "WHERE target = ?1 AND created_at > ?2");
    if (!recent) {
        return gs::MakeUnexpected(recent.Error());
    }
    recent->Bind(1, target).Bind(2, now - 3600);
    // An aggregate without GROUP BY yields one row even when nothing matches, so only an error
    // needs handling here.
    if (auto row = recent->Step(); !row) {
        return gs::MakeUnexpected(row.Error());
    }
    const int64_t lastHour = recent->Int(0);
    const int64_t newest = recent->Int(1);
    const int64_t oldest = recent->Int(2);
    // The count is tested because newest is 0 when there is no challenge. With resendSeconds 30, a
    // code sent at 1000 and a request at 1012, the reported wait is 18 seconds.
    if (lastHour > 0 && now - newest < policy.resendSeconds) {
        return OtpIssue{OtpIssueStatus::TooSoon, {}, policy.resendSeconds - (now - newest)};
    }
    if (lastHour >= policy.maxPerHour) {
        // The wait lasts until the oldest counted challenge leaves the hour: one made at 1000 and
        // a request at 3000 give 1600 seconds.
        return OtpIssue{OtpIssueStatus::TooMany, {}, oldest + 3600 - now};
    }
    // Earlier codes for the target are closed first, so at most the newest one can be accepted.
    auto close = db_->Prepare("UPDATE otp_challenges SET consumed = 1 WHERE target = ?1 AND consumed = 0");
    if (!close) {
        return gs::MakeUnexpected(close.Error());
    }
    if (auto ran = close->Bind(1, target).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    std::string code = RandomDigits(static_cast<size_t>(policy.length));
    // A fresh salt per challenge makes equal codes hash differently. It is stored beside the hash
    // because CheckOtp needs it to repeat the calculation.
    std::array<uint8_t, 16> salt{};
    RandomBytes(salt);
    Digest hash = SaltedHashOf(salt, code);
    auto insert = db_->Prepare(
        "INSERT INTO otp_challenges(target, salt, code_hash, created_at, expires_at) VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    if (auto ran = insert->Bind(1, target)
                       .Bind(2, salt)
                       .Bind(3, Bytes(hash))
                       .Bind(4, now)
                       .Bind(5, now + policy.expirySeconds)
                       .Run();
        !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    return OtpIssue{OtpIssueStatus::Issued, std::move(code), 0};
}

// Checks a code against the target's newest open challenge and records the attempt in the same
// transaction.
DbResult<OtpCheck> Store::CheckOtp(std::string_view target, std::string_view code, const OtpPolicy& policy,
                                   int64_t now) {
    Transaction txn(*db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    auto open = db_->Prepare(
        "SELECT id, salt, code_hash, tries FROM otp_challenges WHERE target = ?1 AND consumed = 0 AND "
        "expires_at > ?2 ORDER BY id DESC LIMIT 1");
    if (!open) {
        return gs::MakeUnexpected(open.Error());
    }
    open->Bind(1, target).Bind(2, now);
    auto row = open->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    // Expired also covers a target that never had a code and one whose code was already used.
    if (!*row) {
        return OtpCheck::Expired;
    }
    const int64_t id = open->Int(0);
    const std::vector<uint8_t> salt = open->Blob(1);
    const std::vector<uint8_t> stored = open->Blob(2);
    const int64_t tries = open->Int(3);
    // Checked before the comparison, so once the tries are used up even the right code is refused,
    // until IssueOtp makes a new challenge.
    if (tries >= policy.maxTries) {
        return OtpCheck::Locked;
    }
    const bool right = ConstantTimeEqual(stored, Bytes(SaltedHashOf(salt, code)));
    // A right code is marked consumed and works once; a wrong one adds a try.
    auto update = db_->Prepare(right ? "UPDATE otp_challenges SET consumed = 1 WHERE id = ?1"
                                     : "UPDATE otp_challenges SET tries = tries + 1 WHERE id = ?1");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    if (auto ran = update->Bind(1, id).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    // Wrong guesses are committed too; otherwise the count would be lost and maxTries would never
    // be reached.
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    if (right) {
        return OtpCheck::Accepted;
    }
    // tries holds the count from before this guess. With maxTries 3, the third wrong guess reads
    // 2, and 2 + 1 reports Locked at once instead of Wrong.
    return tries + 1 >= policy.maxTries ? OtpCheck::Locked : OtpCheck::Wrong;
}

}  // namespace server::store
