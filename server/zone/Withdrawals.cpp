// The identity-verification and withdrawal commands of the Ludo zone: "verifyAdh", "verifyAdhOtp",
// "verifyPan", "aUpi", "aBank", "wa", "tdsInfo". The verifier is a sandbox: it checks the numbers' own
// structure (the Aadhaar check digit, the PAN's pattern and surname initial) and, for Aadhaar, sends a
// one-time password through the zone's OTP sender to the account's own mobile number. Identity numbers
// never reach the log; only the last four Aadhaar digits are kept.

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "server/net/Log.h"
#include "server/net/Zone.h"
#include "server/store/Crypto.h"
#include "server/store/Payouts.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Texts.h"
#include "server/zone/UserRecord.h"
#include "server/zone/WalletRules.h"
#include "server/zone/WalletTexts.h"

namespace server::zone {

namespace {

using Json = nlohmann::ordered_json;

// A missing parameter reads as an empty string, which the commands' own checks then refuse.
std::string Text(const gs::Params& params, std::string_view key) { return params.GetUtfString(key).ValueOr(""); }

// "₹1234.50".
std::string RupeeText(int64_t paise) {
    // The remainder loses its leading zero as a number, so one digit is padded: 123405 paise gives
    // "5", then "05", and the text ends in 1234.05.
    std::string cents = std::to_string(paise % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    return "\u20B9" + std::to_string(paise / 100) + "." + cents;
}

// A client's request id: 1 to 64 letters, digits or '-'.
bool ValidRequestId(const std::string& id) {
    // The unsigned char parameter matters: std::isalnum is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    return !id.empty() && id.size() <= 64 &&
           std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// The values are positional, so their order must match the fields of store::OtpPolicy. Issuing and
// checking a code both take their policy from here and so work under the same settings.
store::OtpPolicy OtpPolicyOf(const Settings& s) {
    return store::OtpPolicy{s.otpExpirySeconds, s.otpMaxTries, s.otpResendSeconds, s.otpMaxPerHour, s.otpLength};
}

// The key under which a code is issued and later checked, for account 42 "aadhaar:42". Both steps
// must build it here, or a correct code would not be found. It depends on the account, not on the
// Aadhaar number.
std::string AadhaarTarget(int64_t account) { return "aadhaar:" + std::to_string(account); }

// Accepted has no text of its own and falls through to the general one; the caller handles that
// result before asking for a text.
const char* OtpCheckText(store::OtpCheck check) {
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
    return text::kTryAgain;
}

}  // namespace

// First step of the Aadhaar check: validates the number, has a store job issue and send a code,
// and remembers the last four digits for VerifyAadhaarOtp. The account is not marked as verified
// here.
asio::awaitable<void> LudoZone::VerifyAadhaar(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "verifyAdh";
    std::string number = Text(params, "num");
    // Numbers are often typed in groups of four, so inner spaces go before the check, which
    // accepts digits only.
    std::erase(number, ' ');
    if (!ValidAadhaar(number)) {
        co_return Refuse(*user, cmd, wtext::kBadAadhaar);
    }
    enum class Sent { Yes, NoMobile, TooSoon, TooMany, NotSent, Failed };
    // The job takes the account id, policy and time by value, and only the OTP sender by
    // reference. It returns one status for each outcome, and the texts are chosen after the await.
    auto job = [id = user->AccountId(), policy = OtpPolicyOf(settings_), now = clock_(), &otp = otp_](store::Store& s) {
        auto account = s.FindAccountById(id);
        // Two levels are tested: the look-up itself may fail, or it may succeed and find no
        // account. Both end as Failed.
        if (!account || !account->has_value()) return Sent::Failed;
        const std::string phone = (*account)->phone;
        // Tested before IssueOtp, so an account without a mobile number does not have a code
        // issued that could not be delivered.
        if (phone.empty()) return Sent::NoMobile;
        auto issued = s.IssueOtp(AadhaarTarget(id), policy, now);
        if (!issued) return Sent::Failed;
        if (issued->status == store::OtpIssueStatus::TooSoon) return Sent::TooSoon;
        if (issued->status == store::OtpIssueStatus::TooMany) return Sent::TooMany;
        return otp.Send(phone, issued->code) ? Sent::Yes : Sent::NotSent;
    };
    const Sent sent = co_await store_.Run(std::move(job));
    if (sent != Sent::Yes) {
        const char* why = sent == Sent::NoMobile  ? wtext::kNoMobile
                          : sent == Sent::TooSoon ? text::kOtpWait
                          : sent == Sent::TooMany ? text::kOtpTooMany
                          : sent == Sent::NotSent ? text::kOtpNotSent
                                                  : text::kTryAgain;
        co_return Refuse(*user, cmd, why);
    }
    // Written only once the code has been sent, so a refused request leaves the digits of an
    // earlier one in place. ValidAadhaar has ensured twelve digits, so the subtraction cannot go
    // below zero.
    visitors_[user->Id()].aadhaarLast4 = number.substr(number.size() - 4);
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
}

// Second step: checks the code and, in the same store job, marks the account as verified with the
// digits kept by VerifyAadhaar. Without those digits it refuses before touching the store.
asio::awaitable<void> LudoZone::VerifyAadhaarOtp(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "verifyAdhOtp";
    const std::string code = Trimmed(Text(params, "num"));
    // Copied before the await, so the job stores the digits as they stood when this command
    // arrived, whatever happens to the visitor entry meanwhile.
    const std::string last4 = visitors_[user->Id()].aadhaarLast4;
    if (last4.empty()) {
        co_return Refuse(*user, cmd, wtext::kAadhaarFirst);
    }
    if (code.empty()) {
        co_return Refuse(*user, cmd, text::kWrongOtp);
    }
    struct Checked {
        // Starts as failed, so each early return from the job reports a store failure; only a run
        // that reaches the end clears it. A wrong or expired code is not a failure in this sense:
        // it clears the flag and is told by check.
        bool failed = true;
        store::OtpCheck check = store::OtpCheck::Expired;
    };
    auto job = [id = user->AccountId(), code, last4, policy = OtpPolicyOf(settings_), now = clock_()](store::Store& s) {
        Checked c;
        auto check = s.CheckOtp(AadhaarTarget(id), code, policy, now);
        if (!check) return c;
        c.check = *check;
        // An accepted code counts only if the verification is also recorded. If recording fails,
        // the flag stays set and the user is told to try again instead of being shown a success.
        if (*check == store::OtpCheck::Accepted && !store::MarkAadhaarVerified(s, id, last4, now)) return c;
        c.failed = false;
        return c;
    };
    const Checked checked = co_await store_.Run(std::move(job));
    if (checked.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    if (checked.check != store::OtpCheck::Accepted) {
        co_return Refuse(*user, cmd, OtpCheckText(checked.check));
    }
    // Cleared only on success: after a wrong code the digits remain and the user can enter
    // another, while a further "verifyAdhOtp" after success needs a new "verifyAdh" first.
    visitors_[user->Id()].aadhaarLast4.clear();
    net::LogInfo("user " + user->Name() + " verified by Aadhaar");
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
    co_await UserDetails(user);
}

// Verifies the PAN without a code: pattern, holder's name, then the two against each other. Each
// check has its own text, so the order decides which problem the user hears of first.
asio::awaitable<void> LudoZone::VerifyPan(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "verifyPan";
    // Upper case comes first because ValidPan accepts no small letters. The name is raised as
    // well, so that its surname initial has the same case as the PAN's fifth letter.
    const std::string pan = UpperAscii(Trimmed(Text(params, "num")));
    const std::string name = UpperAscii(Trimmed(Text(params, "name")));
    if (!ValidPan(pan)) {
        co_return Refuse(*user, cmd, wtext::kBadPan);
    }
    if (!ValidHolderName(name)) {
        co_return Refuse(*user, cmd, wtext::kBadName);
    }
    // The pattern is checked before this, so the fifth letter exists. With "ABCPR1234D" the last
    // word of the name must begin with R; a name ending in a word with K is refused.
    if (!PanMatchesName(pan, name)) {
        co_return Refuse(*user, cmd, wtext::kPanName);
    }
    auto job = [id = user->AccountId(), pan, name, now = clock_()](store::Store& s) {
        return store::MarkPanVerified(s, id, pan, name, now).HasValue();
    };
    const bool stored = co_await store_.Run(std::move(job));
    if (!stored) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    net::LogInfo("user " + user->Name() + " verified by PAN");
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
    co_await UserDetails(user);
}

// Saves the UPI id that a later "wa" with isUpi set pays to. The id and the holder's name are
// stored in the case they were typed, only trimmed.
asio::awaitable<void> LudoZone::AddUpi(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "aUpi";
    const std::string vpa = Trimmed(Text(params, "uId"));
    const std::string holder = Trimmed(Text(params, "uN"));
    if (!ValidUpiId(vpa)) {
        co_return Refuse(*user, cmd, wtext::kBadUpi);
    }
    if (!ValidHolderName(holder)) {
        co_return Refuse(*user, cmd, wtext::kBadHolder);
    }
    auto job = [id = user->AccountId(), vpa, holder, now = clock_()](store::Store& s) {
        return store::SaveUpi(s, id, vpa, holder, now).HasValue();
    };
    const bool stored = co_await store_.Run(std::move(job));
    if (!stored) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
    co_await UserDetails(user);
}

asio::awaitable<void> LudoZone::AddBank(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "aBank";
    std::string number = Text(params, "bac");
    // Spaces inside the number are dropped too, not just those at the ends: "1234 5678 9012"
    // becomes twelve digits, within the accepted 9 to 18.
    std::erase(number, ' ');
    // ValidIfsc wants upper case, so "sbin0001234" is accepted as "SBIN0001234" and stored in that
    // form.
    const std::string ifsc = UpperAscii(Trimmed(Text(params, "ifsc")));
    const std::string holder = Trimmed(Text(params, "uN"));
    if (!ValidAccountNumber(number)) {
        co_return Refuse(*user, cmd, wtext::kBadAccount);
    }
    if (!ValidIfsc(ifsc)) {
        co_return Refuse(*user, cmd, wtext::kBadIfsc);
    }
    if (!ValidHolderName(holder)) {
        co_return Refuse(*user, cmd, wtext::kBadHolder);
    }
    auto job = [id = user->AccountId(), number, ifsc, holder, now = clock_()](store::Store& s) {
        return store::SaveBank(s, id, number, ifsc, holder, now).HasValue();
    };
    const bool stored = co_await store_.Run(std::move(job));
    if (!stored) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    gs::Params answer;
    answer.SetBool("s", true);
    Answer(*user, cmd, answer);
    co_await UserDetails(user);
}

// Pays out winnings: checks the request, lets one withdrawal per visitor run at a time, and has
// the store job apply it. The store's status decides between a refusal and the receipt.
asio::awaitable<void> LudoZone::WithdrawAmount(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "wa";
    auto isUpi = params.GetBool("isUpi");
    auto amount = params.GetDouble("amount");
    if (!isUpi || !amount) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (!settings_.realMoney) {
        co_return Refuse(*user, cmd, wtext::kPlayMoney);
    }
    std::optional<int64_t> paise = PaiseOf(*amount);
    if (!paise) {
        co_return Refuse(*user, cmd, wtext::kBadAmount);
    }
    // The settings are in rupees and the amount in paise, hence the factor 100, multiplied in 64
    // bits. Both limits are inclusive: with a minimum of 100 rupees, 10000 paise passes and 9999
    // is refused.
    if (*paise < int64_t{settings_.minWithdraw} * 100 || *paise > int64_t{settings_.maxWithdraw} * 100) {
        co_return Refuse(*user, cmd, wtext::kLimits);
    }
    // Without an id of its own, every request is a new one.
    std::string requestId = Text(params, "rid");
    // Contains tells an absent id from an empty one: an empty "rid" is refused here, so the empty
    // string below can only mean that none was sent.
    if (params.Contains("rid") && !ValidRequestId(requestId)) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (requestId.empty()) {
        requestId = "srv-" + store::RandomToken(12);
    }
    Visitor& visitor = visitors_[user->Id()];
    // The flag is tested and set with no await between, and the refusals above return before it is
    // set. A second "wa" arriving while the store works is told that one is running.
    if (visitor.withdrawing) {
        co_return Refuse(*user, cmd, wtext::kBusy);
    }
    visitor.withdrawing = true;
    store::WithdrawalOrder order;
    order.account = user->AccountId();
    order.requestId = requestId;
    order.method = *isUpi ? store::WithdrawalMethod::Upi : store::WithdrawalMethod::Bank;
    order.amount = *paise;
    auto job = [order, rates = RatesOf(settings_), now = clock_()](store::Store& s) {
        // The store calls this with the account's totals, so fee and tax follow from the history
        // it supplies, not from figures read earlier. The reference to rates is valid because the
        // job owns them and is still running during the call.
        auto figures = [&rates](const store::WithdrawalTotals& totals, store::WithdrawalOrder& o) {
            const WithdrawalFigures f = FiguresOf(o.amount, TaxHistory{totals.deposited, totals.withdrawn}, rates);
            o.fee = f.fee;
            o.tds = f.tds;
        };
        return store::Withdraw(s, order, figures, now);
    };
    const store::WithdrawalResult result = co_await store_.Run(std::move(job));
    // The visitor may be gone (the user left meanwhile); look it up again.
    if (auto found = visitors_.find(user->Id()); found != visitors_.end()) {
        found->second.withdrawing = false;
    }
    using store::WithdrawalStatus;
    switch (result.status) {
        case WithdrawalStatus::NotVerified:
            co_return Refuse(*user, cmd, wtext::kNotVerified);
        case WithdrawalStatus::NoMethod:
            co_return Refuse(*user, cmd, *isUpi ? wtext::kNoUpi : wtext::kNoBank);
        case WithdrawalStatus::Insufficient:
            co_return Refuse(*user, cmd, wtext::kShort);
        case WithdrawalStatus::TooSmall:
            co_return Refuse(*user, cmd, wtext::kTooSmall);
        case WithdrawalStatus::Failed:
            co_return Refuse(*user, cmd, text::kTryAgain);
        case WithdrawalStatus::Paid:
        // A repeated request id gets the same receipt as a payment, built from the figures in the
        // result; only a new payment is logged.
        case WithdrawalStatus::Repeated:
            break;
    }
    if (result.status == WithdrawalStatus::Paid) {
        net::LogInfo("withdrawal " + std::to_string(result.withdrawalId) + " of user " + user->Name() + ": " +
                     std::to_string(result.amount) + " paise");
    }
    gs::Params answer;
    answer.SetBool("s", true).SetUtfString("m", "Withdrawal of " + RupeeText(result.amount) + " successful. Fee " +
                                                    RupeeText(result.fee) + ", TDS " + RupeeText(result.tds) + "; " +
                                                    RupeeText(result.payout) + " sent to " +
                                                    MaskPayoutDestination(result.destination) + ".");
    Answer(*user, cmd, answer);
    co_await UserDetails(user);
}

// Reports the tax paid so far and what would be due if all present winnings were withdrawn now. It
// reads only and changes nothing.
asio::awaitable<void> LudoZone::TdsInfo(std::shared_ptr<net::User> user) {
    const std::string cmd = "tdsInfo";
    struct Summary {
        bool failed = true;
        store::WithdrawalTotals totals;
        int64_t winnings = 0;
    };
    auto job = [id = user->AccountId()](store::Store& s) {
        Summary summary;
        auto totals = store::WithdrawalTotalsOf(s, id);
        auto winnings = s.Money().BalanceOf(id, store::Purse::Winnings);
        // Both readings are needed; with either missing, the summary stays failed and no partial
        // figures are sent.
        if (!totals || !winnings) return summary;
        summary.failed = false;
        summary.totals = *totals;
        summary.winnings = *winnings;
        return summary;
    };
    const Summary summary = co_await store_.Run(std::move(job));
    if (summary.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    const TaxHistory history{summary.totals.deposited, summary.totals.withdrawn};
    Json d;
    d["tdsPaid"] = Rupees(summary.totals.tdsPaid);
    d["tdsLiability"] = Rupees(TdsOf(summary.winnings, history, RatesOf(settings_)));
    d["totalDeposit"] = Rupees(summary.totals.deposited);
    d["totalWithdraw"] = Rupees(summary.totals.withdrawn);
    // The part of the winnings that can go out untaxed. With 50000 paise deposited, 20000
    // withdrawn and winnings of 45000, 30000 are free of tax and shown here, and the liability
    // above is worked out on the other 15000. With winnings of 25000, all of it is shown and the
    // liability is 0.
    d["withdrawableAmount"] = Rupees(std::min(summary.winnings, TaxFreePaise(history)));
    gs::Params answer;
    answer.SetUtfString("d", d.dump());
    Answer(*user, cmd, answer);
}

}  // namespace server::zone
