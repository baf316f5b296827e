// The wallet's deposit commands of the Ludo zone: "pgr" opens a payment order with the gateway, "Deposit"
// reports its outcome. The outcome the client reports is never trusted: the gateway's own verdict decides,
// and the store settles an order once, so a second report credits nothing.

#include <cmath>

#include "server/net/Log.h"
#include "server/zone/LudoZone.h"
#include "server/zone/Settlement.h"
#include "server/zone/Texts.h"

namespace server::zone {

namespace {

// Sets both "status" and "s" to false, with the reason in "m". The successful "pgr" answer built
// below sets "status" to true.
gs::Params OrderRefusal(const std::string& message) {
    gs::Params answer;
    answer.SetBool("status", false).SetBool("s", false).SetUtfString("m", message);
    return answer;
}

}  // namespace

// Works in three steps: the store creates the order, the gateway opens its own for that id, and
// the store then records the gateway's id. Only after all three does the client get the session id
// it pays with. No money is credited here; that is left to SettleDeposit's path.
asio::awaitable<void> LudoZone::CreateDepositOrder(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "pgr";
    auto amount = params.GetDouble("amount");
    auto type = params.GetUtfString("type");
    // The presence tests come first because the later ones dereference the values. Without the
    // finite test, NaN would fall through to the whole-rupees refusal, as it differs even from
    // itself.
    if (!amount || !type || !std::isfinite(*amount) || (*type != "upi" && *type != "web")) {
        co_return Answer(*user, cmd, OrderRefusal(text::kBadRequest));
    }
    if (*amount != std::floor(*amount)) {
        co_return Answer(*user, cmd, OrderRefusal(text::kWholeRupees));
    }
    if (*amount < settings_.minDeposit || *amount > settings_.maxDeposit) {
        co_return Answer(*user, cmd, OrderRefusal(text::kDepositLimits));
    }
    if (gateway_ == nullptr) {
        co_return Answer(*user, cmd, OrderRefusal(text::kNoDeposits));
    }
    // From here on the amount is integer paise, 250 rupees being 25000; the double is used again
    // only to echo the amount to the client.
    const int64_t paise = std::llround(*amount * 100.0);
    // The player's own limits and self-exclusion are checked in the transaction that creates the order.
    auto create = [id = user->AccountId(), paise, payType = *type, now = clock_(),
                   offset = settings_.utcOffsetMinutes](store::Store& s) {
        return store::CreateDepositOrderWithinLimits(s, id, paise, payType, now, offset);
    };
    auto limited = co_await store_.Run(std::move(create));
    // Two kinds of "no" are kept apart: an error means the store failed, so it is logged and
    // answered with a general text, while a refusal is a rule that applied and its own text goes
    // to the player.
    if (!limited) {
        net::LogError("creating a deposit order failed: " + limited.Error().message);
        co_return Answer(*user, cmd, OrderRefusal(text::kTryAgain));
    }
    if (limited->refusal) co_return Answer(*user, cmd, OrderRefusal(*limited->refusal));
    // Points into `limited`, which lives in the coroutine's frame, so it stays valid across the
    // wait below.
    const store::DepositOrder* order = &limited->order;
    std::optional<GatewayOrder> opened = gateway_->CreateOrder(order->orderId, paise);
    if (!opened) {
        net::LogError("the payment gateway refused order " + order->orderId);
        co_return Answer(*user, cmd, OrderRefusal(text::kTryAgain));
    }
    // The gateway's id is stored before the client hears of the session, so an order the player
    // can pay is already linked. If storing fails, the command ends without handing out the
    // session.
    auto link = [orderId = order->orderId, gatewayId = opened->gatewayOrderId](store::Store& s) {
        return store::Deposits(s.Db(), s.Money()).SetGatewayOrder(orderId, gatewayId);
    };
    auto linked = co_await store_.Run(std::move(link));
    if (!linked) {
        net::LogError("storing the gateway's order id failed: " + linked.Error().message);
        co_return Answer(*user, cmd, OrderRefusal(text::kTryAgain));
    }
    net::LogInfo("deposit order " + order->orderId + " of " + std::to_string(paise) + " paise for " + user->Name());
    gs::Params answer;
    answer.SetBool("status", true)
        .SetUtfString("orderId", order->orderId)
        .SetDouble("amount", *amount)
        .SetUtfString("sessionId", opened->paymentSessionId)
        .SetUtfString("crtd_order_id", opened->gatewayOrderId)
        .SetUtfString("type", *type);
    Answer(*user, cmd, answer);
}

// The reported status is only checked for form and logged. Settle gets the order id, the caller's
// account id and who is asking, and the answer is chosen from its result alone: a report of
// "Failure" for a paid order still gets the credited text.
asio::awaitable<void> LudoZone::SettleDeposit(std::shared_ptr<net::User> user, gs::Params params) {
    const std::string cmd = "Deposit";
    auto orderId = params.GetUtfString("orderId");
    auto reported = params.GetUtfString("status");
    if (!orderId || !reported || orderId->empty() || (*reported != "Success" && *reported != "Failure")) {
        co_return Refuse(*user, cmd, text::kBadRequest);
    }
    if (gateway_ == nullptr || settlement_ == nullptr) {
        co_return Refuse(*user, cmd, text::kNoDeposits);
    }
    DepositSettlement::Result result =
        co_await settlement_->Settle(*orderId, user->AccountId(), DepositSettlement::By::Player);
    // Must come before the outcome is read: a failed settlement is answered as a passing error,
    // not as a verdict on the order.
    if (result.failed) {
        co_return Refuse(*user, cmd, text::kTryAgain);
    }
    net::LogInfo("deposit order " + *orderId + " reported " + *reported + " by " + user->Name());
    gs::Params answer;
    // Finished orders answer with "s" true, paid or not; pending, mismatched and unknown ones are
    // refused. There is no default label, so a new outcome needs its own case here to be answered.
    switch (result.outcome) {
        case store::SettleOutcome::Credited:
        case store::SettleOutcome::Closed:
            answer.SetBool("s", true).SetUtfString(
                "m", result.outcome == store::SettleOutcome::Credited ? text::kDepositCredited : text::kDepositNotPaid);
            co_return Answer(*user, cmd, answer);
        // This outcome does not say how the order ended, so the text is chosen by the stored
        // status.
        case store::SettleOutcome::AlreadySettled:
            // Settled before the report came (by the gateway's notification, usually): the report is
            // answered with what happened, so the client refreshes the balance; nothing moves again.
            answer.SetBool("s", true).SetUtfString(
                "m", result.status == store::DepositStatus::Paid ? text::kDepositCredited : text::kDepositNotPaid);
            co_return Answer(*user, cmd, answer);
        case store::SettleOutcome::Pending:
            co_return Refuse(*user, cmd, text::kDepositPending);
        case store::SettleOutcome::AmountMismatch:
            co_return Refuse(*user, cmd, text::kTryAgain);
        case store::SettleOutcome::NotFound:
            co_return Refuse(*user, cmd, text::kDepositUnknown);
    }
}

}  // namespace server::zone
