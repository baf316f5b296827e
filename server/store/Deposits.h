#pragma once

// Deposit orders: what the server asked the payment gateway to collect, and their settlement. An order
// is created before the player pays and settled exactly once, from the gateway's own answer about it
// (never from what a client reports): a paid order credits its amount to the player's deposit purse in
// the same database transaction that marks it paid, so a second report of the same order finds it
// settled and credits nothing. Failed and cancelled orders move no money.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Database.h"
#include "server/store/Ledger.h"

namespace server::store {

enum class DepositStatus : uint8_t { Created, Paid, Failed, Cancelled };
std::string_view DepositStatusName(DepositStatus status);

struct DepositOrder {
    int64_t id = 0;
    std::string orderId;  // ours, unique
    int64_t account = 0;
    int64_t paise = 0;
    std::string payType;         // "upi" or "web"
    std::string gatewayOrderId;  // the gateway's id for the same order
    DepositStatus status = DepositStatus::Created;
    int64_t txn = 0;  // the ledger transaction of the credit, 0 while none
    int64_t createdAt = 0;
    int64_t settledAt = 0;
};

// What the gateway says about an order.
enum class GatewayState : uint8_t { Pending, Paid, Failed, Cancelled };
struct GatewayVerdict {
    GatewayState state = GatewayState::Pending;
    int64_t paidPaise = 0;  // what was collected when paid
};

enum class SettleOutcome : uint8_t {
    Credited,        // paid: the amount is now in the deposit purse
    Closed,          // failed or cancelled: recorded, nothing credited
    AlreadySettled,  // settled earlier: nothing changes
    Pending,         // the gateway has no final answer yet: nothing changes
    AmountMismatch,  // the gateway collected another amount: nothing credited, the order stays open
    NotFound,        // no such order, or another player's
};

class Deposits {
  public:
    Deposits(Database& db, Ledger& ledger) : db_(db), ledger_(ledger) {}

    // A new open order of `paise` for the account, under a fresh random order id.
    DbResult<DepositOrder> Create(int64_t account, int64_t paise, std::string_view payType, int64_t now);
    DbResult<void> SetGatewayOrder(std::string_view orderId, std::string_view gatewayOrderId);
    DbResult<std::optional<DepositOrder>> Find(std::string_view orderId);
    // Settles the order from the gateway's verdict, once (see above). `account` 0 settles whoever's order it
    // is (the gateway's notification and reconciliation); otherwise another player's order is NotFound. A
    // non-empty `creditNotice` is left to the player as a personal notice in the same transaction as the
    // credit, when there is one. `settledAs`, when given, receives the order's status after the call.
    DbResult<SettleOutcome> Settle(std::string_view orderId, int64_t account, const GatewayVerdict& verdict,
                                   int64_t now, std::string_view creditNotice = {},
                                   DepositStatus* settledAs = nullptr);
    // Open (unsettled) orders, oldest first: of one account, or of everyone when `account` is 0.
    DbResult<std::vector<DepositOrder>> OpenOrders(int64_t account, int limit);
    // The account's orders that credited nothing: open ones (pending) as well as failed and cancelled ones,
    // newest first (paid ones are in the ledger's history).
    DbResult<std::vector<DepositOrder>> UnpaidOf(int64_t account, int limit);

  private:
    // The orders matching `condition` (SQL after WHERE, with its ORDER BY; ?1 is `account`), at most
    // `limit`. The condition is always one of this file's constants, never outside input.
    DbResult<std::vector<DepositOrder>> OrdersWhere(std::string_view condition, int64_t account, int limit);

    Database& db_;
    Ledger& ledger_;
};

}  // namespace server::store
