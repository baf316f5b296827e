/*
 * Keeps payment orders in memory and lets a visitor to its pages settle them. CreateOrder stores
 * an order under a fresh session id and indexes that id by the caller's order id. The pages find
 * orders by session id, Verify by order id, and both reach the same record, so a choice made on a
 * page shows in the next verdict. Decide is the one place that changes a stored state.
 */
#include "server/http/PaymentSandbox.h"

#include <nlohmann/json.hpp>

#include "server/store/Crypto.h"

namespace server::http {

namespace {

using store::GatewayState;

const char* StatusName(GatewayState state) {
    switch (state) {
        case GatewayState::Pending:
            return "PENDING";
        case GatewayState::Paid:
            return "SUCCESS";
        case GatewayState::Failed:
            return "FAILED";
        case GatewayState::Cancelled:
            return "CANCELLED";
    }
    return "PENDING";
}

Reply JsonReply(int status, const nlohmann::json& body) { return Reply{status, {"application/json", body.dump()}}; }

Reply NoSession() { return JsonReply(404, {{"error", "unknown payment session"}}); }

// Whole-number arithmetic keeps the amount exact: 12305 paise gives 123 and "5", padded to
// "123.05". A negative amount would not format properly, but CreateOrder accepts positive ones
// only.
std::string RupeesText(int64_t paise) {
    std::string cents = std::to_string(paise % 100);
    return std::to_string(paise / 100) + "." + (cents.size() < 2 ? "0" + cents : cents);
}

}  // namespace

std::optional<zone::GatewayOrder> PaymentSandbox::CreateOrder(const std::string& orderId, int64_t paise) {
    // An order id can be used once, even after its payment failed or was cancelled, because
    // entries are never removed. A second session for it would replace the index entry and hide
    // the first from Verify.
    if (paise <= 0 || orderId.empty() || orders_.count(orderId) != 0) {
        return std::nullopt;
    }
    zone::GatewayOrder created{"CF" + store::RandomDigits(12), "session_" + store::RandomToken(24)};
    sessions_[created.paymentSessionId] = Order{orderId, created.gatewayOrderId, paise, GatewayState::Pending};
    orders_[orderId] = created.paymentSessionId;
    return created;
}

store::GatewayVerdict PaymentSandbox::Verify(const std::string& orderId) const {
    auto session = orders_.find(orderId);
    if (session == orders_.end()) {
        return {};
    }
    // The lookup cannot miss: CreateOrder writes the session before the index entry that names it,
    // and nothing erases either.
    const Order& order = sessions_.at(session->second);
    // The amount is reported for a paid order alone; in the other states it is 0.
    return {order.state, order.state == GatewayState::Paid ? order.paise : 0};
}

bool PaymentSandbox::Decide(const std::string& sessionId, GatewayState state) {
    auto it = sessions_.find(sessionId);
    // An order leaves Pending once and its result is then final. Pending itself is refused as a
    // decision.
    if (it == sessions_.end() || it->second.state != GatewayState::Pending || state == GatewayState::Pending) {
        return false;
    }
    it->second.state = state;
    return true;
}

void PaymentSandbox::Mount(HttpServer& http) {
    // The handlers keep a plain pointer to this object, so it must live as long as the server can
    // call them.
    http.Handle("/pg/checkout", [this](const Request& r) { return Checkout(r); });
    http.Handle("/pg/pay", [this](const Request& r) { return Pay(r); });
    http.Handle("/pg/status", [this](const Request& r) { return Status(r); });
}

// A missing field and an unknown id both give null. A non-null result therefore also proves that
// the query has "session", which is why callers may read it with at().
const PaymentSandbox::Order* PaymentSandbox::BySession(const Request& request) const {
    auto field = request.query.find("session");
    if (field == request.query.end()) {
        return nullptr;
    }
    auto it = sessions_.find(field->second);
    return it == sessions_.end() ? nullptr : &it->second;
}

Reply PaymentSandbox::Checkout(const Request& request) const {
    const Order* order = BySession(request);
    if (order == nullptr) {
        return Reply{404, {"text/plain", "unknown payment session\n"}};
    }
    // The session id is ours (hex after a fixed prefix), so it can stand in the links as it is.
    const std::string session = request.query.at("session");
    std::string page =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sandbox payment</title></head>"
        "<body style=\"font-family:sans-serif;text-align:center\"><h1>Sandbox payment</h1><p>Order " +
        order->gatewayOrderId + ": &#8377;" + RupeesText(order->paise) + "</p><p>Status: " + StatusName(order->state) +
        "</p>";
    // The links are shown for a decided order too; following one then gets 409.
    for (const char* result : {"success", "failure", "cancel"}) {
        page += "<p><a href=\"/pg/pay?session=" + session + "&result=" + result + "\">" + result + "</a></p>";
    }
    page += "</body></html>";
    return Reply{200, {"text/html; charset=utf-8", page}};
}

Reply PaymentSandbox::Pay(const Request& request) {
    const Order* order = BySession(request);
    if (order == nullptr) {
        return NoSession();
    }
    auto result = request.query.find("result");
    const std::string choice = result == request.query.end() ? "" : result->second;
    GatewayState state = GatewayState::Pending;
    if (choice == "success") {
        state = GatewayState::Paid;
    } else if (choice == "failure") {
        state = GatewayState::Failed;
    } else if (choice == "cancel") {
        state = GatewayState::Cancelled;
    } else {
        return JsonReply(400, {{"error", "result must be success, failure or cancel"}});
    }
    const bool decided = Decide(request.query.at("session"), state);
    // The pointer leads to the record Decide has just changed, so the new status is printed. After
    // "success", a later "cancel" answers 409 with SUCCESS.
    return JsonReply(decided ? 200 : 409, {{"orderId", order->orderId}, {"status", StatusName(order->state)}});
}

Reply PaymentSandbox::Status(const Request& request) const {
    const Order* order = BySession(request);
    if (order == nullptr) {
        return NoSession();
    }
    return JsonReply(200, {{"orderId", order->orderId},
                           {"status", StatusName(order->state)},
                           {"amount", static_cast<double>(order->paise) / 100.0}});
}

}  // namespace server::http
