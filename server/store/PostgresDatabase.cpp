// The PostgreSQL back end of Database (libpq): the store that several nodes share. Statements are the
// store's SQLite-dialect SQL translated by ToPostgres, prepared once per connection and per parameter
// types, and run with their rows fetched at once (the store's queries are small and bounded).

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "server/store/DatabaseImpl.h"
#include "server/store/SqlDialect.h"

namespace server::store {

namespace {

// Type oids of the parameters we send (pg_type.h is not part of libpq's headers).
constexpr Oid kInt8Oid = 20;
constexpr Oid kByteaOid = 17;

// The advisory lock every write transaction of every node holds: the same one-writer-at-a-time order
// SQLite's BEGIN IMMEDIATE gives, across the cluster.
constexpr int64_t kWriteLockKey = 0x4C55444F;  // "LUDO"

std::string ErrorOf(PGconn* conn, const PGresult* result, std::string_view what) {
    std::string message(what);
    message += ": ";
    const char* text = result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    message += (text != nullptr && *text != '\0') ? text : PQerrorMessage(conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return message;
}

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresDatabase;

class PostgresStatement final : public StatementImpl {
  public:
    PostgresStatement(PostgresDatabase& db, std::string sql) : db_(db), sql_(std::move(sql)) {}

    void Bind(int index, int64_t value) override { Set(index, std::to_string(value), kInt8Oid, 0); }
    void Bind(int index, std::string_view text) override { Set(index, std::string(text), 0, 0); }
    void Bind(int index, std::span<const uint8_t> blob) override {
        Set(index, std::string(reinterpret_cast<const char*>(blob.data()), blob.size()), kByteaOid, 1);
    }
    void BindNull(int index) override {
        Grow(index);
        if (index >= 1) {
            params_[static_cast<size_t>(index - 1)] = Param{};
        }
    }

    DbResult<bool> Step() override;

    int64_t Int(int column) const override {
        if (!HasCell(column)) return 0;
        const char* text = PQgetvalue(result_.get(), row_, column);
        if (text[0] == 't' || text[0] == 'f') return text[0] == 't' ? 1 : 0;  // booleans of comparisons
        int64_t value = 0;
        const char* end = text + PQgetlength(result_.get(), row_, column);
        std::from_chars(text, end, value);  // a numeric's fraction (SUM, AVG) is cut off
        return value;
    }
    std::string Text(int column) const override {
        if (!HasCell(column)) return {};
        return std::string(PQgetvalue(result_.get(), row_, column),
                           static_cast<size_t>(PQgetlength(result_.get(), row_, column)));
    }
    std::vector<uint8_t> Blob(int column) const override {
        if (!HasCell(column)) return {};
        const auto* text = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row_, column));
        if (PQftype(result_.get(), column) != kByteaOid) {
            return std::vector<uint8_t>(text, text + PQgetlength(result_.get(), row_, column));
        }
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(text, &size);
        if (bytes == nullptr) return {};
        std::vector<uint8_t> out(bytes, bytes + size);
        PQfreemem(bytes);
        return out;
    }
    bool IsNull(int column) const override {
        return !HasRow(column) || PQgetisnull(result_.get(), row_, column) != 0;
    }

  private:
    struct Param {
        std::optional<std::string> value;  // nullopt: SQL NULL
        Oid type = 0;                      // 0: the server infers it from the statement
        int format = 0;                    // 0 text, 1 binary
    };

    void Grow(int index) {
        if (index >= 1 && params_.size() < static_cast<size_t>(index)) params_.resize(static_cast<size_t>(index));
    }
    void Set(int index, std::string value, Oid type, int format) {
        Grow(index);
        if (index >= 1) params_[static_cast<size_t>(index - 1)] = Param{std::move(value), type, format};
    }
    bool HasRow(int column) const {
        return result_ != nullptr && row_ >= 0 && row_ < PQntuples(result_.get()) && column >= 0 &&
               column < PQnfields(result_.get());
    }
    bool HasCell(int column) const { return HasRow(column) && PQgetisnull(result_.get(), row_, column) == 0; }

    PostgresDatabase& db_;
    std::string sql_;  // already translated
    std::vector<Param> params_;
    ResultPtr result_;
    int row_ = -1;
    bool ran_ = false;

    friend class PostgresDatabase;
};

class PostgresDatabase final : public DatabaseImpl {
  public:
    explicit PostgresDatabase(PGconn* conn) : conn_(conn) {}
    ~PostgresDatabase() override { PQfinish(conn_); }
    PostgresDatabase(const PostgresDatabase&) = delete;
    PostgresDatabase& operator=(const PostgresDatabase&) = delete;

    DbBackend Backend() const override { return DbBackend::Postgres; }

    DbResult<std::unique_ptr<StatementImpl>> Prepare(std::string_view sql) override {
        return std::unique_ptr<StatementImpl>(new PostgresStatement(*this, Translated(sql)));
    }

    DbResult<void> Exec(std::string_view sql) override {
        Reconnect();
        if (auto handled = SavepointOutsideTransaction(sql)) {
            return *handled;
        }
        ResultPtr result(PQexec(conn_, Translated(sql).c_str()));
        if (!Succeeded(result.get())) {
            return gs::MakeUnexpected(DbError{ErrorOf(conn_, result.get(), "exec")});
        }
        NoteChanges(result.get());
        return {};
    }

    int64_t LastInsertId() override {
        // lastval() is the value the connection's last insert drew from an identity; it fails before the
        // connection's first such insert, which reads as 0 like SQLite's.
        ResultPtr result(PQexec(conn_, "SELECT lastval()"));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
            return 0;
        }
        return std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
    }

    int Changes() const override { return changes_; }

    DbResult<void> BeginWrite() override {
        return Exec("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(kWriteLockKey) + ")");
    }

    DbResult<int64_t> SchemaVersion() override {
        // The version table and the case-insensitive collation are made by the first node to look,
        // inside the migration's write transaction, so two nodes starting at once do not collide.
        if (auto made = Exec(std::string("CREATE TABLE IF NOT EXISTS ludo_schema_version (version BIGINT NOT NULL);"
                                         "CREATE COLLATION IF NOT EXISTS ") +
                             std::string(kPostgresNocaseCollation) +
                             " (provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
            !made) {
            return gs::MakeUnexpected(made.Error());
        }
        ResultPtr result(PQexec(conn_, "SELECT COALESCE(MAX(version), 0) FROM ludo_schema_version"));
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) {
            return gs::MakeUnexpected(DbError{ErrorOf(conn_, result.get(), "schema version")});
        }
        return std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
    }

    DbResult<void> StoreVersion(int64_t version) override {
        return Exec("DELETE FROM ludo_schema_version; INSERT INTO ludo_schema_version(version) VALUES(" +
                    std::to_string(version) + ")");
    }

    // Runs the statement with its parameters, preparing it on first use with these parameter types.
    DbResult<ResultPtr> Execute(const PostgresStatement& stmt) {
        Reconnect();
        std::string key = stmt.sql_;
        key += '\0';
        std::vector<const char*> values;
        std::vector<int> lengths;
        std::vector<int> formats;
        std::vector<Oid> types;
        for (const auto& p : stmt.params_) {
            values.push_back(p.value ? p.value->data() : nullptr);
            lengths.push_back(p.value ? static_cast<int>(p.value->size()) : 0);
            formats.push_back(p.format);
            types.push_back(p.type);
            key += std::to_string(p.type) + ",";
        }
        auto found = prepared_.find(key);
        if (found == prepared_.end()) {
            std::string name = "ludo_" + std::to_string(prepared_.size() + 1);
            ResultPtr made(PQprepare(conn_, name.c_str(), stmt.sql_.c_str(), static_cast<int>(types.size()),
                                     types.empty() ? nullptr : types.data()));
            if (!Succeeded(made.get())) {
                return gs::MakeUnexpected(DbError{ErrorOf(conn_, made.get(), "prepare")});
            }
            found = prepared_.emplace(std::move(key), std::move(name)).first;
        }
        ResultPtr result(PQexecPrepared(conn_, found->second.c_str(), static_cast<int>(values.size()),
                                        values.empty() ? nullptr : values.data(), lengths.data(), formats.data(),
                                        0));
        if (!Succeeded(result.get())) {
            return gs::MakeUnexpected(DbError{ErrorOf(conn_, result.get(), "step")});
        }
        NoteChanges(result.get());
        return result;
    }

  private:
    // SQLite lets a savepoint stand for a transaction of its own when none is open ("SAVEPOINT x" begins
    // one, "RELEASE x" commits it, "ROLLBACK TO x" undoes it); PostgreSQL refuses savepoints outside a
    // transaction, so such an outermost savepoint becomes a write transaction here.
    std::optional<DbResult<void>> SavepointOutsideTransaction(std::string_view sql) {
        auto word = [&](std::string_view prefix) -> std::optional<std::string> {
            if (!sql.starts_with(prefix)) return std::nullopt;
            std::string name(sql.substr(prefix.size()));
            return name.find_first_of(" ;") == std::string::npos && !name.empty() ? std::optional(name)
                                                                                   : std::nullopt;
        };
        if (auto name = word("SAVEPOINT "); name && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
            auto begun = BeginWrite();
            if (begun) outerSavepoint_ = *name;
            return begun;
        }
        if (outerSavepoint_.empty()) return std::nullopt;
        if (auto name = word("RELEASE "); name && *name == outerSavepoint_) {
            outerSavepoint_.clear();
            // After a ROLLBACK TO the transaction is gone already; a RELEASE then has nothing to commit.
            if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return DbResult<void>{};
            return Exec("COMMIT");
        }
        if (auto name = word("ROLLBACK TO "); name && *name == outerSavepoint_) {
            std::string saved = std::move(outerSavepoint_);
            auto rolled = Exec("ROLLBACK");
            outerSavepoint_ = std::move(saved);
            return rolled;
        }
        return std::nullopt;
    }

    std::string Translated(std::string_view sql) {
        auto found = translations_.find(sql);
        if (found == translations_.end()) {
            found = translations_.emplace(std::string(sql), ToPostgres(sql)).first;
        }
        return found->second;
    }

    void NoteChanges(const PGresult* result) {
        const std::string_view status = PQcmdStatus(const_cast<PGresult*>(result));
        if (status.starts_with("INSERT") || status.starts_with("UPDATE") || status.starts_with("DELETE")) {
            changes_ = std::atoi(PQcmdTuples(const_cast<PGresult*>(result)));
        }
    }

    // A connection the server dropped (a restart, a fail-over) is opened again before the next statement;
    // its prepared statements went with it.
    void Reconnect() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        prepared_.clear();
    }

    PGconn* conn_;
    int changes_ = 0;
    std::string outerSavepoint_;  // the savepoint that stands for the open transaction, if any
    std::map<std::string, std::string, std::less<>> translations_;
    std::map<std::string, std::string> prepared_;  // SQL and parameter types -> prepared statement name
};

DbResult<bool> PostgresStatement::Step() {
    if (!ran_) {
        ran_ = true;
        auto result = db_.Execute(*this);
        if (!result) {
            return gs::MakeUnexpected(result.Error());
        }
        result_ = std::move(*result);
        row_ = -1;
    }
    if (result_ == nullptr) {
        return false;
    }
    ++row_;
    return row_ < PQntuples(result_.get());
}

void IgnoreNotice(void* /*arg*/, const char* /*message*/) {}

}  // namespace

DbResult<std::unique_ptr<DatabaseImpl>> OpenPostgres(const std::string& uri) {
    PGconn* conn = PQconnectdb(uri.c_str());
    if (conn == nullptr) {
        return gs::MakeUnexpected(DbError{"connect: out of memory"});
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password of the URI.
        std::string message = ErrorOf(conn, nullptr, "connect to PostgreSQL");
        PQfinish(conn);
        return gs::MakeUnexpected(DbError{std::move(message)});
    }
    // "relation already exists, skipping" and the like are not worth a line on standard error.
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    auto db = std::make_unique<PostgresDatabase>(conn);
    if (auto set = db->Exec("SET client_encoding = 'UTF8'; SET TIME ZONE 'UTC'"); !set) {
        return gs::MakeUnexpected(set.Error());
    }
    return std::unique_ptr<DatabaseImpl>(std::move(db));
}

}  // namespace server::store
