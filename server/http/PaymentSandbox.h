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
// 409 (its status unchanged). Orders live in memory and are gone when the server stops. Everything runs
// on the network thread.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "server/http/HttpServer.h"
#include "server/zone/PaymentGateway.h"

namespace server::http {

class PaymentSandbox final : public zone::PaymentGateway {
  public:
    std::optional<zone::GatewayOrder> CreateOrder(const std::string& orderId, int64_t paise) override;
    store::GatewayVerdict Verify(const std::string& orderId) const override;

    // Serves the three pages on `http`.
    void Mount(HttpServer& http);

    // Decides the pending order of a payment session; false when there is none or it is decided.
    bool Decide(const std::string& sessionId, store::GatewayState state);

  private:
    struct Order {
        std::string orderId;
        std::string gatewayOrderId;
        int64_t paise = 0;
        store::GatewayState state = store::GatewayState::Pending;
    };
    Reply Checkout(const Request& request) const;
    Reply Pay(const Request& request);
    Reply Status(const Request& request) const;
    const Order* BySession(const Request& request) const;

    std::unordered_map<std::string, Order> sessions_;      // by payment session id
    std::unordered_map<std::string, std::string> orders_;  // our order id → payment session id
};

}  // namespace server::http
