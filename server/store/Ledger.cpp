/*
 * Writes money movements as sets of entries that sum to zero and derives balances by summing them.
 * Post does the writing: it checks the legs, opens a savepoint, checks the node's fence, inserts
 * the transaction and its entries, and releases the savepoint only if no step failed. A return
 * before that release undoes the whole movement while leaving a caller's own transaction open. The
 * query methods read the same tables, and CheckInvariant recomputes from them the rules that Post
 * enforces. Purses and kinds are stored as text, through name tables indexed by enum value.
 */
#include "server/store/Ledger.h"

#include <map>

namespace server::store {

namespace {

// A savepoint nests inside a caller's transaction and is a transaction of its own otherwise.
class Savepoint {
  public:
    explicit Savepoint(Database& db) : db_(db) { began_ = db_.Exec("SAVEPOINT ledger_post").HasValue(); }
    // ROLLBACK TO undoes the work but keeps the savepoint itself open, so RELEASE has to follow to
    // remove it.
    ~Savepoint() {
        if (began_ && !released_) {
            (void)db_.Exec("ROLLBACK TO ledger_post");
            (void)db_.Exec("RELEASE ledger_post");
        }
    }
    bool Began() const { return began_; }
    bool Release() {
        released_ = db_.Exec("RELEASE ledger_post").HasValue();
        return released_;
    }

  private:
    Database& db_;
    bool began_ = false;
    bool released_ = false;
};

// Indexed by Purse value, so the order must follow the enum: Purse::Tds is 6 and finds "tds". The
// words are stored in ledger_accounts, and SQL below spells out 'deposit' and 'winnings'.
constexpr std::string_view kPurseNames[] = {"deposit", "winnings", "issued", "gateway", "commission", "pot", "tds", "promotions"};
constexpr std::string_view kKindNames[] = {"signup_bonus", "deposit",     "withdrawal", "game_entry",
                                           "game_win",     "game_refund", "referral",   "bonus"};

TxnKind KindFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKindNames); ++i) {
        if (kKindNames[i] == name) {
            return static_cast<TxnKind>(i);
        }
    }
    return TxnKind::Deposit;
}

}  // namespace

std::string_view PurseName(Purse purse) { return kPurseNames[static_cast<size_t>(purse)]; }

// Post keeps these purses from going below zero. The SQL in TotalsOf, HistoryOf and CheckInvariant
// lists the same two by name and must change with this.
bool IsUserPurse(Purse purse) { return purse == Purse::Deposit || purse == Purse::Winnings; }

std::string_view TxnKindName(TxnKind kind) { return kKindNames[static_cast<size_t>(kind)]; }

// Creates the ledger account on first use, then looks it up. LastInsertId could not replace the
// SELECT, because an ignored insert leaves it at some earlier row.
DbResult<int64_t> Ledger::PurseId(int64_t owner, Purse purse) {
    auto insert = db_.Prepare("INSERT OR IGNORE INTO ledger_accounts(owner, purse) VALUES(?1, ?2)");
    if (!insert) {
        return gs::MakeUnexpected(insert.Error());
    }
    if (auto ran = insert->Bind(1, owner).Bind(2, PurseName(purse)).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    auto select = db_.Prepare("SELECT id FROM ledger_accounts WHERE owner = ?1 AND purse = ?2");
    if (!select) {
        return gs::MakeUnexpected(select.Error());
    }
    select->Bind(1, owner).Bind(2, PurseName(purse));
    auto row = select->Step();
    if (!row || !*row) {
        return gs::MakeUnexpected(DbError{"ledger account missing"});
    }
    return select->Int(0);
}

gs::Expected<int64_t, PostError> Ledger::Post(const Movement& movement, int64_t now) {
    if (movement.legs.size() < 2) {
        return gs::MakeUnexpected(PostError::Empty);
    }
    int64_t sum = 0;
    for (const Leg& leg : movement.legs) {
        sum += leg.paise;
    }
    if (sum != 0) {
        return gs::MakeUnexpected(PostError::Unbalanced);
    }
    Savepoint savepoint(db_);
    if (!savepoint.Began()) {
        return gs::MakeUnexpected(PostError::Database);
    }
    if (fence_) {
        auto breach = FenceBreach();
        if (!breach) {
            return gs::MakeUnexpected(PostError::Database);
        }
        if (*breach) {
            fenceRefusal_ = "node " + fence_->node + " " + **breach;
            // The savepoint is still open during the callback, so anything it wrote through this
            // connection would be rolled back with the movement.
            if (onFenced) {
                onFenced(fenceRefusal_);
            }
            return gs::MakeUnexpected(PostError::Fenced);
        }
    }
    auto txn = db_.Prepare(
        "INSERT INTO ledger_txns(kind, account, order_id, status, created_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5)");
    if (!txn || !txn->Bind(1, TxnKindName(movement.kind))
                     .Bind(2, movement.account)
                     .Bind(3, movement.orderId)
                     .Bind(4, movement.status)
                     .Bind(5, now)
                     .Run()) {
        return gs::MakeUnexpected(PostError::Database);
    }
    // Taken before the loop, because the inserts made there change what LastInsertId returns.
    const int64_t txnId = db_.LastInsertId();
    for (const Leg& leg : movement.legs) {
        auto purse = PurseId(leg.owner, leg.purse);
        if (!purse) {
            return gs::MakeUnexpected(PostError::Database);
        }
        auto entry = db_.Prepare("INSERT INTO ledger_entries(txn, ledger_account, amount) VALUES(?1, ?2, ?3)");
        if (!entry || !entry->Bind(1, txnId).Bind(2, *purse).Bind(3, leg.paise).Run()) {
            return gs::MakeUnexpected(PostError::Database);
        }
        // The entry is already inserted, so the sum includes it: 300 in the purse and a leg of
        // -500 give -200, and the movement is refused. Legs are judged in order, so a later credit
        // to the same purse does not help: -500 then +400 fails, while +400 then -500 ends at 200
        // and passes.
        if (IsUserPurse(leg.purse) && leg.paise < 0) {
            auto balance = BalanceOf(leg.owner, leg.purse);
            if (!balance) {
                return gs::MakeUnexpected(PostError::Database);
            }
            if (*balance < 0) {
                return gs::MakeUnexpected(PostError::Insufficient);
            }
        }
    }
    // Inside a caller's transaction this only merges the movement into it; the entries become
    // permanent when the caller commits.
    if (!savepoint.Release()) {
        return gs::MakeUnexpected(PostError::Database);
    }
    return txnId;
}

DbResult<std::optional<std::string>> Ledger::FenceBreach() {
    if (!fence_) {
        return std::optional<std::string>();
    }
    auto stmt = db_.Prepare("SELECT reaped_by, epoch FROM cluster_nodes WHERE name = ?1");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, fence_->node);
    auto row = stmt->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    if (!*row) {
        return std::optional<std::string>("is not registered");
    }
    if (const std::string by = stmt->Text(0); !by.empty()) {
        return std::optional<std::string>("was claimed as dead by node " + by);
    }
    // A difference either way counts, not just a higher epoch: a fence of 3 is broken by a stored
    // 4.
    if (stmt->Int(1) != fence_->epoch) {
        return std::optional<std::string>("was registered anew by a later start");
    }
    return std::optional<std::string>();
}

// An aggregate without GROUP BY returns one row even when nothing matches, so only errors are
// checked, and COALESCE turns the null sum of a purse without entries into 0. Asking does not
// create a ledger account.
DbResult<int64_t> Ledger::BalanceOf(int64_t owner, Purse purse) {
    auto stmt = db_.Prepare(
        "SELECT COALESCE(SUM(e.amount), 0) FROM ledger_entries e JOIN ledger_accounts a ON a.id = e.ledger_account "
        "WHERE a.owner = ?1 AND a.purse = ?2");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, owner).Bind(2, PurseName(purse));
    auto row = stmt->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    return stmt->Int(0);
}

DbResult<Balances> Ledger::BalancesOf(int64_t account) {
    auto deposit = BalanceOf(account, Purse::Deposit);
    if (!deposit) {
        return gs::MakeUnexpected(deposit.Error());
    }
    auto winnings = BalanceOf(account, Purse::Winnings);
    if (!winnings) {
        return gs::MakeUnexpected(winnings.Error());
    }
    return Balances{*deposit, *winnings};
}

// Rows are chosen by who owns the purse, not by the transaction's account. Kinds the user has no
// entries for stay 0, and the sums are signed: a withdrawal of 200 counts as -200.
DbResult<std::array<int64_t, kTxnKindCount>> Ledger::TotalsOf(int64_t account) {
    auto stmt = db_.Prepare(
        "SELECT t.kind, COALESCE(SUM(e.amount), 0) FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE a.owner = ?1 AND a.purse IN ('deposit', 'winnings') "
        "GROUP BY t.kind");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, account);
    std::array<int64_t, kTxnKindCount> totals{};
    for (;;) {
        auto row = stmt->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        totals[static_cast<size_t>(KindFromName(stmt->Text(0)))] += stmt->Int(1);
    }
    return totals;
}

// Transactions are chosen by their account column, so one that only touches this user's purse
// under another account is not listed, while one with no leg of this user shows 0.
DbResult<std::vector<HistoryRow>> Ledger::HistoryOf(int64_t account, int limit) {
    auto stmt = db_.Prepare(
        "SELECT t.id, t.kind, t.order_id, t.status, t.created_at, "
        "COALESCE((SELECT SUM(e.amount) FROM ledger_entries e JOIN ledger_accounts a ON a.id = e.ledger_account "
        "WHERE e.txn = t.id AND a.owner = ?1 AND a.purse IN ('deposit', 'winnings')), 0) "
        "FROM ledger_txns t WHERE t.account = ?1 ORDER BY t.id DESC LIMIT ?2");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    stmt->Bind(1, account).Bind(2, limit);
    std::vector<HistoryRow> rows;
    for (;;) {
        auto row = stmt->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        rows.push_back(HistoryRow{stmt->Int(0), KindFromName(stmt->Text(1)), stmt->Text(2), stmt->Text(3), stmt->Int(4),
                                  stmt->Int(5)});
    }
    return rows;
}

// Violations are collected in the report; an error is returned only when a query fails.
DbResult<InvariantReport> Ledger::CheckInvariant() {
    InvariantReport report;
    auto add = [&](std::string line) {
        report.ok = false;
        report.problems.push_back(std::move(line));
    };
    // The LEFT JOIN keeps transactions without entries. Their sum is null, which != 0 would not
    // catch, hence the IS NULL test. A lone entry of 500 fails both on its sum and on its count.
    auto unbalanced = db_.Prepare(
        "SELECT t.id, COALESCE(SUM(e.amount), 0), COUNT(e.id) FROM ledger_txns t "
        "LEFT JOIN ledger_entries e ON e.txn = t.id GROUP BY t.id HAVING SUM(e.amount) IS NULL "
        "OR SUM(e.amount) != 0 OR COUNT(e.id) < 2");
    if (!unbalanced) {
        return gs::MakeUnexpected(unbalanced.Error());
    }
    for (;;) {
        auto row = unbalanced->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        add("transaction " + std::to_string(unbalanced->Int(0)) + " sums to " + std::to_string(unbalanced->Int(1)) +
            " over " + std::to_string(unbalanced->Int(2)) + " entries");
    }
    // Can also catch entries whose transaction row does not exist, which the query above cannot
    // see because it starts from ledger_txns.
    auto total = db_.Prepare("SELECT COALESCE(SUM(amount), 0) FROM ledger_entries");
    if (!total) {
        return gs::MakeUnexpected(total.Error());
    }
    if (auto row = total->Step(); !row) {
        return gs::MakeUnexpected(row.Error());
    }
    if (total->Int(0) != 0) {
        add("all entries sum to " + std::to_string(total->Int(0)));
    }
    // The inner join leaves out accounts without entries, whose balance is zero.
    auto negative = db_.Prepare(
        "SELECT a.owner, a.purse, SUM(e.amount) FROM ledger_accounts a JOIN ledger_entries e ON e.ledger_account = "
        "a.id WHERE a.purse IN ('deposit', 'winnings') GROUP BY a.id HAVING SUM(e.amount) < 0");
    if (!negative) {
        return gs::MakeUnexpected(negative.Error());
    }
    for (;;) {
        auto row = negative->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        if (!*row) {
            break;
        }
        add("account " + std::to_string(negative->Int(0)) + " " + negative->Text(1) + " balance is " +
            std::to_string(negative->Int(2)));
    }
    return report;
}

}  // namespace server::store
