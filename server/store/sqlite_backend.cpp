// SQLite: one file in the data folder, write-ahead log, a full sync on every commit so that
// an acknowledged write survives a crash, and prepared statements kept per connection.
#include <sqlite3.h>

#include <unordered_map>

#include "server/store/sql_connection.h"

namespace sicbo::store {
namespace {

// One SQLite handle together with the statements prepared on it. It is opened with
// SQLITE_OPEN_NOMUTEX and cache_ has no lock either, so only one thread at a time may use a
// connection.
class SqliteConnection final : public SqlConnection {
public:
    SqliteConnection(const std::string& path, int busyTimeoutMs) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still yields a handle that holds the message; it is null only
            // when SQLite could not allocate one. The message is copied before the close, and the
            // close happens here because a throwing constructor never reaches the destructor.
            std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("sqlite: cannot open " + path + ": " + msg);
        }
        sqlite3_busy_timeout(db_, busyTimeoutMs);
        Execute("PRAGMA journal_mode=WAL");
        Execute("PRAGMA synchronous=FULL");
        // SQLite leaves foreign keys unchecked unless each connection asks for them; without this
        // the REFERENCES in account_keys would have no effect. WAL mode is remembered by the file,
        // but this setting and synchronous are not.
        Execute("PRAGMA foreign_keys=ON");
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close a handle that still has unfinalized
        // statements.
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    // Binds params by position, steps the statement to its end and returns every row as text. An
    // integer 42 arrives as "42", a NULL leaves its element default-constructed, and a statement
    // that yields no rows gives an empty vector.
    std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params) override {
        sqlite3_stmt* stmt = Prepare(sql);
        // Runs on every way out, a throw from Fail included, because the statement stays in the
        // cache. Without the reset it could keep its read transaction open and would reject new
        // bindings; without the clearing, a parameter left unbound next time would keep this
        // call's value instead of NULL.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] binds to index 1.
            int idx = static_cast<int>(i + 1);
            int rc = std::visit(
                [&](const auto& v) -> int {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, std::nullptr_t>) {
                        return sqlite3_bind_null(stmt, idx);
                    } else if constexpr (std::is_same_v<T, int64_t>) {
                        return sqlite3_bind_int64(stmt, idx, v);
                    } else {
                        return sqlite3_bind_text(stmt, idx, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
                    }
                },
                params[i]);
            if (rc != SQLITE_OK) Fail("bind", rc);
        }
        std::vector<SqlRow> rows;
        for (;;) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) Fail("step", rc);
            int n = sqlite3_column_count(stmt);
            SqlRow row(static_cast<size_t>(n));
            for (int c = 0; c < n; ++c) {
                // The type has to be read before sqlite3_column_text, which may convert the value
                // and leave the reported type undefined. The byte count is taken after the
                // conversion, so it fits the UTF-8 text and keeps embedded zero bytes.
                if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                row[static_cast<size_t>(c)] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // For statements without parameters or wanted rows: nothing is cached and result rows are
    // dropped. SQLite allocates err, so it is copied and then released with sqlite3_free.
    void Execute(const std::string& sql) override {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errstr(rc);
            sqlite3_free(err);
            throw StoreError("sqlite: " + msg);
        }
    }

private:
    // The key is the exact SQL text and entries stay until the connection closes. Values therefore
    // belong in params: SQL with values written into it would add one statement per value. A
    // failed prepare throws before anything is cached.
    sqlite3_stmt* Prepare(const std::string& sql) {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr);
        if (rc != SQLITE_OK) Fail("prepare", rc);
        cache_.emplace(sql, stmt);
        return stmt;
    }

    // Reads the connection's latest error, so it must run before any other call on db_. A second
    // account with the same email, or a repeated key_hash, becomes UniqueViolation; a foreign key
    // failure is also SQLITE_CONSTRAINT but stays a StoreError.
    [[noreturn]] void Fail(const char* what, int rc) {
        std::string msg = std::string("sqlite: ") + what + ": " + sqlite3_errmsg(db_);
        int ext = sqlite3_extended_errcode(db_);
        if (rc == SQLITE_CONSTRAINT && (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)) {
            throw UniqueViolation(msg);
        }
        throw StoreError(msg);
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

SqlDialect SqliteDialect() {
    SqlDialect d;
    d.name = "sqlite";
    // The list can run again on an existing store: IF NOT EXISTS skips what is there, and the
    // final INSERT touches only accounts without a ledger line. Order matters, as tables precede
    // their indexes and that INSERT reads both accounts and ledger. UNIQUE lets many NULLs coexist
    // in social_id and email, but not two empty strings.
    d.schema = {
        "CREATE TABLE IF NOT EXISTS accounts("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL,"
        " social_id TEXT UNIQUE, email TEXT UNIQUE,"
        " created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL,"
        " balance INTEGER NOT NULL DEFAULT 0, multibalance INTEGER NOT NULL DEFAULT 0,"
        " profile TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE IF NOT EXISTS account_keys("
        " key_hash TEXT PRIMARY KEY, account_id INTEGER NOT NULL REFERENCES accounts(id))",
        "CREATE INDEX IF NOT EXISTS account_keys_account ON account_keys(account_id)",
        "CREATE TABLE IF NOT EXISTS gifts("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, appid TEXT NOT NULL, from_username TEXT NOT NULL,"
        " giftfrom TEXT NOT NULL, giftto TEXT NOT NULL, giftname TEXT NOT NULL, gifttype INTEGER NOT NULL,"
        " sender_id INTEGER NOT NULL, consumed INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS gifts_open ON gifts(giftto, consumed, id)",
        "CREATE INDEX IF NOT EXISTS gifts_sender ON gifts(sender_id, created_at)",
        "CREATE TABLE IF NOT EXISTS feedback("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, appid TEXT NOT NULL,"
        " userid TEXT NOT NULL, name TEXT NOT NULL, message TEXT NOT NULL, location TEXT NOT NULL,"
        " language TEXT NOT NULL, messagetype TEXT NOT NULL, created_at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS feedback_account ON feedback(account_id, id)",
        "CREATE TABLE IF NOT EXISTS ad_views("
        " view TEXT PRIMARY KEY, unit TEXT NOT NULL, stage INTEGER NOT NULL DEFAULT 0, served_at INTEGER NOT NULL)",
        "CREATE INDEX IF NOT EXISTS ad_views_unit ON ad_views(unit)",
        "CREATE TABLE IF NOT EXISTS ledger("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, account_id INTEGER NOT NULL, amount INTEGER NOT NULL,"
        " balance_after INTEGER NOT NULL, kind TEXT NOT NULL, reference TEXT NOT NULL, at INTEGER NOT NULL,"
        " moves INTEGER NOT NULL, unexplained INTEGER NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS ledger_account ON ledger(account_id, id)",
        "CREATE UNIQUE INDEX IF NOT EXISTS ledger_round ON ledger(account_id, reference) WHERE kind = 'table_round'",
        // Accounts an upload flagged (off the boards until an operator clears them).
        "CREATE TABLE IF NOT EXISTS ledger_flags("
        " account_id INTEGER PRIMARY KEY, entry_id INTEGER NOT NULL, unexplained INTEGER NOT NULL,"
        " gain_limit INTEGER NOT NULL, at INTEGER NOT NULL)",
        // Accounts of a store older than the ledger open it with the balance they hold.
        "INSERT INTO ledger(account_id, amount, balance_after, kind, reference, at, moves) "
        "SELECT id, balance, balance, 'opening', '', updated_at, 1 FROM accounts a "
        "WHERE NOT EXISTS (SELECT 1 FROM ledger l WHERE l.account_id = a.id)",
    };
    // Takes the write lock at the start, so a transaction that reads before it writes waits there
    // instead of failing midway when it tries to upgrade its lock.
    d.beginWrite = "BEGIN IMMEDIATE";
    // One bound JSON array becomes rows: "[3,7]" yields 3 and 7. The SQL text is the same for any
    // list length, so a single cached statement serves them all.
    d.int64ListFromJson = "SELECT value FROM json_each(?)";
    d.textListFromJson = "SELECT value FROM json_each(?)";
    return d;
}

}  // namespace

SqlBackend SqliteBackend(const std::string& path, int busyTimeoutMs, int readers) {
    SqlBackend b;
    b.dialect = SqliteDialect();
    b.description = "sqlite:" + path;
    // Captures copies, so the factory can be called after this function has returned; each call
    // opens a separate connection with its own statement cache.
    b.connect = [path, busyTimeoutMs] { return std::make_unique<SqliteConnection>(path, busyTimeoutMs); };
    b.readers = readers;
    // WAL lets readers work beside a writer, but SQLite admits only one writer to the file at a
    // time.
    b.singleWriter = true;
    return b;
}

}  // namespace sicbo::store
