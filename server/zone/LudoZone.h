#pragma once

// The zone extension of the Ludo client's zone: logins (account sessions need their session token,
// anything else is an anonymous session limited to the sign-in commands), the sign-in commands, the lobby's
// data and quick tables. Store work runs on the StoreWorker; everything else on the network thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Settings.h"
#include "server/http/TaxPages.h"
#include "server/net/ZoneExtension.h"
#include "server/store/Protection.h"
#include "server/store/StoreWorker.h"
#include "server/zone/OtpSender.h"
#include "server/zone/PaymentGateway.h"
#include "server/zone/QuickTables.h"
#include "server/zone/TableCatalog.h"

namespace server::net {
class Zone;
}

namespace server::zone {

class DepositSettlement;

// Unix seconds; injectable so that tests can move time (OTP expiry, resend intervals).
using UnixClock = std::function<int64_t()>;
int64_t SystemUnixNow();

class LudoZone final : public net::ZoneExtension {
  public:
    enum class Commands { Answer, None };

    LudoZone(net::Zone& zone, const Settings& settings, store::StoreWorker& store, OtpSender& otp, UnixClock clock,
             Commands commands);

    asio::awaitable<net::LoginDecision> OnLogin(net::LoginRequest request) override;
    asio::awaitable<void> OnRequest(std::shared_ptr<net::User> user, std::string cmd, gs::Params params) override;
    void OnUserGone(net::User& user) override;

    // Replaces the published tables, links, limits and content and, when they changed, pushes "atd" again to
    // every user who has received it.
    void Publish(const Settings& settings);
    const TableCatalog& Catalog() const { return *catalog_; }
    // Nicknames no player may take (the bots' names).
    void SetReservedNicknames(std::vector<std::string> names) { reservedNicknames_ = std::move(names); }
    // The gateway that deposits are paid through and the settlement of its orders; without them, deposits
    // are refused.
    void SetPaymentGateway(PaymentGateway* gateway, DepositSettlement* settlement) {
        gateway_ = gateway;
        settlement_ = settlement;
    }
    // Where printable tax statements go, and the web side's address for their links.
    void SetTaxPages(http::TaxPages* pages, std::string webBase) {
        taxPages_ = pages;
        webBase_ = std::move(webBase);
    }

  private:
    // A verified number without an account, between "phoneVerification" and "su".
    struct PendingSignUp {
        std::string phone;
        std::string username;
        int64_t until = 0;
        std::string deviceId, deviceType, pushToken;
    };
    struct Visitor {
        std::optional<PendingSignUp> pending;
        bool tablesSent = false;
        std::string aadhaarLast4;  // of the Aadhaar number whose OTP was sent last, until it is verified
        bool withdrawing = false;  // a withdrawal of this user is in the store's hands
    };

    void Answer(const net::User& user, const std::string& cmd, const gs::Params& params);
    void Refuse(const net::User& user, const std::string& cmd, const std::string& message);
    bool MarkerOk(const gs::Params& params) const;
    bool VersionAccepted(const gs::Params& params) const;
    void RefuseOldVersion(const net::User& user, const std::string& cmd, bool withVersionFlag);
    void SendTables(const net::User& user);

    // Sign-in commands.
    asio::awaitable<void> SendPhoneOtp(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> VerifyPhoneOtp(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> SignUp(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> Login(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> SendEmailOtp(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> VerifyEmailOtp(std::shared_ptr<net::User> user, gs::Params params);
    // Token, sign-in record and user record of a successful sign-in, answered under `cmd`.
    asio::awaitable<void> CompleteSignIn(std::shared_ptr<net::User> user, std::string cmd, int64_t accountId,
                                         std::string deviceId, std::string deviceType, std::string pushToken,
                                         gs::Params extra);

    // The lobby's sign-out ("lo"): the session token it names stops working.
    asio::awaitable<void> SignOut(std::shared_ptr<net::User> user, gs::Params params);

    // Lobby commands.
    asio::awaitable<void> UserDetails(std::shared_ptr<net::User> user);
    asio::awaitable<void> Transactions(std::shared_ptr<net::User> user);
    asio::awaitable<void> JoinQuickTable(std::shared_ptr<net::User> user, gs::Params params);

    // Wallet commands: a deposit order ("pgr") and the report of its payment ("Deposit").
    asio::awaitable<void> CreateDepositOrder(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> SettleDeposit(std::shared_ptr<net::User> user, gs::Params params);
    // Identity verification and withdrawal commands.
    asio::awaitable<void> VerifyAadhaar(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> VerifyAadhaarOtp(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> VerifyPan(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> AddUpi(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> AddBank(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> WithdrawAmount(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> TdsInfo(std::shared_ptr<net::User> user);
    // Community commands.
    asio::awaitable<void> Leaderboard(std::shared_ptr<net::User> user);
    asio::awaitable<void> CollectBonus(std::shared_ptr<net::User> user);
    asio::awaitable<void> Notices(std::shared_ptr<net::User> user, gs::Params params);
    // Profile commands (Profile.cpp).
    asio::awaitable<void> UpdateUserDetails(std::shared_ptr<net::User> user, gs::Params params);
    asio::awaitable<void> SetAvatar(std::shared_ptr<net::User> user, gs::Params params);
    // Replays of the player's own games (Replays.cpp): "rpl" lists them, "rpg" sends one record.
    asio::awaitable<void> ListReplays(std::shared_ptr<net::User> user);
    asio::awaitable<void> SendReplay(std::shared_ptr<net::User> user, gs::Params params);
    // Player protection (Protection.cpp): "rgi", "rgl", "rgx", "rgr", "rga".
    asio::awaitable<void> ProtectionCommand(std::shared_ptr<net::User> user, std::string cmd, gs::Params params);
    gs::Params ProtectionAnswer(const store::Protection& protection, int64_t now) const;
    // Why the player may not take a seat at a fee of `feePaise` now; nothing when they may. (Deposits are
    // checked inside the transaction that creates their order: store::CreateDepositOrderWithinLimits.)
    asio::awaitable<std::optional<std::string>> MoneyPlayRefusal(const net::User& user, int64_t feePaise);
    // "tax" (TaxStatement.cpp): the statement of a financial year ("year": its first calendar year; the
    // current one when absent) with a link to its printable page.
    asio::awaitable<void> TaxStatement(std::shared_ptr<net::User> user, gs::Params params);

    net::Zone& zone_;
    Settings settings_;
    store::StoreWorker& store_;
    OtpSender& otp_;
    UnixClock clock_;
    http::TaxPages* taxPages_ = nullptr;
    std::string webBase_;
    Commands commands_;
    std::unique_ptr<TableCatalog> catalog_;
    QuickTables quickTables_;
    PaymentGateway* gateway_ = nullptr;
    DepositSettlement* settlement_ = nullptr;
    std::unordered_map<int32_t, Visitor> visitors_;  // by user id
    std::vector<std::string> reservedNicknames_;
};

// The notice a referrer receives when a referral bonus of `paise` is paid.
std::string ReferralNoticeText(int64_t paise);
// The notice a new player receives with a joining bonus of `paise`.
std::string JoinerNoticeText(int64_t paise);
// The notice a player receives when a referral code given at sign-in was not taken, or empty for none.
std::string ReferralRefusedText(store::ReferralOutcome outcome);

// True when `version` ("1.2.10") is at least `minimum`, comparing dotted numbers part by part; a text that
// is not a dotted number is never accepted.
bool VersionAtLeast(const std::string& version, const std::string& minimum);

}  // namespace server::zone
