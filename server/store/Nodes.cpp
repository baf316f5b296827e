/*
 * Finds games whose pot still holds money and undoes them in the ledger. Open pots come from
 * summing ledger entries per order id. For each such game the net effect on every other purse is
 * read, negated and posted back, one movement per owner. Refunding at will, starting a node and
 * reaping a dead one all run this same loop, each under a transaction it commits last. Starting a
 * node also sets the ledger's fence, which reaping consults before it claims anyone.
 */
#include "server/store/Nodes.h"

#include <cctype>
#include <map>

#include "server/store/Community.h"

namespace server::store {

namespace {

// Ledger owner of the pot. It is no player, so it gets no notice and is not listed among the
// refunded accounts.
constexpr int64_t kHouse = 0;

// Tries each enum value from 0 up to Tds, so the values must stay contiguous with Tds last. A name
// that matches none reads as Pot.
Purse PurseFromName(std::string_view name) {
    for (int i = 0; i <= static_cast<int>(Purse::Tds); ++i) {
        if (PurseName(static_cast<Purse>(i)) == name) return static_cast<Purse>(i);
    }
    return Purse::Pot;
}

// A pot is open when its entries for one order id do not sum to zero. The prefix is compared with
// substr because in a LIKE pattern the '_' that node names may hold would match any character.
DbResult<std::vector<std::string>> OpenPots(Database& db, std::string_view prefix) {
    auto stmt = db.Prepare(
        "SELECT t.order_id FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE a.purse = 'pot' AND a.owner = 0 "
        "AND substr(t.order_id, 1, length(?1)) = ?1 GROUP BY t.order_id HAVING SUM(e.amount) != 0 ORDER BY t.order_id");
    if (!stmt) return gs::MakeUnexpected(stmt.Error());
    stmt->Bind(1, prefix);
    std::vector<std::string> games;
    for (;;) {
        auto row = stmt->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        games.push_back(stmt->Text(0));
    }
    return games;
}

// The game's net effect on every purse but the pot, by owner.
DbResult<std::map<int64_t, std::vector<Leg>>> NetEffects(Database& db, std::string_view gameId) {
    // Grouping by purse sends money back to the purse it came from, and purses that net to zero
    // drop out. In the map owner 0 sorts ahead of positive ids, so a commission returns to the pot
    // before players are paid from it.
    auto stmt = db.Prepare(
        "SELECT a.owner, a.purse, SUM(e.amount) FROM ledger_txns t JOIN ledger_entries e ON e.txn = t.id "
        "JOIN ledger_accounts a ON a.id = e.ledger_account WHERE t.order_id = ?1 AND a.purse != 'pot' "
        "GROUP BY a.owner, a.purse HAVING SUM(e.amount) != 0 ORDER BY a.owner, a.purse");
    if (!stmt) return gs::MakeUnexpected(stmt.Error());
    stmt->Bind(1, gameId);
    std::map<int64_t, std::vector<Leg>> byOwner;
    for (;;) {
        auto row = stmt->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        const int64_t owner = stmt->Int(0);
        // The sign is flipped to undo the effect: a purse that paid 500 into the game sums to -500
        // and gets a leg of +500.
        byOwner[owner].push_back(Leg{owner, PurseFromName(stmt->Text(1)), -stmt->Int(2)});
    }
    return byOwner;
}

// Opens no transaction itself, so the caller must hold one, or a failure halfway would leave some
// owners refunded and others not.
DbResult<std::vector<RefundedGame>> RefundAll(Store& store, std::string_view prefix, std::string_view message,
                                              int64_t now) {
    auto games = OpenPots(store.Db(), prefix);
    if (!games) return gs::MakeUnexpected(games.Error());
    std::vector<RefundedGame> refunded;
    for (const std::string& gameId : *games) {
        auto effects = NetEffects(store.Db(), gameId);
        if (!effects) return gs::MakeUnexpected(effects.Error());
        RefundedGame game{gameId, {}, 0};
        for (auto& [owner, legs] : *effects) {
            int64_t back = 0;
            for (const Leg& leg : legs) back += leg.paise;
            Movement m{TxnKind::GameRefund, owner, gameId, "success", legs};
            // The pot takes the opposite of the owner's legs so that the movement sums to zero:
            // +300 and +200 back to a player means -500 from the pot.
            m.legs.push_back(Leg{kHouse, Purse::Pot, -back});
            auto posted = store.Money().Post(m, now);
            if (!posted) {
                return gs::MakeUnexpected(DbError{"refund of " + gameId + " refused (ledger error " +
                                                  std::to_string(static_cast<int>(posted.Error())) + ")"});
            }
            // The house's share counts with its sign. With two fees of 500 and a commission of
            // 100, this adds -100, 500 and 500, giving the 900 the pot held.
            game.paise += back;
            if (owner != kHouse) {
                game.accounts.push_back(owner);
                // An empty message refunds without notices.
                if (!message.empty()) {
                    if (auto noted = AddNotice(store.Db(), owner, message, now); !noted) {
                        return gs::MakeUnexpected(noted.Error());
                    }
                }
            }
        }
        refunded.push_back(std::move(game));
    }
    return refunded;
}

}  // namespace

// The closing '-' keeps "game-a-" from matching a game of node "ab". An empty node gives "game-",
// which the ids of every named node start with as well.
std::string GameIdPrefix(std::string_view node) {
    return node.empty() ? std::string("game-") : "game-" + std::string(node) + "-";
}

bool IsValidNodeName(std::string_view node) {
    // The cast matters because isalpha is undefined for negative char values. Refusing '-' keeps a
    // name such as "a-b" from producing a prefix that starts with that of "a".
    if (node.empty() || node.size() > 32 || std::isalpha(static_cast<unsigned char>(node[0])) == 0) return false;
    for (char c : node) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_') return false;
    }
    return true;
}

DbResult<std::vector<RefundedGame>> RefundOpenPots(Store& store, std::string_view gamePrefix,
                                                   std::string_view message, int64_t now) {
    Transaction txn(store.Db());
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    auto refunded = RefundAll(store, gamePrefix, message, now);
    // One refused refund gives up the whole batch, as Commit is not reached.
    if (!refunded) return refunded;
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return refunded;
}

// Must run before the node opens games of its own: the prefix carries the name but not the epoch,
// so pots of the current run would be refunded too.
DbResult<NodeStart> RegisterNode(Store& store, std::string_view node, std::string_view message, int64_t now) {
    Transaction txn(store.Db());
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    // Every start takes the next epoch, which ends the registration of any earlier run of the name.
    auto upsert = store.Db().Prepare(
        "INSERT INTO cluster_nodes(name, number, started_at, epoch) VALUES(?1, (SELECT COALESCE(MAX(number), 0) + 1 "
        "FROM cluster_nodes), ?2, 1) ON CONFLICT(name) DO UPDATE SET started_at = excluded.started_at, "
        "reaped_by = '', reaped_at = 0, epoch = cluster_nodes.epoch + 1");
    if (!upsert) return gs::MakeUnexpected(upsert.Error());
    if (auto ran = upsert->Bind(1, node).Bind(2, now).Run(); !ran) return gs::MakeUnexpected(ran.Error());
    auto number = store.Db().Prepare("SELECT number, epoch FROM cluster_nodes WHERE name = ?1");
    if (!number) return gs::MakeUnexpected(number.Error());
    number->Bind(1, node);
    if (auto row = number->Step(); !row || !*row) {
        return gs::MakeUnexpected(row ? DbError{"node row missing"} : row.Error());
    }
    NodeStart start;
    start.number = number->Int(0);
    start.epoch = number->Int(1);
    // The new registration fences this store's money from now on (should the transaction fail, the row
    // keeps the old epoch and every movement is refused: the safe side).
    store.Money().SetFence(NodeFence{std::string(node), start.epoch});
    // These refunds post through the ledger fenced just above, so the fence has to carry the new
    // epoch before they start.
    auto refunded = RefundAll(store, GameIdPrefix(node), message, now);
    if (!refunded) return gs::MakeUnexpected(refunded.Error());
    start.refunds = std::move(*refunded);
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return start;
}

// Whether the node is really dead is for the caller to judge. byNode must not be empty, since an
// empty reaped_by means unclaimed.
DbResult<Reaping> ReapNode(Store& store, std::string_view deadNode, std::string_view byNode,
                           std::string_view message, int64_t now) {
    Transaction txn(store.Db());
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    Reaping reaping;
    // A node that was itself claimed (cut off from the bus, every peer looked dead) claims nobody.
    auto breach = store.Money().FenceBreach();
    if (!breach) return gs::MakeUnexpected(breach.Error());
    if (*breach) {
        reaping.selfClaimed = "node " + std::string(byNode) + " " + **breach;
        return reaping;
    }
    // The test on reaped_by settles a race: the first survivor changes one row, a later one
    // changes none and returns with claimed false. An unknown name ends the same way.
    auto claim = store.Db().Prepare(
        "UPDATE cluster_nodes SET reaped_by = ?2, reaped_at = ?3 WHERE name = ?1 AND reaped_by = ''");
    if (!claim) return gs::MakeUnexpected(claim.Error());
    if (auto ran = claim->Bind(1, deadNode).Bind(2, byNode).Bind(3, now).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    if (store.Db().Changes() != 1) {
        return reaping;
    }
    reaping.claimed = true;
    // Refunds share the claim's transaction, because a claim that stood without them would keep
    // other survivors from trying.
    auto refunded = RefundAll(store, GameIdPrefix(deadNode), message, now);
    if (!refunded) return gs::MakeUnexpected(refunded.Error());
    reaping.games = std::move(*refunded);
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return reaping;
}

}  // namespace server::store

namespace server::store {

DbResult<std::optional<std::string>> ClaimOnThisNode(Store& store) { return store.Money().FenceBreach(); }

DbResult<std::vector<std::string>> LiveNodes(Store& store) {
    // An empty reaped_by only says that nobody has claimed the node; one that crashed is listed
    // until it is reaped.
    auto stmt = store.Db().Prepare("SELECT name FROM cluster_nodes WHERE reaped_by = '' ORDER BY name");
    if (!stmt) return gs::MakeUnexpected(stmt.Error());
    std::vector<std::string> names;
    for (;;) {
        auto row = stmt->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        names.push_back(stmt->Text(0));
    }
    return names;
}

}  // namespace server::store
