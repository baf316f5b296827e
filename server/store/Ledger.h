#pragma once

// The money ledger: double-entry bookkeeping in integer paise. Every movement of money is one transaction
// of two or more entries whose amounts sum to zero; a balance is never stored, it is the sum of the entries
// of its ledger account. Each user has two ledger accounts, the deposit balance and the withdrawable
// balance (winnings), which may never go below zero; the house's accounts (money issued as play money,
// money from the payment gateway, commission, pots of running games) may.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/store/Database.h"

namespace server::store {

// A user's purse, or one of the house's accounts.
enum class Purse : uint8_t {
    Deposit,     // user: money deposited (or play money given), spent first on entry fees
    Winnings,    // user: withdrawable winnings
    Issued,      // house: play money handed out; goes negative by what was given
    Gateway,     // house: real money received from or paid out to the payment gateway
    Commission,  // house: the operator's share of pots
    Pot,         // house: entry fees of games in progress
    Tds,         // house: tax deducted at source from withdrawals, owed to the tax authority
    Promotions,  // house: the marketing budget that joining bonuses are paid from; goes negative by what was paid
};
std::string_view PurseName(Purse purse);
bool IsUserPurse(Purse purse);

// What a transaction was for; decides the history list it appears in.
enum class TxnKind : uint8_t { SignUpBonus, Deposit, Withdrawal, GameEntry, GameWin, GameRefund, Referral, Bonus };
inline constexpr size_t kTxnKindCount = 8;
std::string_view TxnKindName(TxnKind kind);

struct Leg {
    int64_t owner = 0;  // account id for user purses, 0 for the house
    Purse purse = Purse::Deposit;
    int64_t paise = 0;  // positive: credit to this purse; negative: debit
};

struct Movement {
    TxnKind kind = TxnKind::Deposit;
    int64_t account = 0;  // the user the transaction concerns (shown in that user's history), 0 for none
    std::string orderId;  // an outside reference (payment order, game id), may be empty
    std::string status = "success";
    std::vector<Leg> legs;
};

struct Balances {
    int64_t deposit = 0;
    int64_t winnings = 0;
    int64_t Total() const { return deposit + winnings; }
};

// One transaction as one user sees it.
struct HistoryRow {
    int64_t txnId = 0;
    TxnKind kind = TxnKind::Deposit;
    std::string orderId;
    std::string status;
    int64_t createdAt = 0;  // unix seconds
    int64_t paise = 0;      // the sum of this user's legs: negative when money left the user
    bool unpaidOrder = false;  // not a transaction: a deposit order that moved no money (txnId is its id)
};

struct InvariantReport {
    bool ok = true;
    std::vector<std::string> problems;  // one line per violation
};

// Fenced: the node of a cluster that posted no longer holds its registration (see Ledger::SetFence).
enum class PostError : uint8_t { Unbalanced, Empty, Insufficient, Database, Fenced };

// A node's registration in the cluster's store: its name and the epoch its last start was given. A survivor
// that claims the node as dead, or a later start of the same name, ends the registration.
struct NodeFence {
    std::string node;
    int64_t epoch = 0;
};

class Ledger {
  public:
    explicit Ledger(Database& db) : db_(db) {}

    // Records the movement as one transaction; returns its id. Refuses a movement whose legs do not sum to
    // zero, one with fewer than two legs, and one that would leave a user purse below zero (nothing is
    // written then). Safe inside a caller's transaction (it uses a savepoint).
    gs::Expected<int64_t, PostError> Post(const Movement& movement, int64_t now);

    // A node of a cluster fences its money with its registration: from then on every movement first checks,
    // inside the same serialized write transaction that writes it, that the node still holds this
    // registration, and is refused (Fenced, nothing written) once a survivor has claimed the node or a later
    // start has registered it anew. So money a survivor refunded for a node it thought dead is never also
    // paid by that node.
    void SetFence(NodeFence fence) {
        fence_ = std::move(fence);
        fenceRefusal_.clear();
    }
    // No fence: a single server, or a tool that acts for the cluster's operator.
    void ClearFence() { fence_.reset(); }
    const std::optional<NodeFence>& Fence() const { return fence_; }
    // Why this node may no longer move money ("claimed by beta", "registered anew"), or nothing while it
    // may (always nothing without a fence). Read inside the caller's transaction when one is open.
    DbResult<std::optional<std::string>> FenceBreach();
    // The reason of the last refusal for the fence (empty before any).
    const std::string& FenceRefusal() const { return fenceRefusal_; }
    // Called on the store's thread each time a movement is refused for the fence, with the reason.
    std::function<void(const std::string& reason)> onFenced;

    DbResult<Balances> BalancesOf(int64_t account);
    DbResult<int64_t> BalanceOf(int64_t owner, Purse purse);
    // The sum of the user's legs per kind of transaction (index: TxnKind), e.g. total winnings.
    DbResult<std::array<int64_t, kTxnKindCount>> TotalsOf(int64_t account);
    // The user's transactions, newest first.
    DbResult<std::vector<HistoryRow>> HistoryOf(int64_t account, int limit);
    // Checks the whole ledger: each transaction sums to zero and has two legs or more, all entries sum to
    // zero, and no user purse is negative.
    DbResult<InvariantReport> CheckInvariant();

  private:
    DbResult<int64_t> PurseId(int64_t owner, Purse purse);
    Database& db_;
    std::optional<NodeFence> fence_;
    std::string fenceRefusal_;
};

}  // namespace server::store
