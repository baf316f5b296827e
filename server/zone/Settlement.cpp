/*
 * Brings deposit orders to their end from the gateway's verdict. Reconcile, run by sign-ins and
 * the timer loop, and OnNotification, which answers the web request, both end in Settle, which
 * asks the gateway and then applies the answer in one store job. Neither passes on a verdict of
 * its own, so repeated or overlapping calls for one order meet in the store's once-only
 * settlement. Start and Stop govern the timer loop alone; notifications are served from Mount
 * onwards.
 */
#include "server/zone/Settlement.h"

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <nlohmann/json.hpp>

#include "server/net/Await.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "server/store/SandboxOrders.h"

namespace server::zone {

namespace {

using store::GatewayState;
using store::SettleOutcome;

// Orders looked at per reconciliation, oldest first.
constexpr int kReconcileBatch = 500;

http::Reply JsonReply(int status, const nlohmann::json& body) {
    return http::Reply{status, {"application/json", body.dump()}};
}

const char* OutcomeName(SettleOutcome outcome) {
    switch (outcome) {
        case SettleOutcome::Credited:
            return "credited";
        case SettleOutcome::Closed:
            return "closed";
        case SettleOutcome::AlreadySettled:
            return "already settled";
        case SettleOutcome::Pending:
            return "pending";
        case SettleOutcome::AmountMismatch:
            return "amount mismatch";
        case SettleOutcome::NotFound:
            return "not found";
    }
    return "";
}

}  // namespace

// Splits the amount in integers, so no rounding enters; the added zero keeps two digits of paise:
// 12305 gives 123 and 5, printed as 123.05. Expects an amount that is not negative.
std::string DepositNoticeText(int64_t paise) {
    const int64_t whole = paise / 100, part = paise % 100;
    return "Your payment of \u20B9" + std::to_string(whole) + "." + (part < 10 ? "0" : "") + std::to_string(part) +
           " was confirmed and added to your deposit balance.";
}

DepositSettlement::DepositSettlement(asio::io_context& io, store::StoreWorker& store, PaymentGateway& gateway,
                                     UnixClock clock, Config config)
    : io_(io), store_(store), gateway_(gateway), clock_(std::move(clock)), config_(std::move(config)) {}

// The gateway is asked before the store job starts, and the job works on a copy of the verdict.
// The notice text is filled just for a paid order on the gateway's side; otherwise it goes to the
// store empty.
asio::awaitable<DepositSettlement::Result> DepositSettlement::Settle(std::string orderId, int64_t account, By by) {
    const store::GatewayVerdict verdict = gateway_.Verify(orderId);
    auto job = [orderId, account, verdict, notify = by == By::Gateway, now = clock_()](store::Store& s) {
        Result r;
        store::Deposits deposits(s.Db(), s.Money());
        std::string notice;
        if (notify && verdict.state == GatewayState::Paid) {
            notice = DepositNoticeText(verdict.paidPaise);
        }
        auto settled = deposits.Settle(orderId, account, verdict, now, notice, &r.status);
        if (!settled) {
            net::LogError("settling deposit order " + orderId + " failed: " + settled.Error().message);
            r.failed = true;
            return r;
        }
        r.outcome = *settled;
        return r;
    };
    Result result = co_await store_.Run(std::move(job));
    // Pending and already settled orders are left out of the log, because reconciliation meets the
    // same open orders on each pass.
    if (!result.failed && result.outcome != SettleOutcome::Pending && result.outcome != SettleOutcome::AlreadySettled) {
        net::LogInfo("deposit order " + orderId + " settled by " + (by == By::Player ? "the player" : "the gateway") +
                     ": " + OutcomeName(result.outcome));
    }
    if (result.outcome == SettleOutcome::AmountMismatch) {
        net::LogError("deposit order " + orderId + ": the gateway collected another amount; not credited");
    }
    co_return result;
}

asio::awaitable<int> DepositSettlement::Reconcile(int64_t account) {
    auto list = [account](store::Store& s) {
        return store::Deposits(s.Db(), s.Money()).OpenOrders(account, kReconcileBatch);
    };
    auto open = co_await store_.Run(std::move(list));
    if (!open) {
        net::LogError("listing open deposit orders failed: " + open.Error().message);
        co_return 0;
    }
    int settled = 0;
    for (const store::DepositOrder& order : *open) {
        // The clock is read anew for each order, since settling the one before may have taken
        // time. An order opened at 1000 with an expiry of 1800 seconds counts as expired from 2800
        // on.
        const bool expired = clock_() - order.createdAt >= config_.expirySeconds;
        if (expired && gateway_.Verify(order.orderId).state == GatewayState::Pending) {
            // Closed at the gateway first, so that the payer cannot pay an order that was given up.
            const store::GatewayVerdict final = gateway_.Expire(order.orderId);
            net::LogInfo("deposit order " + order.orderId + " expired; the gateway's last word: " +
                         std::string(store::GatewayStateName(final.state)));
        }
        // Settle asks the gateway once more, so the verdict from Expire serves the log only. The
        // order's own account is passed, because `account` may be 0 here. A failed order is not
        // counted and the loop goes on.
        Result result = co_await Settle(order.orderId, order.account, By::Gateway);
        if (!result.failed && (result.outcome == SettleOutcome::Credited || result.outcome == SettleOutcome::Closed)) {
            ++settled;
        }
    }
    co_return settled;
}

void DepositSettlement::Mount(http::HttpServer& http) {
    // The handler keeps `this`, so the settlement must outlive the server's use of it.
    http.HandleAsync("/pg/notify", [this](http::Request r) { return OnNotification(std::move(r)); });
}

asio::awaitable<http::Reply> DepositSettlement::OnNotification(http::Request request) {
    if (request.method != "POST") {
        co_return JsonReply(405, {{"error", "use POST"}});
    }
    auto given = request.headers.find("x-signature");
    std::optional<std::vector<uint8_t>> signature;
    if (given != request.headers.end()) {
        signature = ludo::crypto::FromHex(given->second);
    }
    // The HMAC covers the body's raw bytes, before any parsing; JSON written out again could
    // differ in spacing or key order.
    const store::Digest expected = ludo::crypto::HmacSha256(config_.secret, request.body);
    // An empty secret refuses every notification. The comparison's time does not depend on how
    // many bytes agree.
    if (config_.secret.empty() || !signature || !store::ConstantTimeEqual(*signature, expected)) {
        net::LogWarn("refused a payment notification: bad or missing signature");
        co_return JsonReply(401, {{"error", "bad signature"}});
    }
    // With exceptions off, bad JSON yields a discarded value, which is no object and so gets the
    // 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("orderId") || !body["orderId"].is_string() || !body.contains("ts") ||
        !body["ts"].is_number_integer()) {
        net::LogWarn("refused a payment notification: malformed body");
        co_return JsonReply(400, {{"error", "malformed notification"}});
    }
    const int64_t stamped = body["ts"].get<int64_t>();
    const int64_t now = clock_();
    // Both ends are accepted: with now 10000 and a window of 600, stamps from 9400 to 10600 pass.
    if (stamped < now - config_.notificationWindowSeconds || stamped > now + config_.notificationWindowSeconds) {
        net::LogWarn("refused a payment notification: stamped outside the accepted window");
        co_return JsonReply(401, {{"error", "stale notification"}});
    }
    const std::string orderId = body["orderId"].get<std::string>();
    Result result = co_await Settle(orderId, 0, By::Gateway);
    if (result.failed) {
        // The gateway tries again; reconciliation catches it otherwise.
        co_return JsonReply(503, {{"error", "try again"}});
    }
    co_return JsonReply(200, {{"orderId", orderId}, {"result", OutcomeName(result.outcome)}});
}

void DepositSettlement::Start() {
    if (config_.reconcileSeconds <= 0) {
        return;
    }
    timer_ = std::make_unique<asio::steady_timer>(io_);
    asio::co_spawn(io_, TimerLoop(), asio::detached);
}

void DepositSettlement::Stop() {
    // The flag is needed besides the cancel, which ends a running wait but not a pass inside
    // Reconcile; that pass finishes, then the loop sees the flag. It is never reset, so a later
    // Start would end at once.
    stopped_ = true;
    if (timer_) {
        timer_->cancel();
    }
}

asio::awaitable<void> DepositSettlement::TimerLoop() {
    while (!stopped_) {
        // The wait is set after the previous pass has ended, so the timer's passes never overlap,
        // and the first comes one period after Start.
        timer_->expires_after(std::chrono::seconds(config_.reconcileSeconds));
        auto [ec] = co_await timer_->async_wait(net::kAsTuple);
        if (ec || stopped_) {
            break;
        }
        const int settled = co_await Reconcile(0);
        if (settled > 0) {
            net::LogInfo("reconciliation settled " + std::to_string(settled) + " deposit orders");
        }
    }
}

}  // namespace server::zone
