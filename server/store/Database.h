#pragma once

// A thin SQLite layer: one connection, prepared statements with bound values, transactions that roll back
// unless committed, and schema migrations numbered by PRAGMA user_version. Errors are values; nothing
// here throws. A Database belongs to one thread at a time (the store's worker thread).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameserver/Expected.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server::store {

struct DbError {
    std::string message;
};

template <class T>
using DbResult = gs::Expected<T, DbError>;

class Statement {
  public:
    Statement() = default;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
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
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
  public:
    // Opens (creating when missing) the file, in WAL mode with foreign keys on.
    static DbResult<std::unique_ptr<Database>> Open(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    DbResult<Statement> Prepare(std::string_view sql);
    // Runs one or more statements without parameters.
    DbResult<void> Exec(std::string_view sql);
    int64_t LastInsertId() const;
    int Changes() const;

    // Applies migrations[i] for every i at or above the stored user_version, each in its own transaction
    // that also stores the new version, so a crash leaves the schema at a whole step.
    DbResult<void> Migrate(std::span<const std::string_view> migrations);
    DbResult<int64_t> SchemaVersion();

  private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_;
};

// BEGIN IMMEDIATE on construction; rolls back in the destructor unless Commit() succeeded.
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
