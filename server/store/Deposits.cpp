/*
 * Stores deposit orders and turns a gateway verdict into at most one ledger credit per order. An
 * order starts as a 'created' row, may then receive the gateway's own id, and is closed by Settle,
 * which reads the row, posts the credit through the ledger and updates the row inside one write
 * transaction. The ledger must work on the same Database object, or its credit would fall outside
 * that transaction. The listing methods share one query builder, and they and Find share one row
 * reader.
 */
#include "server/store/Deposits.h"

#include "server/store/Community.h"
#include "server/store/Crypto.h"

namespace server::store {

namespace {

// ReadOrder picks these columns by position, so the two must change together. txn is null until a
// credit exists and is read as 0.
constexpr const char* kColumns =
    "id, order_id, account_id, amount, pay_type, gateway_order_id, status, COALESCE(txn, 0), created_at, settled_at";

DepositStatus StatusFromName(std::string_view name) {
    if (name == "paid") return DepositStatus::Paid;
    if (name == "failed") return DepositStatus::Failed;
    if (name == "cancelled") return DepositStatus::Cancelled;
    return DepositStatus::Created;
}

// Call only after Step returned true. Columns count from 0 here, while bound parameters count from
// 1.
DepositOrder ReadOrder(const Statement& s) {
    DepositOrder o;
    o.id = s.Int(0);
    o.orderId = s.Text(1);
    o.account = s.Int(2);
    o.paise = s.Int(3);
    o.payType = s.Text(4);
    o.gatewayOrderId = s.Text(5);
    o.status = StatusFromName(s.Text(6));
    o.txn = s.Int(7);
    o.createdAt = s.Int(8);
    o.settledAt = s.Int(9);
    return o;
}

DbError Failed(const char* what) { return DbError{std::string("deposit order: ") + what}; }

}  // namespace

// These words are what the status column holds and what the SQL conditions below compare with, so
// renaming one would cut stored rows off from their queries.
std::string_view DepositStatusName(DepositStatus status) {
    switch (status) {
        case DepositStatus::Created:
            return "created";
        case DepositStatus::Paid:
            return "paid";
        case DepositStatus::Failed:
            return "failed";
        case DepositStatus::Cancelled:
            return "cancelled";
    }
    return "created";
}

DbResult<DepositOrder> Deposits::Create(int64_t account, int64_t paise, std::string_view payType, int64_t now) {
    DepositOrder order;
    order.account = account;
    order.paise = paise;
    order.payType = std::string(payType);
    order.createdAt = now;
    // 16 random bytes: unguessable, so an order id names one order of one player only.
    order.orderId = "DEP" + RandomToken(16);
    auto insert = db_.Prepare(
        "INSERT INTO deposit_orders(order_id, account_id, amount, pay_type, created_at) VALUES(?1, ?2, ?3, "
        "?4, ?5)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    insert->Bind(1, order.orderId).Bind(2, account).Bind(3, paise).Bind(4, payType).Bind(5, now);
    if (auto done = insert->Run(); !done) {
        return gs::MakeUnexpected(done.Error());
    }
    order.id = db_.LastInsertId();
    return order;
}

DbResult<void> Deposits::SetGatewayOrder(std::string_view orderId, std::string_view gatewayOrderId) {
    auto update = db_.Prepare("UPDATE deposit_orders SET gateway_order_id = ?2 WHERE order_id = ?1");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    update->Bind(1, orderId).Bind(2, gatewayOrderId);
    return update->Run();
}

DbResult<std::optional<DepositOrder>> Deposits::Find(std::string_view orderId) {
    auto stmt = db_.Prepare(std::string("SELECT ") + kColumns + " FROM deposit_orders WHERE order_id = ?1");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, orderId);
    auto row = stmt->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    if (!*row) {
        return std::optional<DepositOrder>();
    }
    return std::optional<DepositOrder>(ReadOrder(*stmt));
}

DbResult<SettleOutcome> Deposits::Settle(std::string_view orderId, int64_t account, const GatewayVerdict& verdict,
                                         int64_t now, std::string_view creditNotice, DepositStatus* settledAs) {
    // Opened before the lookup so that the status read below still holds when the row is written.
    // A return before Commit leaves the rollback to the destructor, which also undoes a credit
    // already posted.
    Transaction txn(db_);
    if (!txn.Began()) {
        return gs::MakeUnexpected(txn.BeginError());
    }
    auto found = Find(orderId);
    if (!found) {
        return gs::MakeUnexpected(found.Error());
    }
    if (!found->has_value() || (account != 0 && (*found)->account != account)) {
        return SettleOutcome::NotFound;
    }
    const DepositOrder& order = **found;
    if (settledAs != nullptr) {
        *settledAs = order.status;
    }
    if (order.status != DepositStatus::Created) {
        return SettleOutcome::AlreadySettled;
    }
    DepositStatus next = DepositStatus::Created;
    int64_t credit = 0;
    switch (verdict.state) {
        case GatewayState::Pending:
            return SettleOutcome::Pending;
        case GatewayState::Paid:
            // The amounts must match exactly: for an order of 50000, a verdict of 49900 or 50100
            // stops here with the row still 'created', so a later verdict can settle it.
            if (verdict.paidPaise != order.paise) {
                return SettleOutcome::AmountMismatch;
            }
            next = DepositStatus::Paid;
            break;
        case GatewayState::Failed:
            next = DepositStatus::Failed;
            break;
        case GatewayState::Cancelled:
            next = DepositStatus::Cancelled;
            break;
    }
    if (next == DepositStatus::Paid) {
        // For an order of 50000 the legs are -50000 on the gateway purse and +50000 on the
        // player's deposit purse, which sum to zero as Post requires.
        Movement movement{TxnKind::Deposit,
                          order.account,
                          order.orderId,
                          "success",
                          {Leg{0, Purse::Gateway, -order.paise}, Leg{order.account, Purse::Deposit, order.paise}}};
        auto posted = ledger_.Post(movement, now);
        if (!posted) {
            return gs::MakeUnexpected(Failed("the credit could not be posted"));
        }
        credit = *posted;
        // A notice that cannot be stored cancels the credit too, and the order stays open for
        // another attempt.
        if (!creditNotice.empty()) {
            if (auto added = AddNotice(db_, order.account, creditNotice, now); !added) {
                return gs::MakeUnexpected(added.Error());
            }
        }
    }
    // The status condition makes the update a no-op for an order settled in the meantime.
    auto update = db_.Prepare(
        "UPDATE deposit_orders SET status = ?2, txn = ?3, settled_at = ?4 WHERE order_id = ?1 AND status = 'created'");
    if (!update) {
        return gs::MakeUnexpected(update.Error());
    }
    update->Bind(1, orderId).Bind(2, DepositStatusName(next)).Bind(4, now);
    // 0 stands for no credit, so failed and cancelled orders store a null txn.
    credit == 0 ? update->BindNull(3) : update->Bind(3, credit);
    if (auto done = update->Run(); !done) {
        return gs::MakeUnexpected(done.Error());
    }
    // Returning without Commit here also takes back the credit and notice made above, so they
    // cannot outlive a status change that did not happen.
    if (db_.Changes() != 1) {
        return SettleOutcome::AlreadySettled;
    }
    if (auto committed = txn.Commit(); !committed) {
        return gs::MakeUnexpected(committed.Error());
    }
    if (settledAs != nullptr) {
        *settledAs = next;
    }
    return next == DepositStatus::Paid ? SettleOutcome::Credited : SettleOutcome::Closed;
}

// With account 0 the first half of the OR is true for each row, so one statement serves both uses.
// id settles the order of rows with equal created_at.
DbResult<std::vector<DepositOrder>> Deposits::OpenOrders(int64_t account, int limit) {
    return OrdersWhere("status = 'created' AND (?1 = 0 OR account_id = ?1) ORDER BY created_at, id", account, limit);
}

DbResult<std::vector<DepositOrder>> Deposits::UnpaidOf(int64_t account, int limit) {
    return OrdersWhere("account_id = ?1 AND status IN ('created', 'failed', 'cancelled') ORDER BY id DESC", account,
                       limit);
}

// The limit is appended after the condition, so the condition has to end with its ORDER BY and may
// use ?1 only; ?2 is the limit.
DbResult<std::vector<DepositOrder>> Deposits::OrdersWhere(std::string_view condition, int64_t account, int limit) {
    auto stmt = db_.Prepare(std::string("SELECT ") + kColumns + " FROM deposit_orders WHERE " +
                            std::string(condition) + " LIMIT ?2");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, account).Bind(2, int64_t{limit});
    std::vector<DepositOrder> orders;
    while (true) {
        auto row = stmt->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        orders.push_back(ReadOrder(*stmt));
    }
    return orders;
}

}  // namespace server::store
