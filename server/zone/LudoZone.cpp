/*
 * Admits logins to the zone, routes client requests to their handlers and keeps clients' table
 * lists current. OnLogin has the store's worker look up the account, then turns the outcome into a
 * decision. OnRequest compares the command text down one chain, with the sign-in commands above
 * the guest check and the account commands below it. SendTables marks a user in visitors_ as
 * having received the tables, Publish pushes changed tables to the marked users, and OnUserGone
 * drops the mark with the rest of the user's entry.
 */
#include "server/zone/LudoZone.h"

#include <chrono>

#include "server/net/Log.h"
#include "server/net/Zone.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

// Guest means that no account has the name. Failed covers both store calls going wrong, so a store
// error is never mistaken for an unknown name or a bad token.
enum class LoginOutcome { Guest, Account, BadToken, Blocked, Failed };

}  // namespace

int64_t SystemUnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Parts are compared as numbers, so "1.2.10" passes a minimum of "1.2.9" (10 > 9), which a text
// comparison would get wrong. The version is parsed first: a malformed one is refused even when
// the minimum is unusable.
bool VersionAtLeast(const std::string& version, const std::string& minimum) {
    // Returns false for empty text, for an empty part as in "1..2" or "1.", and for anything but
    // digits and dots.
    auto parts = [](const std::string& text, std::vector<long>& out) {
        out.clear();
        long value = 0;
        bool digit = false;
        for (char c : text) {
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digit = true;
                // Checked after each digit, so the value is at most 1000000 before the next
                // multiplication and cannot overflow a long, even a 32-bit one.
                if (value > 1000000) {
                    return false;
                }
            } else if (c == '.' && digit) {
                out.push_back(value);
                value = 0;
                digit = false;
            } else {
                return false;
            }
        }
        if (!digit) {
            return false;
        }
        out.push_back(value);
        return true;
    };
    std::vector<long> have, need;
    if (!parts(version, have)) {
        return false;
    }
    if (!parts(minimum, need)) {
        return true;  // no usable minimum: every version is accepted
    }
    for (size_t i = 0; i < std::max(have.size(), need.size()); ++i) {
        // The shorter number is padded with zeros: "1.2" equals "1.2.0" and is accepted, but is
        // below "1.2.1".
        long a = i < have.size() ? have[i] : 0;
        long b = i < need.size() ? need[i] : 0;
        if (a != b) {
            return a > b;
        }
    }
    return true;
}

// The zone, store and OTP sender are kept by reference and must outlive this object; the settings
// are copied.
LudoZone::LudoZone(net::Zone& zone, const Settings& settings, store::StoreWorker& store, OtpSender& otp,
                   UnixClock clock, Commands commands)
    : zone_(zone),
      settings_(settings),
      store_(store),
      otp_(otp),
      clock_(std::move(clock)),
      commands_(commands),
      catalog_(std::make_unique<TableCatalog>(settings)),
      quickTables_(zone, std::chrono::seconds(settings.seatHoldSeconds)) {}

// Suspends while the worker runs the job. The clock is read before that, so the token is checked
// against the time the login arrived, not the time the job got its turn.
asio::awaitable<net::LoginDecision> LudoZone::OnLogin(net::LoginRequest request) {
    const int64_t now = clock_();
    // Default-constructed it reads Failed, which is what the job returns as Found{} when a store
    // call fails.
    struct Found {
        LoginOutcome outcome = LoginOutcome::Failed;
        int64_t accountId = 0;
    };
    // The job owns copies of the name, token and time, and touches no member of the zone, because
    // it runs on the worker's thread.
    auto job = [name = request.userName, token = request.password, now](store::Store& s) {
        auto account = s.FindAccountByName(name);
        // Two levels: an empty outer result is a failed lookup, an empty inner one is a lookup
        // that found no account.
        if (!account) {
            return Found{};
        }
        if (!account->has_value()) {
            return Found{LoginOutcome::Guest, 0};
        }
        const int64_t id = (*account)->id;
        // Tested before the token, so a blocked account gets the blocked text whatever token it
        // sends.
        if (!(*account)->active) {
            return Found{LoginOutcome::Blocked, id};
        }
        auto valid = s.CheckToken(id, token, now);
        if (!valid) {
            return Found{};
        }
        return Found{*valid ? LoginOutcome::Account : LoginOutcome::BadToken, id};
    };
    Found found = co_await store_.Run(std::move(job));
    net::LoginDecision decision;
    decision.userName = request.userName;
    switch (found.outcome) {
        case LoginOutcome::Guest:
            decision.accepted = true;
            decision.guest = true;
            break;
        case LoginOutcome::Account:
            decision.accepted = true;
            decision.guest = false;
            decision.accountId = found.accountId;
            break;
        case LoginOutcome::BadToken:
            net::LogInfo("login of " + request.userName + " refused: no valid session token");
            decision.error = "Invalid session token";
            decision.errorCode = gs::login_error::kTokenRefused;
            break;
        case LoginOutcome::Blocked:
            decision.error = text::kBlocked;
            decision.errorCode = gs::login_error::kRefused;
            break;
        case LoginOutcome::Failed:
            decision.error = "Server error";
            decision.errorCode = gs::login_error::kServerError;
            break;
    }
    co_return decision;
}

// The first matching branch wins, so a command's place decides who may use it: one added below the
// guest check needs an account session. The handlers share ownership of the user, which keeps the
// object alive while they wait.
asio::awaitable<void> LudoZone::OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) {
    constexpr uint32_t kExtensionOp = gs::ToWire(gs::ClientOp::Extension);
    // Null when the user has no session. The pointer is used only in branches that do not suspend,
    // so it cannot go stale across a co_await.
    net::Session* session = zone_.SessionOf(*user);
    if (commands_ == Commands::None) {
        if (session != nullptr) {
            session->SendError(kExtensionOp, "Zone " + zone_.Name() + " has no commands");
        }
        co_return;
    }
    if (cmd == "otp") {
        co_await SendPhoneOtp(user, std::move(params));
    } else if (cmd == "phoneVerification") {
        co_await VerifyPhoneOtp(user, std::move(params));
    } else if (cmd == "su") {
        co_await SignUp(user, std::move(params));
    } else if (cmd == "l") {
        co_await Login(user, std::move(params));
    } else if (cmd == "sotp") {
        co_await SendEmailOtp(user, std::move(params));
    } else if (cmd == "votp") {
        // A guest gets this refusal for every command not matched above, including the keep-alive
        // and unknown ones.
        co_await VerifyEmailOtp(user, std::move(params));
    } else if (user->IsGuest()) {
        Refuse(*user, cmd, text::kSignInFirst);
    } else if (cmd == "lo") {
        co_await SignOut(user, std::move(params));
    } else if (cmd == "ud") {
        co_await UserDetails(user);
    } else if (cmd == "p" || cmd == "ping") {
        // The lobby's keep-alive, and the game scene's, which a scene sends to the zone until it has
        // joined its room: receiving it is all it is for (it resets the idle time); no answer.
    } else if (cmd == "getUserTransaction") {
        co_await Transactions(user);
    } else if (cmd == "ltc") {
        co_await JoinQuickTable(user, std::move(params));
    } else if (cmd == "pgr") {
        co_await CreateDepositOrder(user, std::move(params));
    } else if (cmd == "Deposit") {
        co_await SettleDeposit(user, std::move(params));
    } else if (cmd == "verifyAdh") {
        co_await VerifyAadhaar(user, std::move(params));
    } else if (cmd == "verifyAdhOtp") {
        co_await VerifyAadhaarOtp(user, std::move(params));
    } else if (cmd == "verifyPan") {
        co_await VerifyPan(user, std::move(params));
    } else if (cmd == "aUpi") {
        co_await AddUpi(user, std::move(params));
    } else if (cmd == "aBank") {
        co_await AddBank(user, std::move(params));
    } else if (cmd == "wa") {
        co_await WithdrawAmount(user, std::move(params));
    } else if (cmd == "tdsInfo") {
        co_await TdsInfo(user);
    } else if (cmd == "lb") {
        co_await Leaderboard(user);
    } else if (cmd == "cb") {
        co_await CollectBonus(user);
    } else if (cmd == "gam") {
        co_await Notices(user, std::move(params));
    } else if (cmd == "uud") {
        co_await UpdateUserDetails(user, std::move(params));
    } else if (cmd == "av") {
        co_await SetAvatar(user, std::move(params));
    } else if (cmd == "rgi" || cmd == "rgl" || cmd == "rgx" || cmd == "rgr" || cmd == "rga") {
        // One handler serves all five commands, so it is also given the command text.
        co_await ProtectionCommand(user, cmd, std::move(params));
    } else if (cmd == "tax") {
        co_await TaxStatement(user, std::move(params));
    } else if (cmd == "rpl") {
        co_await ListReplays(user);
    } else if (cmd == "rpg") {
        co_await SendReplay(user, std::move(params));
    } else if (cmd == "gp") {
        // Profile cards are answered by the game room of the table; outside a table there is no one to show.
        Refuse(*user, cmd, text::kNoSuchPlayer);
    } else if (session != nullptr) {
        session->SendError(kExtensionOp, "Unknown command " + cmd);
    }
}

// Also discards a pending sign-up and the other per-user flags.
void LudoZone::OnUserGone(net::User& user) { visitors_.erase(user.Id()); }

void LudoZone::Answer(const net::User& user, const std::string& cmd, const gs::Params& params) {
    // The user may have gone offline while a handler waited for the store; the answer is then
    // dropped silently.
    if (user.IsOnline()) {
        zone_.SendExtensionResponse(user, cmd, params);
    }
}

// The common shape of a refusal: "s" false and the text to show in "m".
void LudoZone::Refuse(const net::User& user, const std::string& cmd, const std::string& message) {
    gs::Params answer;
    answer.SetBool("s", false).SetUtfString("m", message);
    Answer(user, cmd, answer);
}

bool LudoZone::MarkerOk(const gs::Params& params) const {
    auto marker = params.GetUtfString(settings_.markerKey);
    // An empty configured value refuses every request, rather than matching a client that sends an
    // empty marker.
    return marker && !settings_.markerValue.empty() && *marker == settings_.markerValue;
}

// A request without "v" is refused even when no usable minimum is configured.
bool LudoZone::VersionAccepted(const gs::Params& params) const {
    auto version = params.GetUtfString("v");
    return version && VersionAtLeast(*version, settings_.minimumClientVersion);
}

// The "v" flag is added only for callers that ask for it, and "link" only when one is configured.
void LudoZone::RefuseOldVersion(const net::User& user, const std::string& cmd, bool withVersionFlag) {
    gs::Params answer;
    answer.SetBool("s", false);
    if (withVersionFlag) {
        answer.SetBool("v", true);
    }
    answer.SetUtfString("m", text::kUpdateNeeded);
    if (!settings_.updateLink.empty()) {
        answer.SetUtfString("link", settings_.updateLink);
    }
    Answer(user, cmd, answer);
}

void LudoZone::SendTables(const net::User& user) {
    Answer(user, "atd", catalog_->Published());
    // Creates the user's entry if there is none yet. Without the mark, later table changes would
    // not reach this user.
    visitors_[user.Id()].tablesSent = true;
}

void LudoZone::Publish(const Settings& settings) {
    auto next = std::make_unique<TableCatalog>(settings);
    // Compared before the swap below, while the old catalogue still exists.
    const bool changed = !(next->Published() == catalog_->Published());
    for (int m = 0; m < kTableModeCount; ++m) {
        settings_.tables[m] = settings.tables[m];
    }
    // Happens even when nothing changed, and destroys the old catalogue: a reference taken from
    // Catalog() must not be kept across a call to Publish.
    catalog_ = std::move(next);
    if (!changed) {
        return;
    }
    int pushed = 0;
    for (auto& [id, visitor] : visitors_) {
        // Users the zone no longer finds, and those who have not received the tables yet, are
        // passed over.
        if (net::User* user = zone_.FindUser(id); user != nullptr && visitor.tablesSent) {
            Answer(*user, "atd", catalog_->Published());
            ++pushed;
        }
    }
    net::LogInfo("published tables changed; pushed to " + std::to_string(pushed) + " users");
}

}  // namespace server::zone
