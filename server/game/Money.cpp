/*
 * Moves the money of a game through the ledger. CollectFees brings entry fees into the house's
 * pot, then either PayOut empties it into prizes and commission or Refund sends the fees back
 * along the purses they came from. RefundInterruptedGames finds pots that were never emptied and
 * rebuilds the fees from the ledger alone. The game id serves as order id on each movement, which
 * is what ties a game's entries together.
 */
#include "server/game/Money.h"

#include <algorithm>
#include <map>
#include <string>

#include "server/net/Log.h"
#include "server/store/Community.h"

namespace server::game {

using store::Leg;
using store::Movement;
using store::Purse;
using store::TxnKind;

namespace {

// Ledger owner of the pot and commission purses; a seat with this account id is played on the
// house's money.
constexpr int64_t kHouse = 0;

// `fenced`, when given, tells whether the store refused the movement for this node's fence.
bool Post(store::Store& store, const Movement& movement, int64_t now, bool* fenced = nullptr) {
    // This early success leaves `fenced` untouched, so callers initialise it themselves.
    if (movement.legs.size() < 2) return true;  // nothing moves
    auto posted = store.Money().Post(movement, now);
    if (fenced != nullptr) *fenced = !posted && posted.Error() == store::PostError::Fenced;
    if (!posted && posted.Error() == store::PostError::Fenced) {
        net::LogError("REFUSED " + std::string(store::TxnKindName(movement.kind)) + " of game " + movement.orderId +
                      " for account " + std::to_string(movement.account) + ": " + store.Money().FenceRefusal() +
                      "; a survivor refunds this node's games, so nothing was written");
    } else if (!posted) {
        net::LogError("ledger refused a movement of " + movement.orderId + " (error " +
                      std::to_string(static_cast<int>(posted.Error())) + ")");
    }
    return posted.HasValue();
}

// A win is counted in games_won and in one of the two mode columns, chosen by pointsMode; a loss
// only raises total_games.
bool CountGame(store::Store& store, int64_t account, bool won, bool pointsMode) {
    auto stmt = store.Db().Prepare(
        "UPDATE accounts SET total_games = total_games + 1, games_won = games_won + ?2, "
        "classic_wins = classic_wins + ?3, point_wins = point_wins + ?4 WHERE id = ?1");
    if (!stmt) return false;
    const int64_t w = won ? 1 : 0;
    stmt->Bind(1, account).Bind(2, w).Bind(3, pointsMode ? 0 : w).Bind(4, pointsMode ? w : 0);
    return stmt->Run().HasValue();
}

// Shows decimals only when there are any: 12300 gives 123, 12305 gives 123.05 and 12350 gives
// 123.50. The extra zero is needed because a remainder of 5 would otherwise read as .5.
std::string RupeesText(int64_t paise) {
    std::string text = "\u20B9" + std::to_string(paise / 100);
    if (paise % 100 != 0) {
        const int64_t part = paise % 100;
        text += (part < 10 ? ".0" : ".") + std::to_string(part);
    }
    return text;
}

}  // namespace

std::string InterruptedRefundNotice(int64_t paise) {
    return "Your entry fee of " + RupeesText(paise) + " for an interrupted game was refunded.";
}

// Returns the number of games refunded, or -1 on a database or posting failure. Each game commits
// on its own, so games refunded before a failure stay refunded, and a second run passes over them
// because their pots now sum to zero.
int RefundInterruptedGames(store::Store& store, int64_t now) {
    const std::string kinds = "('" + std::string(store::TxnKindName(TxnKind::GameEntry)) + "', '" +
                              std::string(store::TxnKindName(TxnKind::GameWin)) + "', '" +
                              std::string(store::TxnKindName(TxnKind::GameRefund)) + "')";
    // Entries add to the pot, wins and refunds take from it, so a settled game sums to zero: two
    // fees of 5000 bring 10000, a prize of 9000 and a commission of 1000 take it out. Only games
    // with something left are returned.
    auto games = store.Db().Prepare(
        "SELECT t.order_id, SUM(e.amount) FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE a.owner = 0 AND a.purse = 'pot' AND t.kind IN " +
        kinds + " GROUP BY t.order_id HAVING SUM(e.amount) != 0");
    if (!games) return -1;
    // The list is read to its end before any refund is written, so the query never runs over rows
    // that the loop below is adding.
    std::vector<std::pair<std::string, int64_t>> open;
    for (;;) {
        auto row = games->Step();
        if (!row) return -1;
        if (!*row) break;
        open.emplace_back(games->Text(0), games->Int(1));
    }
    int refunded = 0;
    for (const auto& [gameId, pot] : open) {
        auto legs = store.Db().Prepare(
            "SELECT a.owner, a.purse, SUM(e.amount) FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
            "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE t.order_id = ?1 AND t.kind IN " +
            kinds + " AND a.purse != 'pot' GROUP BY a.owner, a.purse");
        if (!legs) return -1;
        legs->Bind(1, gameId);
        // Each owner's fee: what left its purses for this game and has not come back.
        std::map<int64_t, std::vector<store::Leg>> back;
        int64_t total = 0;
        for (;;) {
            auto row = legs->Step();
            if (!row) return -1;
            if (!*row) break;
            const int64_t owner = legs->Int(0);
            const std::string purse = legs->Text(1);
            const int64_t net = legs->Int(2);
            // A purse that got back as much as it gave, or more, is owed nothing.
            if (net >= 0) continue;
            // Whatever is neither deposit nor winnings is treated as commission, the purse that
            // house seats pay from.
            const Purse to = purse == store::PurseName(Purse::Deposit)    ? Purse::Deposit
                             : purse == store::PurseName(Purse::Winnings) ? Purse::Winnings
                                                                          : Purse::Commission;
            back[owner].push_back({owner, to, -net});
            total += -net;
        }
        // Catches games that were partly paid out. With two deposit fees of 5000 and a prize of
        // 8000 already posted, the pot holds 2000, yet the deposit purses still show 10000 spent,
        // because prizes go to the winnings purse.
        if (total != pot) {
            // Not the shape of fees waiting for a result: left for the operator rather than guessed at.
            net::LogError("game " + gameId + " holds " + std::to_string(pot) +
                          " paise in the pot but its fees sum to " + std::to_string(total) + "; not refunded");
            continue;
        }
        store::Transaction txn(store.Db());
        if (!txn.Began()) return -1;
        bool ok = true;
        for (const auto& [owner, purses] : back) {
            int64_t paise = 0;
            // One movement per owner, whose positive legs are balanced by a single pot leg.
            Movement m{TxnKind::GameRefund, owner, gameId, "interrupted", {}};
            for (const store::Leg& leg : purses) {
                m.legs.push_back(leg);
                paise += leg.paise;
            }
            m.legs.push_back({kHouse, Purse::Pot, -paise});
            ok = ok && Post(store, m, now);
            // The house has no player to notify. A notice that fails also stops the commit, so a
            // player's refund and its message are stored together.
            if (ok && owner != kHouse) {
                ok = store::AddNotice(store.Db(), owner, InterruptedRefundNotice(paise), now).HasValue();
            }
        }
        if (!ok || !txn.Commit()) return -1;
        net::LogInfo("game " + gameId + " was interrupted: " + std::to_string(pot) + " paise of fees refunded");
        ++refunded;
    }
    return refunded;
}

// Charges are handled one by one, and a seat that cannot pay does not undo the others; outcomes
// keep the order of the charges. The caller decides from `paid` whether the game goes on, and
// Refund later relies on the recorded purse split.
std::vector<FeeOutcome> CollectFees(store::Store& store, const std::string& gameId,
                                    const std::vector<FeeCharge>& charges, int64_t now) {
    std::vector<FeeOutcome> outcomes;
    for (const FeeCharge& c : charges) {
        FeeOutcome o{c.name, c.accountId, false, 0, 0};
        Movement m{TxnKind::GameEntry, c.accountId, gameId, "success", {}};
        if (c.paise <= 0) {
            // A free seat counts as paid with both amounts at zero, so Refund passes over it.
            o.paid = true;
        } else if (c.accountId == kHouse) {
            m.legs = {{kHouse, Purse::Commission, -c.paise}, {kHouse, Purse::Pot, c.paise}};
            o.paid = Post(store, m, now);
            // For a house seat this field holds the whole fee although it came from the commission
            // purse; Refund checks the account and sends it back there.
            o.fromDeposit = o.paid ? c.paise : 0;
        } else if (auto balances = store.Money().BalancesOf(c.accountId); balances && balances->Total() >= c.paise) {
            // Deposit money is spent before winnings: a fee of 50000 with 30000 on deposit takes
            // 30000 there and 20000 from winnings. Zero legs are left out.
            const int64_t deposit = std::min(balances->deposit, c.paise);
            const int64_t winnings = c.paise - deposit;
            if (deposit > 0) m.legs.push_back({c.accountId, Purse::Deposit, -deposit});
            if (winnings > 0) m.legs.push_back({c.accountId, Purse::Winnings, -winnings});
            m.legs.push_back({kHouse, Purse::Pot, c.paise});
            // `fenced` lets the caller tell a refusal of this node from a lack of money.
            o.paid = Post(store, m, now, &o.fenced);
            if (o.paid) {
                o.fromDeposit = deposit;
                o.fromWinnings = winnings;
            }
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

// Prizes, game counts and the house's share belong to one transaction; the first failure returns
// before the commit, so a payout is not stored in part.
bool PayOut(store::Store& store, const PayoutJob& job, int64_t now) {
    store::Transaction txn(store.Db());
    if (!txn.Began()) return false;
    // Prizes won by house seats are added to the house's share and posted as one movement, with no
    // game counted for them.
    int64_t toHouse = job.housePaise;
    const bool pointsMode = ludo::rules::HasPoints(job.mode);
    for (const PrizePayment& p : job.prizes) {
        if (p.accountId == kHouse) {
            toHouse += p.paise;
            continue;
        }
        if (p.paise > 0) {
            Movement m{TxnKind::GameWin, p.accountId, job.gameId, "success", {}};
            m.legs = {{kHouse, Purse::Pot, -p.paise}, {p.accountId, Purse::Winnings, p.paise}};
            if (!Post(store, m, now)) return false;
        }
        // Runs for players without a prize too, since a lost game also counts; only first place is
        // a win, even where several places are paid.
        if (!CountGame(store, p.accountId, p.place == 1, pointsMode)) return false;
    }
    if (toHouse != 0) {
        Movement m{TxnKind::GameWin, kHouse, job.gameId, "success", {}};
        m.legs = {{kHouse, Purse::Pot, -toHouse}, {kHouse, Purse::Commission, toHouse}};
        if (!Post(store, m, now)) return false;
    }
    return txn.Commit().HasValue();
}

// Returns the collected fees in one transaction, each to the purses recorded in its outcome.
// Unpaid and free seats are skipped, so a list without paid fees just commits and succeeds.
bool Refund(store::Store& store, const RefundJob& job, int64_t now) {
    store::Transaction txn(store.Db());
    if (!txn.Began()) return false;
    for (const FeeOutcome& f : job.fees) {
        const int64_t paise = f.fromDeposit + f.fromWinnings;
        if (!f.paid || paise <= 0) continue;
        Movement m{TxnKind::GameRefund, f.accountId, job.gameId, "success", {{kHouse, Purse::Pot, -paise}}};
        if (f.accountId == kHouse) {
            m.legs.push_back({kHouse, Purse::Commission, paise});
        } else {
            if (f.fromDeposit > 0) m.legs.push_back({f.accountId, Purse::Deposit, f.fromDeposit});
            if (f.fromWinnings > 0) m.legs.push_back({f.accountId, Purse::Winnings, f.fromWinnings});
        }
        if (!Post(store, m, now)) return false;
    }
    return txn.Commit().HasValue();
}

}  // namespace server::game
