/*
 * Records in SQLite which node hosts each private table code, which node is home to a contest
 * start, and who has joined that start. Functions that need one statement take the Database and
 * rely on that statement alone, while the two that must change several tables together take the
 * Store and open a Transaction on its database. Contest entries hold no node of their own: they
 * are tied to a node through the contest_homes row of the same instance. Whoever deletes homes
 * must therefore delete their entries first, while the homes can still be looked up.
 */
#include "server/store/TableDirectory.h"

namespace server::store {

namespace {

// Measured against a contest's start_at, not the time its row was written. The comparison is
// strict, so a start exactly 86400 seconds old is still kept.
constexpr int64_t kContestRowsKeptSeconds = 24 * 60 * 60;

// For statements whose sole parameter is the text ?1 and that return no rows.
DbResult<void> RunWith(Database& db, std::string_view sql, std::string_view text) {
    auto stmt = db.Prepare(sql);
    if (!stmt) return gs::MakeUnexpected(stmt.Error());
    return stmt->Bind(1, text).Run();
}

}  // namespace

DbResult<bool> ClaimPrivateCode(Database& db, std::string_view code, std::string_view node, std::string_view room,
                                int64_t now) {
    // OR IGNORE turns a clash with a code already recorded into an insert of no row instead of an
    // error. The claim is thus a single statement, with no gap between a look-up and a write in
    // which another node could take the code.
    auto insert =
        db.Prepare("INSERT OR IGNORE INTO private_codes(code, node, room, created_at) VALUES(?1, ?2, ?3, ?4)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    if (auto ran = insert->Bind(1, code).Bind(2, node).Bind(3, room).Bind(4, now).Run(); !ran) {
        return gs::MakeUnexpected(ran.Error());
    }
    // One changed row means the claim was made, none means the insert was ignored. The count
    // belongs to the latest write on this connection, so it has to be read before another
    // statement runs.
    return db.Changes() == 1;
}

DbResult<std::optional<std::string>> PrivateCodeHome(Database& db, std::string_view code) {
    auto select = db.Prepare("SELECT node FROM private_codes WHERE code = ?1");
    if (!select) return gs::MakeUnexpected(select.Error());
    select->Bind(1, code);
    auto row = select->Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    // An empty optional, not an empty string, says that the code is unknown, because "" is a valid
    // node name on a single server.
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(select->Text(0));
}

DbResult<void> ForgetPrivateCode(Database& db, std::string_view code) {
    return RunWith(db, "DELETE FROM private_codes WHERE code = ?1", code);
}

// Clears old starts, looks up the recorded home and then takes one of three ways: keep a living
// home, take over from a reaped one, or record the caller as the first. All of it happens in one
// transaction.
DbResult<std::string> ClaimContestHome(Store& store, std::string_view instance, int64_t startAt, std::string_view node,
                                       int64_t now) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    // The entries go first because their subquery finds them through contest_homes. In the other
    // order the homes would be gone already and the entries would stay behind.
    for (const char* sql : {"DELETE FROM contest_entries WHERE instance IN "
                            "(SELECT instance FROM contest_homes WHERE start_at < ?1)",
                            "DELETE FROM contest_homes WHERE start_at < ?1"}) {
        auto purge = db.Prepare(sql);
        if (!purge) return gs::MakeUnexpected(purge.Error());
        if (auto ran = purge->Bind(1, now - kContestRowsKeptSeconds).Run(); !ran)
            return gs::MakeUnexpected(ran.Error());
    }
    // COALESCE gives '' both when reaped_by is NULL and when cluster_nodes has no row for the
    // home, so a node unknown to that table counts as alive.
    auto select = db.Prepare(
        "SELECT h.node, COALESCE((SELECT n.reaped_by FROM cluster_nodes n WHERE n.name = h.node), '') "
        "FROM contest_homes h WHERE h.instance = ?1");
    if (!select) return gs::MakeUnexpected(select.Error());
    select->Bind(1, instance);
    auto row = select->Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    // Stays the caller's name in both branches that write, and is replaced just when a living home
    // is on record. For example, the row ("a", "") returns "a", while ("a", "b") means "a" was
    // reaped and the caller takes its place.
    std::string home(node);
    if (*row && select->Text(1).empty()) {
        home = select->Text(0);
    } else if (*row) {
        // The recorded home was found dead: this node takes the start over, without the entries it held.
        if (auto ran = RunWith(db, "DELETE FROM contest_entries WHERE instance = ?1", instance); !ran) {
            return gs::MakeUnexpected(ran.Error());
        }
        // start_at keeps the value of the first claim, so a takeover doesn't put off the day the
        // row is purged.
        auto update = db.Prepare("UPDATE contest_homes SET node = ?2 WHERE instance = ?1");
        if (!update) return gs::MakeUnexpected(update.Error());
        if (auto ran = update->Bind(1, instance).Bind(2, node).Run(); !ran) return gs::MakeUnexpected(ran.Error());
    } else {
        // The purge above has already run, so a start that is more than a day old on arrival is
        // still recorded and goes with a later claim.
        auto insert = db.Prepare("INSERT INTO contest_homes(instance, node, start_at) VALUES(?1, ?2, ?3)");
        if (!insert) return gs::MakeUnexpected(insert.Error());
        if (auto ran = insert->Bind(1, instance).Bind(2, node).Bind(3, startAt).Run(); !ran) {
            return gs::MakeUnexpected(ran.Error());
        }
    }
    // The home is handed out after the commit has succeeded, so no node opens a contest on a claim
    // that wasn't saved.
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return home;
}

DbResult<void> AddContestEntry(Database& db, std::string_view instance, std::string_view username, int64_t now) {
    // A repeated join leaves the first row in place, and with it the player's position in the list
    // of entries.
    auto insert = db.Prepare("INSERT OR IGNORE INTO contest_entries(instance, username, joined_at) VALUES(?1, ?2, ?3)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    return insert->Bind(1, instance).Bind(2, username).Bind(3, now).Run();
}

DbResult<std::vector<std::string>> ContestEntries(Database& db, std::string_view instance) {
    // Sorting by id instead of joined_at keeps the order of players who joined within the same
    // second.
    auto select = db.Prepare("SELECT username FROM contest_entries WHERE instance = ?1 ORDER BY id");
    if (!select) return gs::MakeUnexpected(select.Error());
    select->Bind(1, instance);
    std::vector<std::string> names;
    for (;;) {
        auto row = select->Step();
        // An error halfway drops the names read so far, so the caller doesn't mistake a partial
        // list for the whole.
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        names.push_back(select->Text(0));
    }
    return names;
}

DbResult<void> ForgetTablesOf(Store& store, std::string_view node) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    // Entries are deleted before the homes that lead to them. A start that another node has taken
    // over carries that node's name by now, so it isn't touched.
    for (const char* sql : {"DELETE FROM private_codes WHERE node = ?1",
                            "DELETE FROM contest_entries WHERE instance IN "
                            "(SELECT instance FROM contest_homes WHERE node = ?1)",
                            "DELETE FROM contest_homes WHERE node = ?1"}) {
        if (auto ran = RunWith(db, sql, node); !ran) return gs::MakeUnexpected(ran.Error());
    }
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return {};
}

}  // namespace server::store
