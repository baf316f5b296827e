#pragma once

// A thin SQL layer with two back ends: SQLite (one file, the embedded default) and PostgreSQL (a shared
// server, for several nodes). One connection, prepared statements with bound values, transactions that
// roll back unless committed, and schema migrations numbered by the stored schema version. Errors are
// values; nothing here throws. A Database belongs to one thread at a time (the store's worker thread).
//
// SQL is written once, in the SQLite dialect the migrations use ("?1" parameters, INTEGER PRIMARY KEY
// rowids, BLOB, INSERT OR IGNORE, ON CONFLICT upserts); the PostgreSQL back end translates it (see
// SqlDialect.h). Integers are 64-bit on both.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameserver/Expected.h"

namespace server::store {

struct DbError {
    std::string message;
};

template <class T>
using DbResult = gs::Expected<T, DbError>;

enum class DbBackend : uint8_t { Sqlite, Postgres };

// A back end's prepared statement (SqliteDatabase.cpp, PostgresDatabase.cpp).
class StatementImpl;
class DatabaseImpl;

class Statement {
  public:
    Statement();
    explicit Statement(std::unique_ptr<StatementImpl> impl);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQL "?1".
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::span<const uint8_t> blob);
    Statement& BindNull(int index);

    // Runs to the next row: true when a row is there, false when done; an error otherwise.
    DbResult<bool> Step();
    // Runs a statement that returns no rows.
    DbResult<void> Run();

    int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<uint8_t> Blob(int column) const;
    bool IsNull(int column) const;

  private:
    std::unique_ptr<StatementImpl> impl_;
};

class Database {
  public:
    // Opens the store at LOCATION: a "postgresql://…" (or "postgres://…") connection URI, or else the path
    // of a SQLite file, created when missing, in WAL mode with foreign keys on.
    static DbResult<std::unique_ptr<Database>> Open(const std::string& location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DbBackend Backend() const;

    DbResult<Statement> Prepare(std::string_view sql);
    // Runs one or more statements without parameters.
    DbResult<void> Exec(std::string_view sql);
    // The rowid of the last row this connection inserted into a table with an INTEGER PRIMARY KEY.
    int64_t LastInsertId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE of this connection.
    int Changes() const;

    // Applies migrations[i] for every i at or above the stored schema version, each in its own transaction
    // that also stores the new version, so a crash leaves the schema at a whole step. Nodes that start at
    // once on a shared store apply each step once (the write transaction serializes them).
    DbResult<void> Migrate(std::span<const std::string_view> migrations);
    DbResult<int64_t> SchemaVersion();

  private:
    friend class Transaction;
    explicit Database(std::unique_ptr<DatabaseImpl> impl);
    std::unique_ptr<DatabaseImpl> impl_;
};

// Begins a write transaction on construction; rolls back in the destructor unless Commit() succeeded.
// Write transactions of every connection to the store run one at a time (SQLite: BEGIN IMMEDIATE;
// PostgreSQL: a transaction-scoped advisory lock shared by every node), so a balance read inside one
// still holds when its debit is written.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Began() const { return began_; }
    const DbError& BeginError() const { return beginError_; }
    DbResult<void> Commit();

  private:
    Database& db_;
    bool began_ = false;
    bool done_ = false;
    DbError beginError_;
};

}  // namespace server::store
