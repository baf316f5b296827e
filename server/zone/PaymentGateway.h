#pragma once

// What the wallet asks of a payment gateway: to open an order that the player then pays outside the game,
// and, before any credit, the gateway's own verdict on that order. Called on the network thread.

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Deposits.h"

namespace server::zone {

struct GatewayOrder {
    std::string gatewayOrderId;    // the gateway's id of the order ("crtd_order_id")
    std::string paymentSessionId;  // what the client's payment layer opens the payment with ("sessionId")
};

class PaymentGateway {
  public:
    virtual ~PaymentGateway() = default;
    // Opens an order of `paise` under our order id; nothing when the gateway refuses it.
    virtual std::optional<GatewayOrder> CreateOrder(const std::string& orderId, int64_t paise) = 0;
    // The gateway's verdict on our order (Pending for an order it does not know).
    virtual store::GatewayVerdict Verify(const std::string& orderId) const = 0;
    // Closes a pending order so that it can no longer be paid, and returns the final verdict: Failed for an
    // order that was still pending or is unknown, otherwise the verdict it had already reached.
    virtual store::GatewayVerdict Expire(const std::string& orderId) = 0;
};

}  // namespace server::zone
