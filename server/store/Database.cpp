/*
 * Wraps SQLite's C calls in owning objects and turns their result codes into error values. Open
 * yields a configured connection, Prepare hands out statements on it, and a statement is bound,
 * stepped, then read column by column. Migrate builds on the same parts: it reads the stored
 * version and runs each later script inside a Transaction.
 */
#include "server/store/Database.h"

#include <sqlite3.h>

#include <utility>

namespace server::store {

namespace {

// Copies SQLite's message at once, since a later call on the connection may replace it. A null
// handle means that not even the connection could be allocated. A missing table gives, for
// example, "prepare: no such table: x".
gs::Unexpected<DbError> Fail(sqlite3* db, std::string_view what) {
    std::string message(what);
    message += ": ";
    message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    return gs::MakeUnexpected(DbError{std::move(message)});
}

}  // namespace

Statement::~Statement() {
    if (stmt_ != nullptr) {
        sqlite3_finalize(stmt_);
    }
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

// The statement held so far is finalized first, or it would leak. The self-assignment check keeps
// that from destroying the very handle being moved.
Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_ != nullptr) {
            sqlite3_finalize(stmt_);
        }
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may go away before
    // Step.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, std::span<const uint8_t> blob) {
    sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

DbResult<bool> Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    return Fail(db_, "step");
}

DbResult<void> Statement::Run() {
    auto stepped = Step();
    if (!stepped) {
        return gs::MakeUnexpected(stepped.Error());
    }
    return {};
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
    // The text is fetched before its size, because fetching may convert the value and so change
    // the byte count. Using that count keeps embedded zero bytes; SQL NULL reads as an empty
    // string.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::vector<uint8_t> Statement::Blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    // SQLite returns a null pointer for a zero-length blob as well as for NULL, so both become an
    // empty vector; IsNull tells them apart.
    if (data == nullptr || size <= 0) {
        return {};
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

DbResult<std::unique_ptr<Database>> Database::Open(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that must be closed. The error is built first
        // because its message belongs to that handle.
        auto error = Fail(raw, "open " + path);
        sqlite3_close(raw);
        return error;
    }
    std::unique_ptr<Database> db(new Database(raw));
    // WAL lets readers of other tools look in while the server writes; NORMAL syncs at checkpoints, which
    // keeps commits short and loses at most the last transactions on a power cut, never consistency.
    if (auto set = db->Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                            "PRAGMA busy_timeout=5000;");
        !set) {
        return gs::MakeUnexpected(set.Error());
    }
    return db;
}

// sqlite3_close refuses to close while prepared statements exist, so every Statement must be
// destroyed before its Database.
Database::~Database() { sqlite3_close(db_); }

DbResult<Statement> Database::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed, so the view needs no terminating zero. With no tail pointer requested,
    // text after the first statement is ignored; use Exec for scripts.
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        return Fail(db_, "prepare");
    }
    return Statement(db_, stmt);
}

DbResult<void> Database::Exec(std::string_view sql) {
    std::string text(sql);
    char* message = nullptr;
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string error = message != nullptr ? message : "exec failed";
        sqlite3_free(message);
        return gs::MakeUnexpected(DbError{std::move(error)});
    }
    return {};
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

// Counts the rows of the latest INSERT, UPDATE or DELETE, so read it before running another one.
int Database::Changes() const { return sqlite3_changes(db_); }

DbResult<int64_t> Database::SchemaVersion() {
    auto stmt = Prepare("PRAGMA user_version");
    if (!stmt) {
        return gs::MakeUnexpected(stmt.Error());
    }
    auto row = stmt->Step();
    if (!row) {
        return gs::MakeUnexpected(row.Error());
    }
    return stmt->Int(0);
}

DbResult<void> Database::Migrate(std::span<const std::string_view> migrations) {
    auto version = SchemaVersion();
    if (!version) {
        return gs::MakeUnexpected(version.Error());
    }
    if (*version > static_cast<int64_t>(migrations.size())) {
        return gs::MakeUnexpected(
            DbError{"the database was written by a newer server (schema " + std::to_string(*version) + ")"});
    }
    // The version counts the scripts already applied, so it is also the index of the next one. At
    // version 2 with 5 scripts, indexes 2, 3 and 4 run and store versions 3, 4 and 5.
    for (size_t step = static_cast<size_t>(*version); step < migrations.size(); ++step) {
        // An early return below destroys this and rolls the step back. The scripts must not begin
        // or commit transactions of their own.
        Transaction txn(*this);
        if (!txn.Began()) {
            return gs::MakeUnexpected(txn.BeginError());
        }
        if (auto applied = Exec(migrations[step]); !applied) {
            return gs::MakeUnexpected(
                DbError{"migration " + std::to_string(step + 1) + ": " + applied.Error().message});
        }
        if (auto stored = Exec("PRAGMA user_version=" + std::to_string(step + 1)); !stored) {
            return stored;
        }
        if (auto committed = txn.Commit(); !committed) {
            return committed;
        }
    }
    return {};
}

Transaction::Transaction(Database& db) : db_(db) {
    auto begun = db_.Exec("BEGIN IMMEDIATE");
    // A constructor cannot return the error, so callers must check Began() before writing. BEGIN
    // also fails when a transaction is already open.
    began_ = begun.HasValue();
    if (!began_) {
        beginError_ = begun.Error();
    }
}

Transaction::~Transaction() {
    if (began_ && !done_) {
        (void)db_.Exec("ROLLBACK");
    }
}

DbResult<void> Transaction::Commit() {
    auto committed = db_.Exec("COMMIT");
    if (committed) {
        // Set only on success, so that after a failed COMMIT the destructor still rolls back.
        done_ = true;
    }
    return committed;
}

}  // namespace server::store
