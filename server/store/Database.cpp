/*
 * Gives the store one database interface over SQLite and PostgreSQL, chosen by the form of the
 * location. Database and Statement forward to the backend's implementation objects, so callers
 * prepare, bind, step and read columns the same way on both. Transaction wraps a write transaction
 * that rolls back unless Commit succeeds, and Migrate uses it to bring the schema up to date.
 */
#include "server/store/Database.h"

#include <utility>

#include "server/store/DatabaseImpl.h"

namespace server::store {

bool IsPostgresUri(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

// These are defaulted here, where StatementImpl is a complete type that unique_ptr can delete. A
// default-constructed or moved-from statement has no impl_, so bind and step only one that came
// from Prepare.
Statement::Statement() = default;
Statement::Statement(std::unique_ptr<StatementImpl> impl) : impl_(std::move(impl)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

Statement& Statement::Bind(int index, int64_t value) {
    impl_->Bind(index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    impl_->Bind(index, text);
    return *this;
}

Statement& Statement::Bind(int index, std::span<const uint8_t> blob) {
    impl_->Bind(index, blob);
    return *this;
}

Statement& Statement::BindNull(int index) {
    impl_->BindNull(index);
    return *this;
}

DbResult<bool> Statement::Step() { return impl_->Step(); }

// Steps once and drops the row, if there is one, so it suits writes; a query needs its own Step
// loop.
DbResult<void> Statement::Run() {
    auto stepped = Step();
    if (!stepped) {
        return gs::MakeUnexpected(stepped.Error());
    }
    return {};
}

int64_t Statement::Int(int column) const { return impl_->Int(column); }
std::string Statement::Text(int column) const { return impl_->Text(column); }
std::vector<uint8_t> Statement::Blob(int column) const { return impl_->Blob(column); }
bool Statement::IsNull(int column) const { return impl_->IsNull(column); }

DbResult<std::unique_ptr<Database>> Database::Open(const std::string& location) {
    auto impl = IsPostgresUri(location) ? OpenPostgres(location) : OpenSqlite(location);
    if (!impl) {
        return gs::MakeUnexpected(impl.Error());
    }
    return std::unique_ptr<Database>(new Database(std::move(*impl)));
}

Database::Database(std::unique_ptr<DatabaseImpl> impl) : impl_(std::move(impl)) {}
Database::~Database() = default;

DbBackend Database::Backend() const { return impl_->Backend(); }

DbResult<Statement> Database::Prepare(std::string_view sql) {
    auto stmt = impl_->Prepare(sql);
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    return Statement(std::move(*stmt));
}

DbResult<void> Database::Exec(std::string_view sql) { return impl_->Exec(sql); }
int64_t Database::LastInsertId() const { return impl_->LastInsertId(); }
int Database::Changes() const { return impl_->Changes(); }
DbResult<int64_t> Database::SchemaVersion() { return impl_->SchemaVersion(); }

// The stored version is the number of steps applied. At version 3 of 5, the loop runs
// migrations[3], calls it migration 4 in errors and stores 4. Each step commits together with its
// version, so a failure keeps the earlier steps and the next start resumes there. Existing entries
// must therefore keep their place, and new ones go at the end.
DbResult<void> Database::Migrate(std::span<const std::string_view> migrations) {
    for (;;) {
        // The version is read inside the write transaction, so a node that waited for another's step
        // sees that step done and does not apply it again.
        Transaction txn(*this);
        if (!txn.Began()) {
            return gs::MakeUnexpected(txn.BeginError());
        }
        auto version = SchemaVersion();
        if (!version) {
            return gs::MakeUnexpected(version.Error());
        }
        if (*version > static_cast<int64_t>(migrations.size())) {
            return gs::MakeUnexpected(
                DbError{"the database was written by a newer server (schema " + std::to_string(*version) + ")"});
        }
        if (*version == static_cast<int64_t>(migrations.size())) {
            return {};
        }
        const size_t step = static_cast<size_t>(*version);
        if (auto applied = Exec(migrations[step]); !applied) {
            return gs::MakeUnexpected(
                DbError{"migration " + std::to_string(step + 1) + ": " + applied.Error().message});
        }
        if (auto stored = impl_->StoreVersion(static_cast<int64_t>(step) + 1); !stored) {
            return stored;
        }
        if (auto committed = txn.Commit(); !committed) {
            return committed;
        }
    }
}

// A constructor cannot return an error, so callers must check Began() before they write; otherwise
// their statements run outside this transaction.
Transaction::Transaction(Database& db) : db_(db) {
    auto begun = db_.impl_->BeginWrite();
    began_ = begun.HasValue();
    if (!began_) {
        beginError_ = begun.Error();
    }
}

Transaction::~Transaction() {
    // A failed Commit leaves done_ false, so it is rolled back here too. The result is dropped
    // because a destructor has no way to report it.
    if (began_ && !done_) {
        (void)db_.Exec("ROLLBACK");
    }
}

DbResult<void> Transaction::Commit() {
    auto committed = db_.Exec("COMMIT");
    if (committed) {
        done_ = true;
    }
    return committed;
}

}  // namespace server::store
