#pragma once

// The sandbox payment gateway of the local setup, on the web port. It stands in for the real gateway: the
// wallet opens orders in it and asks it for verdicts, and the payer "pays" on its pages:
//
//     GET /pg/checkout?session=S              a page with the amount and three choices (pay, fail, cancel)
//     GET /pg/pay?session=S&result=R          R is "success", "failure" or "cancel"; decides a pending order
//     GET /pg/status?session=S                {"orderId":…,"status":"PENDING"|"SUCCESS"|"FAILED"|"CANCELLED",
//                                              "amount":rupees}
//
// /pg/pay and /pg/status answer JSON; an unknown session gets 404, a decided order asked to decide again
// 409 (its status unchanged). With a store attached, orders are kept there as well (a restart finds them
// as they were) and /pg/pay answers only once its decision is on disk. With notifications on, every
// decision is POSTed to the notification address as JSON ({"orderId","gatewayOrderId","status","amount",
// "ts"}) with the header X-Signature: the hex HMAC-SHA256 of the body under the shared secret. Everything
// runs on the network thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "server/http/HttpServer.h"
#include "server/store/SandboxOrders.h"
#include "server/zone/PaymentGateway.h"

namespace server::store {
class Store;
class StoreWorker;
}  // namespace server::store

namespace server::http {

class PaymentSandbox final : public zone::PaymentGateway {
  public:
    using Clock = std::function<int64_t()>;  // unix seconds
    struct Notifications {
        std::string url;     // where decisions are POSTed; empty: none are sent
        std::string secret;  // the shared HMAC key
        int attempts = 3;    // tries per decision, a second apart and then two
    };

    explicit PaymentSandbox(Clock clock = {});

    std::optional<zone::GatewayOrder> CreateOrder(const std::string& orderId, int64_t paise) override;
    store::GatewayVerdict Verify(const std::string& orderId) const override;
    store::GatewayVerdict Expire(const std::string& orderId) override;

    // Reads the orders kept in the store (call before the store's thread takes the store), then writes every
    // new order and decision through `worker`.
    bool LoadFrom(store::Store& store);
    void KeepIn(store::StoreWorker* worker) { worker_ = worker; }
    void Notify(Notifications notifications) { notifications_ = std::move(notifications); }

    // Serves the three pages on `http`.
    void Mount(HttpServer& http);

    // Decides the pending order of a payment session; false when there is none or it is decided.
    bool Decide(const std::string& sessionId, store::GatewayState state);

  private:
    using Order = store::SandboxOrder;
    Reply Checkout(const Request& request) const;
    asio::awaitable<Reply> Pay(Request request);
    Reply Status(const Request& request) const;
    const Order* BySession(const Request& request) const;
    void Keep(Order& order, store::GatewayState state);
    void SendNotification(const Order& order);

    Clock clock_;
    store::StoreWorker* worker_ = nullptr;
    asio::io_context* io_ = nullptr;
    Notifications notifications_;
    std::unordered_map<std::string, Order> sessions_;      // by payment session id
    std::unordered_map<std::string, std::string> orders_;  // our order id → payment session id
};

}  // namespace server::http
