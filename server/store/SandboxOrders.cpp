/*
 * Keeps sandbox payment orders in the database: they are inserted, decided at most once while
 * pending, and loaded back as a whole. States are stored as text, and the two name functions
 * translate between that text and GatewayState.
 */
#include "server/store/SandboxOrders.h"

namespace server::store {

// These words are what the table holds, and DecideSandboxOrder's SQL spells out 'pending' itself,
// so a changed name must be changed there and in stored rows too.
std::string_view GatewayStateName(GatewayState state) {
    switch (state) {
        case GatewayState::Pending:
            return "pending";
        case GatewayState::Paid:
            return "paid";
        case GatewayState::Failed:
            return "failed";
        case GatewayState::Cancelled:
            return "cancelled";
    }
    return "pending";
}

// Text that matches no decided state reads as Pending, so an unknown state is not taken for a
// payment.
GatewayState GatewayStateFromName(std::string_view name) {
    if (name == "paid") return GatewayState::Paid;
    if (name == "failed") return GatewayState::Failed;
    if (name == "cancelled") return GatewayState::Cancelled;
    return GatewayState::Pending;
}

// The query has no ORDER BY, so callers cannot rely on the order of the result. A failed step
// discards the rows read so far and returns the error.
DbResult<std::vector<SandboxOrder>> LoadSandboxOrders(Database& db) {
    auto stmt = db.Prepare(
        "SELECT order_id, gateway_order_id, session_id, amount, state, created_at, decided_at FROM sandbox_orders");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    std::vector<SandboxOrder> orders;
    while (true) {
        auto row = stmt->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        orders.push_back(SandboxOrder{stmt->Text(0), stmt->Text(1), stmt->Text(2), stmt->Int(3),
                                      GatewayStateFromName(stmt->Text(4)), stmt->Int(5), stmt->Int(6)});
    }
    return orders;
}

// decided_at is not in the insert, so it takes the column's default; order.decidedAt is ignored.
DbResult<void> InsertSandboxOrder(Database& db, const SandboxOrder& order) {
    auto insert = db.Prepare(
        "INSERT INTO sandbox_orders(order_id, gateway_order_id, session_id, amount, state, created_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    return insert->Bind(1, order.orderId)
        .Bind(2, order.gatewayOrderId)
        .Bind(3, order.sessionId)
        .Bind(4, order.paise)
        .Bind(5, GatewayStateName(order.state))
        .Bind(6, order.createdAt)
        .Run();
}

// The condition on 'pending' lets the first decision win: once an order is paid, a later cancel
// matches no row and changes neither state nor time. The result does not tell whether a row
// matched.
DbResult<void> DecideSandboxOrder(Database& db, std::string_view orderId, GatewayState state, int64_t now) {
    auto update = db.Prepare(
        "UPDATE sandbox_orders SET state = ?2, decided_at = ?3 WHERE order_id = ?1 AND state = 'pending'");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    return update->Bind(1, orderId).Bind(2, GatewayStateName(state)).Bind(3, now).Run();
}

}  // namespace server::store
