#include "server/http/PaymentSandbox.h"

// GCC 12 takes the sized delete of an asio coroutine frame for a mismatch once it inlines the frame's
// destruction; the allocation and the deallocation are both asio's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "server/http/HttpPost.h"
#include "server/net/Await.h"
#include "server/net/Log.h"
#include "server/store/Crypto.h"
#include "server/store/StoreWorker.h"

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

int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

asio::awaitable<void> Deliver(asio::io_context& io, std::string url, std::string secret, std::string body,
                              std::string orderId, int attempts) {
    std::vector<std::pair<std::string, std::string>> headers;
    headers.emplace_back("X-Signature", store::ToHex(ludo::crypto::HmacSha256(secret, body)));
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            asio::steady_timer pause(io, std::chrono::seconds(attempt));
            co_await pause.async_wait(net::kAsTuple);
        }
        PostAnswer answer = co_await Post(io, url, headers, body, std::chrono::milliseconds(5000));
        if (answer.status == 200) {
            co_return;
        }
        net::LogWarn("sandbox gateway: notification of order " + orderId + " not taken (status " +
                     std::to_string(answer.status) + ")");
    }
}

}  // namespace

PaymentSandbox::PaymentSandbox(Clock clock) : clock_(clock ? std::move(clock) : Clock(SystemSeconds)) {}

bool PaymentSandbox::LoadFrom(store::Store& store) {
    auto orders = store::LoadSandboxOrders(store.Db());
    if (!orders) {
        net::LogError("sandbox gateway: reading its orders failed: " + orders.Error().message);
        return false;
    }
    for (Order& order : *orders) {
        orders_[order.orderId] = order.sessionId;
        sessions_[order.sessionId] = std::move(order);
    }
    return true;
}

std::optional<zone::GatewayOrder> PaymentSandbox::CreateOrder(const std::string& orderId, int64_t paise) {
    if (paise <= 0 || orderId.empty() || orders_.count(orderId) != 0) {
        return std::nullopt;
    }
    zone::GatewayOrder created{"CF" + store::RandomDigits(12), "session_" + store::RandomToken(24)};
    Order order{orderId, created.gatewayOrderId, created.paymentSessionId, paise, GatewayState::Pending, clock_(), 0};
    if (worker_ != nullptr) {
        // The store runs jobs in order: whatever the wallet stores after this call finds the order written.
        worker_->Post([order](store::Store& s) {
            if (auto kept = store::InsertSandboxOrder(s.Db(), order); !kept) {
                net::LogError("sandbox gateway: keeping order " + order.orderId + " failed: " + kept.Error().message);
            }
        });
    }
    sessions_[created.paymentSessionId] = std::move(order);
    orders_[orderId] = created.paymentSessionId;
    return created;
}

store::GatewayVerdict PaymentSandbox::Expire(const std::string& orderId) {
    auto session = orders_.find(orderId);
    if (session == orders_.end()) {
        return {GatewayState::Failed, 0};
    }
    Order& order = sessions_.at(session->second);
    if (order.state == GatewayState::Pending) {
        Keep(order, GatewayState::Failed);
    }
    return {order.state, order.state == GatewayState::Paid ? order.paise : 0};
}

void PaymentSandbox::Keep(Order& order, GatewayState state) {
    order.state = state;
    order.decidedAt = clock_();
    if (worker_ != nullptr) {
        worker_->Post([orderId = order.orderId, state, now = order.decidedAt](store::Store& s) {
            if (auto kept = store::DecideSandboxOrder(s.Db(), orderId, state, now); !kept) {
                net::LogError("sandbox gateway: keeping the decision of " + orderId + " failed: " +
                              kept.Error().message);
            }
        });
    }
}

void PaymentSandbox::SendNotification(const Order& order) {
    if (io_ == nullptr || notifications_.url.empty()) {
        return;
    }
    const nlohmann::json body = {{"orderId", order.orderId},
                                 {"gatewayOrderId", order.gatewayOrderId},
                                 {"status", StatusName(order.state)},
                                 {"amount", static_cast<double>(order.paise) / 100.0},
                                 {"ts", clock_()}};
    asio::co_spawn(*io_,
                   Deliver(*io_, notifications_.url, notifications_.secret, body.dump(), order.orderId,
                           std::max(1, notifications_.attempts)),
                   asio::detached);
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
    if (it == sessions_.end() || it->second.state != GatewayState::Pending || state == GatewayState::Pending) {
        return false;
    }
    Keep(it->second, state);
    SendNotification(it->second);
    return true;
}

void PaymentSandbox::Mount(HttpServer& http) {
    io_ = &http.Io();
    http.Handle("/pg/checkout", [this](const Request& r) { return Checkout(r); });
    http.HandleAsync("/pg/pay", [this](Request r) { return Pay(std::move(r)); });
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

asio::awaitable<Reply> PaymentSandbox::Pay(Request request) {
    if (request.method != "GET") {
        co_return JsonReply(405, {{"error", "use GET"}});
    }
    const Order* order = BySession(request);
    if (order == nullptr) {
        co_return NoSession();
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
        co_return JsonReply(400, {{"error", "result must be success, failure or cancel"}});
    }
    const std::string session = request.query.at("session");
    const bool decided = Decide(session, state);
    if (decided && worker_ != nullptr) {
        // Jobs run in order: once this empty one is done, the decision is on disk.
        auto written = [](store::Store&) { return true; };
        co_await worker_->Run(std::move(written));
    }
    const Order& now = sessions_.at(session);
    co_return JsonReply(decided ? 200 : 409, {{"orderId", now.orderId}, {"status", StatusName(now.state)}});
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
