// The SQLite back end of Database: the embedded default, one file per server.

#include <sqlite3.h>

#include <utility>

#include "server/store/DatabaseImpl.h"

namespace server::store {

namespace {

// Take the text right after the failing call, since the next call on the connection replaces it. A
// null handle is what a failed open leaves when SQLite could not allocate one.
gs::Unexpected<DbError> Fail(sqlite3* db, std::string_view what) {
    std::string message(what);
    message += ": ";
    message += db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    return gs::MakeUnexpected(DbError{std::move(message)});
}

class SqliteStatement final : public StatementImpl {
  public:
    // Takes over stmt and finalizes it in the destructor; db is only borrowed, for error texts,
    // and must outlive the statement.
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, int64_t value) override { sqlite3_bind_int64(stmt_, index, value); }
    void Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's buffer may
        // be gone by the time Step runs.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, std::span<const uint8_t> blob) override {
        sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    }
    void BindNull(int index) override { sqlite3_bind_null(stmt_, index); }

    // True means a row is ready to read, false means the statement has finished; anything else, a
    // broken constraint included, becomes an error.
    DbResult<bool> Step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        return Fail(db_, "step");
    }

    // Columns count from 0 while bind indexes count from 1. A NULL column reads as 0 here.
    int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(stmt_, column);
        if (text == nullptr) {
            return {};
        }
        // The byte count is asked for after the text, so it measures the UTF-8 form just fetched,
        // and embedded zero bytes survive.
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::vector<uint8_t> Blob(int column) const override {
        const void* data = sqlite3_column_blob(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        if (data == nullptr || size <= 0) {
            return {};
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(bytes, bytes + size);
    }
    // Ask this before reading the column as another type, because SQLite leaves the reported type
    // undefined after a conversion.
    bool IsNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

class SqliteDatabase final : public DatabaseImpl {
  public:
    explicit SqliteDatabase(sqlite3* db) : db_(db) {}
    // sqlite3_close refuses while statements are unfinalized, so they have to be destroyed first.
    ~SqliteDatabase() override { sqlite3_close(db_); }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    DbBackend Backend() const override { return DbBackend::Sqlite; }

    DbResult<std::unique_ptr<StatementImpl>> Prepare(std::string_view sql) override {
        sqlite3_stmt* stmt = nullptr;
        // The length is passed, so sql needs no terminating zero. Just the first statement of the
        // text is compiled.
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            return Fail(db_, "prepare");
        }
        return std::unique_ptr<StatementImpl>(new SqliteStatement(db_, stmt));
    }

    // Runs every statement in the text, which multi-statement scripts need. The copy supplies the
    // terminating zero that sqlite3_exec expects.
    DbResult<void> Exec(std::string_view sql) override {
        std::string text(sql);
        char* message = nullptr;
        if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string error = message != nullptr ? message : "exec failed";
            sqlite3_free(message);
            return gs::MakeUnexpected(DbError{std::move(error)});
        }
        return {};
    }

    int64_t LastInsertId() override { return sqlite3_last_insert_rowid(db_); }
    int Changes() const override { return sqlite3_changes(db_); }
    // IMMEDIATE takes the write lock at once, so what is read after it cannot be changed by
    // another connection before the commit.
    DbResult<void> BeginWrite() override { return Exec("BEGIN IMMEDIATE"); }

    // user_version is an integer in the database file's header, 0 in a new file.
    DbResult<int64_t> SchemaVersion() override {
        auto stmt = Prepare("PRAGMA user_version");
        if (!stmt) {
            return gs::MakeUnexpected(stmt.Error());
        }
        auto row = (*stmt)->Step();
        if (!row) {
            return gs::MakeUnexpected(row.Error());
        }
        return (*stmt)->Int(0);
    }

    DbResult<void> StoreVersion(int64_t version) override {
        return Exec("PRAGMA user_version=" + std::to_string(version));
    }

  private:
    sqlite3* db_;
};

}  // namespace

DbResult<std::unique_ptr<DatabaseImpl>> OpenSqlite(const std::string& path) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still yield a handle, which holds the message and must be closed, in
        // that order.
        auto error = Fail(raw, "open " + path);
        sqlite3_close(raw);
        return error;
    }
    // From here the object owns the handle, so an early return closes it. SQLite enforces
    // REFERENCES only on connections that turn foreign_keys on.
    auto db = std::make_unique<SqliteDatabase>(raw);
    // WAL lets readers of other tools look in while the server writes; NORMAL syncs at checkpoints, which
    // keeps commits short and loses at most the last transactions on a power cut, never consistency.
    // The busy timeout comes first: switching to WAL waits for another connection's lock like any write.
    if (auto set = db->Exec("PRAGMA busy_timeout=5000; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                            "PRAGMA foreign_keys=ON;");
        !set) {
        return gs::MakeUnexpected(set.Error());
    }
    return std::unique_ptr<DatabaseImpl>(std::move(db));
}

}  // namespace server::store
