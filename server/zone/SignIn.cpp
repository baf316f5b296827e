// The sign-in commands of the Ludo zone: "otp", "phoneVerification", "su", "l", "sotp", "votp", and the
// sign-out "lo".

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
#include <cctype>

#include "server/net/Log.h"
#include "server/net/Zone.h"
#include "server/store/Community.h"
#include "server/store/Crypto.h"
#include "server/zone/LudoZone.h"
#include "server/zone/ProfileChecks.h"
#include "server/zone/Settlement.h"
#include "server/zone/Texts.h"
#include "server/zone/UserRecord.h"

namespace server::zone {

namespace {

// A value that cannot be read becomes an empty string, so the handlers need to test for emptiness
// only.
std::string Text(const gs::Params& params, std::string_view key) { return params.GetUtfString(key).ValueOr(""); }

// Blanks inside the text stay: "  98 76 " has its first character at 2 and its last at 6, which
// gives the five characters "98 76". Text of blanks alone returns early, because substr from npos
// would throw.
std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) {
        return "";
    }
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
    // The character goes in as unsigned char, since std::tolower is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// A mobile number as the sign-in form sends it: ten digits, or the configured test number.
bool ValidPhone(const std::string& phone, const std::string& testPhone) {
    // The test number need not be ten digits long. Left empty in the settings it matches nothing,
    // so an empty phone does not slip through here.
    if (!testPhone.empty() && SameIgnoringCase(phone, testPhone)) {
        return true;
    }
    return phone.size() == 10 &&
           std::all_of(phone.begin(), phone.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Takes out blanks inside the text as well, unlike Trim. Sign-up uses it for the e-mail address.
std::string WithoutBlanks(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
    return text;
}

// Amounts and notice texts come from the same settings in one step, so a notice cannot name a sum
// other than the one handed over for payment. The handlers call this before the store job, which
// then holds its own copy.
store::ReferralPayment ReferralPaymentOf(const Settings& s) {
    return store::ReferralPayment{s.referralBonusPaise, ReferralNoticeText(s.referralBonusPaise), s.joinerBonusPaise,
                                  JoinerNoticeText(s.joinerBonusPaise)};
}

// The values are matched by position, so their order here must follow store::OtpPolicy.
store::OtpPolicy PolicyOf(const Settings& s) {
    return store::OtpPolicy{s.otpExpirySeconds, s.otpMaxTries, s.otpResendSeconds, s.otpMaxPerHour, s.otpLength};
}

// Accepted has no text: the handlers rule it out before they ask.
const char* CheckText(store::OtpCheck check) {
    switch (check) {
        case store::OtpCheck::Wrong:
            return text::kWrongOtp;
        case store::OtpCheck::Locked:
            return text::kOtpLocked;
        case store::OtpCheck::Expired:
            return text::kOtpExpired;
        case store::OtpCheck::Accepted:
            break;
    }
    return "";
}

// The outcome of issuing and sending a code, as the answers need it.
enum class Sent { Yes, TooSoon, TooMany, NotSent, Failed, NoAccount };

// `target` is the key the code is issued under, with its "phone:" or "email:" prefix, while
// `destination` is the bare number or address the sender gets. The verifying handlers must build
// the very same key for CheckOtp, or a right code would not be found. Called from inside a store
// job.
Sent IssueAndSend(store::Store& s, OtpSender& sender, const std::string& target, const std::string& destination,
                  const store::OtpPolicy& policy, int64_t now) {
    auto issued = s.IssueOtp(target, policy, now);
    if (!issued) {
        net::LogError("issuing an OTP failed: " + issued.Error().message);
        return Sent::Failed;
    }
    switch (issued->status) {
        case store::OtpIssueStatus::TooSoon:
            return Sent::TooSoon;
        case store::OtpIssueStatus::TooMany:
            return Sent::TooMany;
        case store::OtpIssueStatus::Issued:
            break;
    }
    // The code is issued before it is sent, and a failed send does not take it back here; the
    // player is told that nothing was sent.
    return sender.Send(destination, issued->code) ? Sent::Yes : Sent::NotSent;
}

// Yes and NoAccount give no text. SendPhoneOtp asks only when the outcome is not Yes, and
// SendEmailOtp answers both as a success before it comes to this.
const char* SentText(Sent sent) {
    switch (sent) {
        case Sent::TooSoon:
            return text::kOtpWait;
        case Sent::TooMany:
            return text::kOtpTooMany;
        case Sent::NotSent:
            return text::kOtpNotSent;
        case Sent::Failed:
            return text::kTryAgain;
        case Sent::Yes:
        case Sent::NoAccount:
            break;
    }
    return "";
}

// Server-made user names: "LD" and ten digits, checked to be free.
std::string NewUsername(store::Store& s) {
    // A failed lookup counts as a taken name and uses up a try. Ten digits allow 10,000,000,000
    // names, so with a million in use one draw in 10,000 would clash; 32 misses in a row point to
    // the store rather than to bad luck.
    for (int attempt = 0; attempt < 32; ++attempt) {
        std::string name = "LD" + store::RandomDigits(10);
        auto exists = s.UsernameExists(name);
        if (exists && !*exists) {
            return name;
        }
    }
    // Empty means that no name was found, which VerifyPhoneOtp turns into a failure.
    return "";
}

}  // namespace

// First step of the phone sign-in. The marker, the version and the number are checked before the
// store job, so a refused request neither issues nor sends a code. VerifyPhoneOtp takes the code
// from there.
asio::awaitable<void> LudoZone::SendPhoneOtp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "otp";
    if (!MarkerOk(params)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (!VersionAccepted(params)) {
        co_return RefuseOldVersion(*user, cmd, false);
    }
    const std::string phone = Trim(Text(params, "ph"));
    if (!ValidPhone(phone, settings_.testPhone)) {
        co_return Refuse(*user, cmd, text::kBadPhone);
    }
    struct Result {
        Sent sent = Sent::Failed;
        std::string email;
    };
    // The policy and the time are copied into the job, but the sender is held by reference and
    // must live until the job has run.
    auto job = [phone, policy = PolicyOf(settings_), now = clock_(), &sender = otp_](store::Store& s) {
        Result r;
        r.sent = IssueAndSend(s, sender, "phone:" + phone, phone, policy, now);
        if (auto account = s.FindAccountByPhone(phone); account && account->has_value()) {
            r.email = (*account)->email;
        }
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.sent != Sent::Yes) {
        co_return Refuse(*user, cmd, SentText(result.sent));
    }
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("e", result.email);
    Answer(*user, cmd, answer);
}

// Second step of the phone sign-in. An accepted code leads one of two ways: a known number goes
// straight to CompleteSignIn, while a new one gets a user name and a pending entry that SignUp
// needs. No account is created here.
asio::awaitable<void> LudoZone::VerifyPhoneOtp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "phoneVerification";
    if (!MarkerOk(params)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (!VersionAccepted(params)) {
        co_return RefuseOldVersion(*user, cmd, false);
    }
    const std::string phone = Trim(Text(params, "u"));
    const std::string code = Trim(Text(params, "otp"));
    if (phone.empty() || code.empty()) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    struct Result {
        bool failed = false;
        store::OtpCheck check = store::OtpCheck::Expired;
        int64_t accountId = 0;
        std::string newName;
    };
    // Check and lookup share one job, and the number is looked up only after the code was
    // accepted. A store failure sets `failed`, which the handler tests before `check`, so the
    // default Expired is not shown for it.
    auto job = [phone, code, policy = PolicyOf(settings_), now = clock_()](store::Store& s) {
        Result r;
        auto check = s.CheckOtp("phone:" + phone, code, policy, now);
        if (!check) {
            r.failed = true;
            return r;
        }
        r.check = *check;
        if (r.check != store::OtpCheck::Accepted) {
            return r;
        }
        auto account = s.FindAccountByPhone(phone);
        if (!account) {
            r.failed = true;
        } else if (account->has_value()) {
            r.accountId = (*account)->id;
        } else {
            // The name is free at this moment but not reserved; it is taken only when SignUp
            // creates the account.
            r.newName = NewUsername(s);
            r.failed = r.newName.empty();
        }
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (result.check != store::OtpCheck::Accepted) {
        co_return Refuse(*user, cmd, CheckText(result.check));
    }
    // Zero stands for no account: the job sets the id only when the lookup found one.
    if (result.accountId != 0) {
        gs::Params extra;
        extra.SetBool("newUser", false);
        co_await CompleteSignIn(user, cmd, result.accountId, Text(params, "di"), Text(params, "d"),
                                Text(params, "ftkn"), std::move(extra));
        co_return;
    }
    // A new number: the account is made by the sign-up form that follows, in this same session.
    if (!user->IsOnline()) {
        co_return;
    }
    // SignUp takes the phone from this entry and not from the form, so the account gets the number
    // that was verified. A second verification in the session replaces the entry. Verified at 1000
    // with a window of 600 seconds, the form is accepted up to and including 1600.
    visitors_[user->Id()].pending = PendingSignUp{phone,
                                                  result.newName,
                                                  clock_() + settings_.signUpWindowSeconds,
                                                  Text(params, "di"),
                                                  Text(params, "d"),
                                                  Text(params, "ftkn")};
    gs::Params answer;
    answer.SetBool("s", true)
        .SetUtfString("d", NewUserDetailJson(result.newName, phone, RecordStyle::Of(settings_)))
        .SetBool("newUser", true);
    Answer(*user, cmd, answer);
}

// Third step for a new number. It depends on the pending entry from VerifyPhoneOtp in the same
// session, and the form must carry the user name given out there.
asio::awaitable<void> LudoZone::SignUp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "su";
    auto visitor = visitors_.find(user->Id());
    const int64_t now = clock_();
    if (visitor == visitors_.end() || !visitor->second.pending || visitor->second.pending->until < now ||
        visitor->second.pending->username != Text(params, "username")) {
        co_return Refuse(*user, cmd, text::kVerifyAgain);
    }
    // Copied, because other handlers may change `visitors_` while this one waits for the store,
    // and the iterator may not be valid afterwards.
    const PendingSignUp pending = *visitor->second.pending;
    std::string refusal;
    // The result is tested further down: a name of blanks alone first gets its own message, and
    // only then is the reason in `refusal` used.
    const std::optional<std::string> nickname = CleanNickname(Text(params, "nickname"), reservedNicknames_, &refusal);
    // Stored in lower case; the e-mail commands lower their input as well, so capitals make no
    // difference to the lookup.
    const std::string email = Lower(WithoutBlanks(Text(params, "email")));
    const std::string state = Trim(Text(params, "state"));
    if (Trim(Text(params, "nickname")).empty()) {
        co_return Refuse(*user, cmd, text::kNameNeeded);
    }
    if (!nickname) {
        co_return Refuse(*user, cmd, refusal);
    }
    if (!ValidEmail(email)) {
        co_return Refuse(*user, cmd, text::kBadEmail);
    }
    // "Select State" is treated like an empty field: no state was chosen.
    if (state.empty() || state == "Select State") {
        co_return Refuse(*user, cmd, text::kStateNeeded);
    }
    store::NewAccount account;
    account.username = pending.username;
    account.phone = pending.phone;
    account.email = email;
    account.nickname = *nickname;
    account.state = state;
    account.signUpType = "phone";
    account.referredByCode = Trim(Text(params, "referral"));
    // Without a configured test number no account is marked as a test one; the emptiness check
    // comes first for that reason.
    account.isTest = !settings_.testPhone.empty() && Lower(pending.phone) == Lower(settings_.testPhone);
    // Play money gives every new player a starting purse; with real money a balance comes from deposits only.
    account.startingPaise = settings_.realMoney ? 0 : settings_.startingBalancePaise;
    // The bonus comes after the account, since it needs the new id, and only when a code remains
    // after normalizing. Its result is dropped on purpose: a failed bonus does not undo the
    // sign-up or change the answer.
    auto job = [account, now, payment = ReferralPaymentOf(settings_)](store::Store& s) {
        auto created = s.CreateAccount(account, now);
        if (created && !store::NormalizeReferralCode(account.referredByCode).empty()) {
            (void)store::PayReferralBonus(s, created->id, payment, now);
        }
        return created;
    };
    auto created = co_await store_.Run(std::move(job));
    if (!created) {
        const store::CreateError error = created.Error();
        // Errors other than these three get the same text as a missing pending entry, which sends
        // the player back to verifying the phone.
        co_return Refuse(*user, cmd,
                         error == store::CreateError::EmailTaken        ? text::kEmailTaken
                         : error == store::CreateError::ReferralUnknown ? text::kReferralUnknown
                         : error == store::CreateError::Database        ? text::kTryAgain
                                                                        : text::kVerifyAgain);
    }
    net::LogInfo("new account " + created->username);
    // Looked up again, since the entry may have gone during the wait. It is cleared only after
    // success: a player refused for a taken e-mail can correct the form and send it again within
    // the window, while a finished sign-up cannot be repeated.
    if (auto again = visitors_.find(user->Id()); again != visitors_.end()) {
        again->second.pending.reset();
    }
    // The device details are those sent with the phone verification, kept in the pending entry
    // until now.
    co_await CompleteSignIn(user, cmd, created->id, pending.deviceId, pending.deviceType, pending.pushToken, {});
}

// Signs in a returning player by user name ("u") and session token ("p"), without a code. The
// store job settles the account's state, the token and an optional referral code; CompleteSignIn
// then issues a new token.
asio::awaitable<void> LudoZone::Login(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "l";
    if (!MarkerOk(params)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (!VersionAccepted(params)) {
        co_return RefuseOldVersion(*user, cmd, true);
    }
    const std::string name = Text(params, "u");
    const std::string token = Text(params, "p");
    enum class Outcome { Ok, Unknown, BadToken, Blocked, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        int64_t accountId = 0;
    };
    // The days are widened to 64 bits before the multiplication, so a long window cannot overflow
    // an int; 7 days give 604800 seconds.
    auto job = [name, token, referral = store::NormalizeReferralCode(Text(params, "ref")), now = clock_(),
                payment = ReferralPaymentOf(settings_),
                window = int64_t{settings_.referralWindowDays} * 24 * 3600](store::Store& s) {
        auto account = s.FindAccountByName(name);
        if (!account) {
            // A default Result has the outcome Failed, so store errors end in the request to try
            // again and are not taken for an unknown user or a bad token.
            return Result{};
        }
        if (!account->has_value()) {
            return Result{Outcome::Unknown, 0};
        }
        const store::Account& a = **account;
        // Tested before the token, so a blocked player is told about the block even when the token
        // has run out too.
        if (!a.active) {
            return Result{Outcome::Blocked, a.id};
        }
        auto valid = s.CheckToken(a.id, token, now);
        if (!valid) {
            return Result{};
        }
        if (!*valid) {
            return Result{Outcome::BadToken, a.id};
        }
        // Reached only with a valid token, so nobody can attach a referrer to an account by
        // knowing its name.
        if (!referral.empty()) {
            // A code that is not taken is explained in a notice: the sign-in itself goes on.
            auto outcome = s.SetReferrer(a.id, referral, now, window);
            // Three ways on: a recorded code pays the bonus, an account that already has a
            // referrer hears nothing, so a code sent again leaves no pile of notices, and any
            // other refusal leaves one notice. A store error here is passed over, and the sign-in
            // still succeeds.
            if (outcome && *outcome == store::ReferralOutcome::Recorded) {
                (void)store::PayReferralBonus(s, a.id, payment, now);
            } else if (outcome && *outcome != store::ReferralOutcome::AlreadyReferred) {
                (void)store::AddNotice(s.Db(), a.id, ReferralRefusedText(*outcome), now);
            }
        }
        return Result{Outcome::Ok, a.id};
    };
    Result result = co_await store_.Run(std::move(job));
    switch (result.outcome) {
        case Outcome::Unknown:
            co_return Refuse(*user, cmd, text::kUnknownUser);
        case Outcome::BadToken:
            co_return Refuse(*user, cmd, text::kSessionExpired);
        case Outcome::Blocked:
            co_return Refuse(*user, cmd, text::kBlocked);
        case Outcome::Failed:
            co_return Refuse(*user, cmd, text::kTryAgain);
        case Outcome::Ok:
            break;
    }
    co_await CompleteSignIn(user, cmd, result.accountId, Text(params, "di"), Text(params, "d"), Text(params, "ftkn"),
                            {});
}

// Builds its refusals itself instead of using Refuse, because each answer also returns the address
// in "e". "s" starts as false and turns true only at the end.
asio::awaitable<void> LudoZone::SendEmailOtp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "sotp";
    const std::string email = Lower(Trim(Text(params, "e")));
    gs::Params answer;
    answer.SetBool("s", false);
    if (!VersionAccepted(params)) {
        answer.SetUtfString("m", text::kUpdateNeeded).SetUtfString("e", email);
        co_return Answer(*user, cmd, answer);
    }
    if (!ValidEmail(email)) {
        answer.SetUtfString("m", text::kBadEmail).SetUtfString("e", email);
        co_return Answer(*user, cmd, answer);
    }
    auto job = [email, policy = PolicyOf(settings_), now = clock_(), &sender = otp_](store::Store& s) {
        auto account = s.FindAccountByEmail(email);
        if (!account) {
            return Sent::Failed;
        }
        // Returns before IssueAndSend, so no code is issued for an address without an account.
        if (!account->has_value()) {
            return Sent::NoAccount;
        }
        return IssueAndSend(s, sender, "email:" + email, email, policy, now);
    };
    Sent sent = co_await store_.Run(std::move(job));
    // An address without an account gets the same answer as one with, so that the answer does not tell
    // which addresses have accounts; no code is sent to it.
    if (sent == Sent::NoAccount) {
        net::LogInfo("e-mail OTP asked for an address without an account; none sent");
    }
    if (sent == Sent::Yes || sent == Sent::NoAccount) {
        answer.SetBool("s", true).SetUtfString("e", email);
    } else {
        answer.SetUtfString("m", SentText(sent)).SetUtfString("e", email);
    }
    Answer(*user, cmd, answer);
}

// Completes the e-mail sign-in. The address is trimmed and lowered just as in SendEmailOtp, which
// keeps the "email:" key the same in both.
asio::awaitable<void> LudoZone::VerifyEmailOtp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "votp";
    const std::string email = Lower(Trim(Text(params, "u")));
    const std::string code = Trim(Text(params, "otp"));
    if (email.empty() || code.empty()) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    struct Result {
        bool failed = false;
        store::OtpCheck check = store::OtpCheck::Expired;
        int64_t accountId = 0;
    };
    auto job = [email, code, policy = PolicyOf(settings_), now = clock_()](store::Store& s) {
        Result r;
        auto check = s.CheckOtp("email:" + email, code, policy, now);
        if (!check) {
            r.failed = true;
            return r;
        }
        r.check = *check;
        if (r.check == store::OtpCheck::Accepted) {
            auto account = s.FindAccountByEmail(email);
            if (account && account->has_value()) {
                r.accountId = (*account)->id;
            } else {
                // An accepted code without an account is a failure here: unlike the phone path,
                // this one does not lead to a sign-up.
                r.failed = true;
            }
        }
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (result.check != store::OtpCheck::Accepted) {
        co_return Refuse(*user, cmd, CheckText(result.check));
    }
    // This command passes on no device details, so the sign-in is recorded and the token issued
    // with empty ones.
    co_await CompleteSignIn(user, cmd, result.accountId, "", "", "", {});
}

// Revokes the one token the client names; the account comes from the session and not from the
// request.
asio::awaitable<void> LudoZone::SignOut(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "lo";
    const std::string token = Text(params, "tk");
    if (token.empty()) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    auto job = [id = user->AccountId(), token](store::Store& s) { return s.RevokeToken(id, token); };
    auto revoked = co_await store_.Run(std::move(job));
    if (!revoked) {
        net::LogError("revoking a session token failed: " + revoked.Error().message);
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    // A token that was no longer live still gets a success, so signing out twice does no harm;
    // only the log tells the two apart.
    net::LogInfo(user->Name() + (*revoked ? " signed out" : " signed out with a token that was not live"));
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
}

// The common end of the sign-in paths; callers must have proved the player's identity, as nothing
// here checks it again. It settles open deposits, then records the sign-in, issues a token and
// reads the user record in one job. `extra` holds fields that one command adds to the answer, such
// as "newUser".
asio::awaitable<void> LudoZone::CompleteSignIn(std::shared_ptr<net::User> user, std::string cmd, int64_t accountId,
                                               std::string deviceId, std::string deviceType, std::string pushToken,
                                               gs::Params extra) {
    struct Result {
        // Starts as true, so each early return from the job reports a failure.
        bool failed = true;
        std::string token;
        std::string record;
    };
    const store::TokenPolicy policy{int64_t{settings_.tokenDays} * 24 * 3600, settings_.maxTokensPerAccount};
    // Without a settlement object this step is skipped. The returned count is ignored, and a store
    // failure inside Reconcile does not stop the sign-in.
    if (settlement_ != nullptr) {
        // Orders paid while the player was away are credited before the user record is read.
        co_await settlement_->Reconcile(accountId);
    }
    // The time is read after the reconciliation, which may have waited on the store, and one value
    // serves the sign-in, the token and the record.
    auto job = [accountId, deviceId, deviceType, pushToken, policy, style = RecordStyle::Of(settings_),
                now = clock_()](store::Store& s) {
        Result r;
        if (!s.RecordSignIn(accountId, deviceId, deviceType, pushToken, now)) {
            return r;
        }
        auto token = s.IssueToken(accountId, deviceId, policy, now);
        auto snapshot = LoadSnapshot(s, accountId);
        // The snapshot needs two tests, one for a store error and one for an account that was not
        // found; reading it without either would be undefined.
        if (!token || !snapshot || !snapshot->has_value()) {
            return r;
        }
        r.failed = false;
        r.token = std::move(*token);
        r.record = UserDetailJson(**snapshot, style, now);
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("d", result.record);
    for (const gs::Entry& e : extra) {
        answer.Set(e.key, e.value);
    }
    // The client needs this token for its next "l" and for "lo".
    answer.SetUtfString("tk", result.token);
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
