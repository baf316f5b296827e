/*
 * Stores the records of finished games and finds them again for the accounts that played. A save
 * writes one row for the game and one per account in a single transaction. Both lookups join the
 * two tables, so an account sees a game only through its own player row.
 */
#include "server/store/Replays.h"

namespace server::store {

DbResult<void> SaveReplay(Store& store, std::string_view gameId, std::string_view mode, int version,
                          std::string_view record, const std::vector<int64_t>& accountIds, int64_t now) {
    Database& db = store.Db();
    Transaction txn(db);
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    auto exists = db.Prepare("SELECT 1 FROM game_replays WHERE game_id = ?1");
    if (!exists) return gs::MakeUnexpected(exists.Error());
    auto found = exists->Bind(1, gameId).Step();
    if (!found) return gs::MakeUnexpected(found.Error());
    // Nothing has been written at this point, so leaving without a commit loses nothing. The first
    // record, its time and its players stay as they were.
    if (*found) return {};
    auto insert = db.Prepare(
        "INSERT INTO game_replays (game_id, version, mode, finished_at, record) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert) return gs::MakeUnexpected(insert.Error());
    if (auto ran = insert->Bind(1, gameId).Bind(2, int64_t{version}).Bind(3, mode).Bind(4, now).Bind(5, record).Run();
        !ran)
        return gs::MakeUnexpected(ran.Error());
    // finished_at is repeated in each player row, with the same value as the game's, and ReplaysOf
    // sorts by this copy. A failure here returns before the commit, so a game is not committed
    // with only some of its players.
    for (int64_t account : accountIds) {
        auto player = db.Prepare(
            "INSERT INTO game_replay_players (game_id, account_id, finished_at) VALUES (?1, ?2, ?3)");
        if (!player) return gs::MakeUnexpected(player.Error());
        if (auto ran = player->Bind(1, gameId).Bind(2, account).Bind(3, now).Run(); !ran)
            return gs::MakeUnexpected(ran.Error());
    }
    return txn.Commit();
}

// Games that finished in the same second are ordered by game id, which keeps the listing stable
// between calls. The record itself is not loaded.
DbResult<std::vector<ReplaySummary>> ReplaysOf(Store& store, int64_t accountId, int limit) {
    auto query = store.Db().Prepare(
        "SELECT r.game_id, r.mode, r.version, r.finished_at FROM game_replay_players p "
        "JOIN game_replays r ON r.game_id = p.game_id WHERE p.account_id = ?1 "
        "ORDER BY p.finished_at DESC, r.game_id DESC LIMIT ?2");
    if (!query) return gs::MakeUnexpected(query.Error());
    query->Bind(1, accountId).Bind(2, int64_t{limit});
    std::vector<ReplaySummary> rows;
    for (;;) {
        auto row = query->Step();
        if (!row) return gs::MakeUnexpected(row.Error());
        if (!*row) break;
        rows.push_back({query->Text(0), query->Text(1), static_cast<int>(query->Int(2)), query->Int(3)});
    }
    return rows;
}

// The account is part of the query's condition, so a game of others and an unknown id give the
// same empty answer, and neither counts as an error.
DbResult<std::optional<std::string>> ReplayRecordFor(Store& store, int64_t accountId, std::string_view gameId) {
    auto query = store.Db().Prepare(
        "SELECT r.record FROM game_replays r JOIN game_replay_players p ON p.game_id = r.game_id "
        "WHERE r.game_id = ?1 AND p.account_id = ?2");
    if (!query) return gs::MakeUnexpected(query.Error());
    auto row = query->Bind(1, gameId).Bind(2, accountId).Step();
    if (!row) return gs::MakeUnexpected(row.Error());
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(query->Text(0));
}

}  // namespace server::store
