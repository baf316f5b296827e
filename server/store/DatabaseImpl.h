#pragma once

// What a back end of Database implements. Kept out of Database.h so that no user of the store sees SQLite
// or libpq.

#include "server/store/Database.h"

namespace server::store {

class StatementImpl {
  public:
    virtual ~StatementImpl() = default;
    virtual void Bind(int index, int64_t value) = 0;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void Bind(int index, std::span<const uint8_t> blob) = 0;
    virtual void BindNull(int index) = 0;
    virtual DbResult<bool> Step() = 0;
    virtual int64_t Int(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::vector<uint8_t> Blob(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

class DatabaseImpl {
  public:
    virtual ~DatabaseImpl() = default;
    virtual DbBackend Backend() const = 0;
    virtual DbResult<std::unique_ptr<StatementImpl>> Prepare(std::string_view sql) = 0;
    virtual DbResult<void> Exec(std::string_view sql) = 0;
    virtual int64_t LastInsertId() = 0;
    virtual int Changes() const = 0;
    // Starts the serialized write transaction (see Transaction).
    virtual DbResult<void> BeginWrite() = 0;
    // Reads and stores the schema version; StoreVersion runs inside a write transaction.
    virtual DbResult<int64_t> SchemaVersion() = 0;
    virtual DbResult<void> StoreVersion(int64_t version) = 0;
};

DbResult<std::unique_ptr<DatabaseImpl>> OpenSqlite(const std::string& path);
DbResult<std::unique_ptr<DatabaseImpl>> OpenPostgres(const std::string& uri);

// True for "postgresql://…" and "postgres://…".
bool IsPostgresUri(std::string_view location);

}  // namespace server::store
