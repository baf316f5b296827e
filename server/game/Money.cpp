/*
 * Moves a game's money between purses as ledger movements whose legs sum to zero. CollectFees
 * fills the pot and records which purse each fee came from; Refund uses that record to reverse it,
 * and PayOut empties the pot to winners and house. Account 0 is the house, which also stands for
 * bots. PayOut and Refund each run in one database transaction, whereas CollectFees lets each
 * charge succeed or fail alone.
 */
#include "server/game/Money.h"

#include <algorithm>
#include <string>

#include "server/net/Log.h"

namespace server::game {

using store::Leg;
using store::Movement;
using store::Purse;
using store::TxnKind;

namespace {

constexpr int64_t kHouse = 0;

bool Post(store::Store& store, const Movement& movement, int64_t now) {
    if (movement.legs.size() < 2) return true;  // nothing moves
    auto posted = store.Money().Post(movement, now);
    if (!posted) {
        net::LogError("ledger refused a movement of " + movement.orderId + " (error " +
                      std::to_string(static_cast<int>(posted.Error())) + ")");
    }
    return posted.HasValue();
}

// A win counts in games_won and in just one of the two per-mode columns: a won points game adds 1
// to point_wins and 0 to classic_wins.
bool CountGame(store::Store& store, int64_t account, bool won, bool pointsMode) {
    auto stmt = store.Db().Prepare(
        "UPDATE accounts SET total_games = total_games + 1, games_won = games_won + ?2, "
        "classic_wins = classic_wins + ?3, point_wins = point_wins + ?4 WHERE id = ?1");
    if (!stmt) return false;
    const int64_t w = won ? 1 : 0;
    stmt->Bind(1, account).Bind(2, w).Bind(3, pointsMode ? 0 : w).Bind(4, pointsMode ? w : 0);
    return stmt->Run().HasValue();
}

}  // namespace

std::vector<FeeOutcome> CollectFees(store::Store& store, const std::string& gameId,
                                    const std::vector<FeeCharge>& charges, int64_t now) {
    std::vector<FeeOutcome> outcomes;
    for (const FeeCharge& c : charges) {
        // Starts as unpaid with zero amounts, so a charge that fails needs no further handling.
        FeeOutcome o{c.name, c.accountId, false, 0, 0};
        Movement m{TxnKind::GameEntry, c.accountId, gameId, "success", {}};
        // A free seat counts as paid without a ledger entry, and its zero amounts make Refund skip
        // it.
        if (c.paise <= 0) {
            o.paid = true;
        } else if (c.accountId == kHouse) {
            m.legs = {{kHouse, Purse::Commission, -c.paise}, {kHouse, Purse::Pot, c.paise}};
            o.paid = Post(store, m, now);
            // The stake came from Commission, but it is noted here so that Refund finds the amount
            // in the same sum as for players.
            o.fromDeposit = o.paid ? c.paise : 0;
        } else if (auto balances = store.Money().BalancesOf(c.accountId); balances && balances->Total() >= c.paise) {
            // With 300 in deposit and a fee of 400, 300 comes from deposit and 100 from winnings;
            // the pot leg of 400 balances them.
            const int64_t deposit = std::min(balances->deposit, c.paise);
            const int64_t winnings = c.paise - deposit;
            if (deposit > 0) m.legs.push_back({c.accountId, Purse::Deposit, -deposit});
            if (winnings > 0) m.legs.push_back({c.accountId, Purse::Winnings, -winnings});
            m.legs.push_back({kHouse, Purse::Pot, c.paise});
            o.paid = Post(store, m, now);
            if (o.paid) {
                o.fromDeposit = deposit;
                o.fromWinnings = winnings;
            }
        }
        outcomes.push_back(o);
    }
    return outcomes;
}

bool PayOut(store::Store& store, const PayoutJob& job, int64_t now) {
    store::Transaction txn(store.Db());
    if (!txn.Began()) return false;
    int64_t toHouse = job.housePaise;
    const bool pointsMode = ludo::rules::HasPoints(job.mode);
    for (const PrizePayment& p : job.prizes) {
        if (p.accountId == kHouse) {
            // Bot prizes join the house's share and are posted once after the loop: a share of 100
            // and a bot prize of 200 make one movement of 300. The house gets no game statistics.
            toHouse += p.paise;
            continue;
        }
        if (p.paise > 0) {
            Movement m{TxnKind::GameWin, p.accountId, job.gameId, "success", {}};
            m.legs = {{kHouse, Purse::Pot, -p.paise}, {p.accountId, Purse::Winnings, p.paise}};
            if (!Post(store, m, now)) return false;
        }
        // Outside the test above, so a listed player with no prize still has the game counted.
        if (!CountGame(store, p.accountId, p.place == 1, pointsMode)) return false;
    }
    if (toHouse != 0) {
        Movement m{TxnKind::GameWin, kHouse, job.gameId, "success", {}};
        m.legs = {{kHouse, Purse::Pot, -toHouse}, {kHouse, Purse::Commission, toHouse}};
        if (!Post(store, m, now)) return false;
    }
    return txn.Commit().HasValue();
}

bool Refund(store::Store& store, const RefundJob& job, int64_t now) {
    store::Transaction txn(store.Db());
    if (!txn.Began()) return false;
    for (const FeeOutcome& f : job.fees) {
        // A fee taken as 300 deposit and 100 winnings leaves the pot as 400 and returns as the
        // same 300 and 100, so deposit money does not turn into winnings.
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
