/*
 * Each save runs one UPDATE on the account's row and reports whether a row was there. SaveEmail
 * adds a transaction around the ownership check and the write, so the two act on the same state.
 */
#include "server/store/ProfileStore.h"

namespace server::store {

namespace {

template <class Value>
DbResult<ProfileSave> Update(Database& db, std::string_view sql, int64_t account, Value value) {
    auto update = db.Prepare(sql);
    if (!update) return gs::MakeUnexpected(update.Error());
    if (auto ran = update->Bind(1, account).Bind(2, value).Run(); !ran) return gs::MakeUnexpected(ran.Error());
    // SQLite counts the rows an UPDATE matches, even if the value stays the same, so zero changes
    // means the id has no account.
    return db.Changes() > 0 ? ProfileSave::Saved : ProfileSave::NoAccount;
}

}  // namespace

DbResult<ProfileSave> SaveNickname(Store& store, int64_t account, std::string_view nickname) {
    return Update(store.Db(), "UPDATE accounts SET nickname = ?2 WHERE id = ?1", account, nickname);
}

DbResult<ProfileSave> SaveEmail(Store& store, int64_t account, std::string_view email) {
    Transaction txn(store.Db());
    if (!txn.Began()) return gs::MakeUnexpected(txn.BeginError());
    auto owner = store.FindAccountByEmail(email);
    if (!owner) return gs::MakeUnexpected(owner.Error());
    // Finding the address on the player's own account is allowed, so saving it again or changing
    // only its letter case works.
    if (owner->has_value() && (*owner)->id != account) return ProfileSave::EmailTaken;
    auto saved = Update(store.Db(), "UPDATE accounts SET email = ?2 WHERE id = ?1", account, email);
    if (!saved || *saved != ProfileSave::Saved) return saved;
    if (auto committed = txn.Commit(); !committed) return gs::MakeUnexpected(committed.Error());
    return ProfileSave::Saved;
}

DbResult<ProfileSave> SaveAvatar(Store& store, int64_t account, int avatar) {
    return Update(store.Db(), "UPDATE accounts SET avatar = ?2 WHERE id = ?1", account, int64_t{avatar});
}

}  // namespace server::store
