#pragma once
// The little that differs between the SQL backends: one connection that runs a prepared
// statement with bound values and returns its rows as texts. Statements use '?' for their
// parameters; a backend that numbers them ($1, $2 ...) rewrites the text once when preparing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/store/store.h"

namespace sicbo::store {

using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

// A unique or primary-key constraint refused the change.
struct UniqueViolation : StoreError {
    using StoreError::StoreError;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Prepares `sql` once per connection and runs it; throws StoreError on failure.
    virtual std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params) = 0;
    // Plain statements without parameters (schema, transaction control).
    virtual void Execute(const std::string& sql) = 0;
};

// Statements whose text differs between backends.
struct SqlDialect {
    std::string name;                 // "sqlite" / "postgresql"
    std::vector<std::string> schema;  // run in order at open, each idempotent
    std::string beginWrite;           // starts a transaction that will write
    std::string lockRow;              // appended to a SELECT whose row the transaction will change
    std::string int64ListFromJson;    // a sub-select of the integers of a JSON array parameter
    std::string textListFromJson;     // a sub-select of the texts of a JSON array parameter
};

struct SqlBackend {
    SqlDialect dialect;
    std::string description;
    // Opens one more connection; throws StoreError.
    std::function<std::unique_ptr<SqlConnection>()> connect;
    int readers = 4;
    // SQLite lets one writer at a time in: writes then share one connection under a lock
    // instead of spinning on the file lock.
    bool singleWriter = false;
    // With a single writer: registrations and session uploads waiting for it commit together
    // (off: one transaction and one sync each, the baseline the benchmark measures against).
    bool groupCommit = true;
};

std::unique_ptr<Store> MakeSqlStore(SqlBackend backend);

SqlBackend SqliteBackend(const std::string& path, int busyTimeoutMs, int readers);
SqlBackend PostgresBackend(const std::string& url, const std::string& schema, int poolSize);
// The backend a configuration names (see StoreConfig), with the SQLite file `sqliteFile` in
// the data folder when it names none; its dialect carries the web API's schema, which a
// store of other tables replaces. Throws StoreError.
SqlBackend BackendFor(const StoreConfig& config, const std::string& sqliteFile);

}  // namespace sicbo::store
