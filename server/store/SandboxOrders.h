#pragma once

// The sandbox payment gateway's book of orders. The sandbox stands in for an outside gateway, which keeps
// its orders whatever happens to the game server; so its orders live in the store too, and a restart finds
// every order, paid or not, where it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Database.h"
#include "server/store/Deposits.h"

namespace server::store {

struct SandboxOrder {
    std::string orderId;         // ours
    std::string gatewayOrderId;  // the sandbox's
    std::string sessionId;       // the payment session the payer pays under
    int64_t paise = 0;
    GatewayState state = GatewayState::Pending;
    int64_t createdAt = 0;
    int64_t decidedAt = 0;
};

DbResult<std::vector<SandboxOrder>> LoadSandboxOrders(Database& db);
DbResult<void> InsertSandboxOrder(Database& db, const SandboxOrder& order);
// Records the decision of a pending order; a decided order keeps its state (the update changes nothing).
DbResult<void> DecideSandboxOrder(Database& db, std::string_view orderId, GatewayState state, int64_t now);

std::string_view GatewayStateName(GatewayState state);
GatewayState GatewayStateFromName(std::string_view name);

}  // namespace server::store
