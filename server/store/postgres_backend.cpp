// PostgreSQL through libpq: a pool of connections, each preparing the store's statements once.
// A connection that broke (server restart) is reset on its next use.
#include <libpq-fe.h>

#include <unordered_map>

#include "server/store/sql_connection.h"

namespace sicbo::store {
namespace {

// The advisory lock under which a server brings the database's schema up to date.
const char* const kSchemaLock = "7236001";

// The schema name is written into SQL text, so it must be a plain identifier.
bool PlainIdentifier(const std::string& s) {
    // PostgreSQL cuts longer identifiers to 63 bytes, so two long names could end up as the same
    // schema.
    if (s.empty() || s.size() > 63) return false;
    for (char c : s) {
        // Capitals are refused because PostgreSQL folds unquoted names to lower case.
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return !(s[0] >= '0' && s[0] <= '9');
}

// '?' placeholders become $1, $2 ... (the store's statements hold no '?' inside literals).
std::string NumberPlaceholders(const std::string& sql) {
    std::string out;
    int n = 0;
    // Numbers follow the order of appearance, matching the order of the parameters: "a = ? AND b =
    // ?" becomes "a = $1 AND b = $2".
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Owns one libpq result and frees it on every way out, including when Check throws. Copying is
// deleted because two owners would clear the same result twice; a null result is fine, as PQclear
// ignores it.
class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(const PgResult&) = delete;
    PGresult* get() const { return r_; }

private:
    PGresult* r_;
};

// One session with the server, together with the statements prepared in it. Run and Execute both
// pass through EnsureOpen first, so a dropped session is restored, with its schema setting, before
// the next statement goes out.
class PgConnection final : public SqlConnection {
public:
    PgConnection(std::string url, std::string schema) : url_(std::move(url)), schema_(std::move(schema)) { Connect(); }
    ~PgConnection() override { PQfinish(conn_); }

    std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params) override {
        EnsureOpen();
        // Must follow EnsureOpen, since a reset empties the cache this reference points into.
        const std::string& name = Prepare(sql);
        // Sized up front and never resized, because values keeps pointers into these strings until
        // the query has run. An entry of values left null is sent as SQL NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (size_t i = 0; i < params.size(); ++i) {
            if (auto* n = std::get_if<int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
                values[i] = texts[i].c_str();
            } else if (auto* s = std::get_if<std::string>(&params[i])) {
                // Points into the caller's parameter without copying. It is sent as text, which
                // ends at the first zero byte.
                values[i] = s->c_str();
            }
        }
        // The null length and format arrays mean that parameters travel as text, and the final 0
        // asks for text results, so numbers come back as decimal digits and booleans as "t" or
        // "f".
        PgResult res(
            PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
        Check(res.get(), "query");
        std::vector<SqlRow> rows;
        int nrows = PQntuples(res.get()), ncols = PQnfields(res.get());
        rows.reserve(static_cast<size_t>(nrows));
        for (int r = 0; r < nrows; ++r) {
            SqlRow row(static_cast<size_t>(ncols));
            for (int c = 0; c < ncols; ++c) {
                // A NULL column keeps its default-made cell, so it stays distinct from an empty
                // string.
                if (PQgetisnull(res.get(), r, c)) continue;
                row[static_cast<size_t>(c)] =
                    std::string(PQgetvalue(res.get(), r, c), static_cast<size_t>(PQgetlength(res.get(), r, c)));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    void Execute(const std::string& sql) override {
        EnsureOpen();
        // PQexec takes several statements in one string, which a prepared statement cannot;
        // AfterConnect relies on this for its BEGIN to COMMIT text.
        PgResult res(PQexec(conn_, sql.c_str()));
        Check(res.get(), "statement");
    }

private:
    void Connect() {
        conn_ = PQconnectdb(url_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            // Copied before PQfinish, which frees the message along with the connection. Clearing
            // the pointer afterwards makes the next EnsureOpen connect afresh.
            std::string msg = PQerrorMessage(conn_);
            PQfinish(conn_);
            conn_ = nullptr;
            throw StoreError("postgresql: cannot connect: " + msg);
        }
        AfterConnect();
    }
    void AfterConnect() {
        // By default libpq prints notices to stderr, and IF NOT EXISTS raises one for each object
        // already there.
        PQsetNoticeProcessor(
            conn_, [](void*, const char*) {}, nullptr);
        // Prepared statements live in the server session and end with it; keeping the old names
        // would make later queries refer to statements the new session does not know.
        prepared_.clear();
        if (!schema_.empty()) {
            // Servers starting together would race to create it: one at a time.
            Execute(std::string("BEGIN; SELECT pg_advisory_xact_lock(") + kSchemaLock +
                    "); CREATE SCHEMA IF NOT EXISTS " + schema_ + "; COMMIT");
            // The search path also belongs to the session, so it is set again after every
            // reconnect. The name goes in unquoted, which is why PostgresBackend checks it first.
            Execute("SET search_path TO " + schema_);
        }
    }
    void EnsureOpen() {
        if (!conn_) Connect();
        // The status turns bad only once a call has run into the break, so the statement that hits
        // it still fails and the following one reconnects. The Execute calls inside AfterConnect
        // come back through here and return at this line.
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw StoreError(std::string("postgresql: connection lost: ") + PQerrorMessage(conn_));
        AfterConnect();
    }
    // Returns the server-side name for a statement, preparing it on first use. The cache is keyed
    // by the full text, so values belong in parameters: SQL built with values inside would add a
    // new entry each time.
    const std::string& Prepare(const std::string& sql) {
        auto it = prepared_.find(sql);
        if (it != prepared_.end()) return it->second;
        // With three statements cached the next is "s4". The entry is added only after Check
        // passes, so a failed prepare leaves no name behind and the number is used again.
        std::string name = "s" + std::to_string(prepared_.size() + 1);
        PgResult res(PQprepare(conn_, name.c_str(), NumberPlaceholders(sql).c_str(), 0, nullptr));
        Check(res.get(), "prepare");
        return prepared_.emplace(sql, name).first->second;
    }
    void Check(PGresult* res, const char* what) {
        auto status = PQresultStatus(res);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        // libpq returns a null result when it could not send the command or ran out of memory; the
        // reason is then found on the connection.
        std::string msg =
            std::string("postgresql: ") + what + ": " + (res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
        const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
        // 23505 is the SQLSTATE for a unique violation, thrown as its own type so that callers can
        // tell a duplicate from other failures.
        if (state && std::string(state) == "23505") throw UniqueViolation(msg);
        throw StoreError(msg);
    }

    std::string url_, schema_;
    PGconn* conn_ = nullptr;
    std::unordered_map<std::string, std::string> prepared_;
};

SqlDialect PostgresDialect() {
    SqlDialect d;
    d.name = "postgresql";
    // The order matters: the lock is taken inside the transaction and released by COMMIT, tables
    // come before the statements that fill them, and next_account_id must exist before it becomes
    // a column default. Each step can be repeated on a database that already has it.
    d.schema = {
        // Several servers may open the store at once: the schema is brought up to date by one
        // of them at a time, in one transaction.
        "BEGIN",
        std::string("SELECT pg_advisory_xact_lock(") + kSchemaLock + ")",
        "CREATE TABLE IF NOT EXISTS accounts("
        " id BIGSERIAL PRIMARY KEY, username TEXT NOT NULL,"
        " social_id TEXT UNIQUE, email TEXT UNIQUE,"
        " created_at BIGINT NOT NULL, updated_at BIGINT NOT NULL,"
        " balance BIGINT NOT NULL DEFAULT 0, multibalance BIGINT NOT NULL DEFAULT 0,"
        " profile TEXT NOT NULL DEFAULT '')",
        "CREATE TABLE IF NOT EXISTS account_keys("
        " key_hash TEXT PRIMARY KEY, account_id BIGINT NOT NULL REFERENCES accounts(id))",
        "CREATE INDEX IF NOT EXISTS account_keys_account ON account_keys(account_id)",
        "CREATE TABLE IF NOT EXISTS gifts("
        " id SERIAL PRIMARY KEY, appid TEXT NOT NULL, from_username TEXT NOT NULL,"
        " giftfrom TEXT NOT NULL, giftto TEXT NOT NULL, giftname TEXT NOT NULL, gifttype INTEGER NOT NULL,"
        " sender_id BIGINT NOT NULL, consumed INTEGER NOT NULL DEFAULT 0, created_at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS gifts_open ON gifts(giftto, consumed, id)",
        "CREATE INDEX IF NOT EXISTS gifts_sender ON gifts(sender_id, created_at)",
        "CREATE TABLE IF NOT EXISTS feedback("
        " id BIGSERIAL PRIMARY KEY, account_id BIGINT NOT NULL, appid TEXT NOT NULL,"
        " userid TEXT NOT NULL, name TEXT NOT NULL, message TEXT NOT NULL, location TEXT NOT NULL,"
        " language TEXT NOT NULL, messagetype TEXT NOT NULL, created_at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS feedback_account ON feedback(account_id, id)",
        "CREATE TABLE IF NOT EXISTS ad_views("
        " view TEXT PRIMARY KEY, unit TEXT NOT NULL, stage BIGINT NOT NULL DEFAULT 0, served_at BIGINT NOT NULL)",
        "CREATE INDEX IF NOT EXISTS ad_views_unit ON ad_views(unit)",
        "CREATE TABLE IF NOT EXISTS ledger("
        " id BIGSERIAL PRIMARY KEY, account_id BIGINT NOT NULL, amount BIGINT NOT NULL,"
        " balance_after BIGINT NOT NULL, kind TEXT NOT NULL, reference TEXT NOT NULL, at BIGINT NOT NULL,"
        " moves INTEGER NOT NULL, unexplained BIGINT NOT NULL DEFAULT 0)",
        "CREATE INDEX IF NOT EXISTS ledger_account ON ledger(account_id, id)",
        "CREATE UNIQUE INDEX IF NOT EXISTS ledger_round ON ledger(account_id, reference) WHERE kind = 'table_round'",
        // Accounts an upload flagged (off the boards until an operator clears them).
        "CREATE TABLE IF NOT EXISTS ledger_flags("
        " account_id BIGINT PRIMARY KEY, entry_id BIGINT NOT NULL, unexplained BIGINT NOT NULL,"
        " gain_limit BIGINT NOT NULL, at BIGINT NOT NULL)",
        // Accounts of a store older than the ledger open it with the balance they hold.
        "INSERT INTO ledger(account_id, amount, balance_after, kind, reference, at, moves) "
        "SELECT id, balance, balance, 'opening', '', updated_at, 1 FROM accounts a "
        "WHERE NOT EXISTS (SELECT 1 FROM ledger l WHERE l.account_id = a.id)",
        // Account ids are dense, whichever server registers: each comes from one counter row,
        // moved inside the registration's own transaction, so a registration that rolls back
        // (or whose server dies before it commits) gives its id back. A sequence would not.
        "CREATE TABLE IF NOT EXISTS account_ids(only_row INTEGER PRIMARY KEY CHECK (only_row = 1), last BIGINT NOT "
        "NULL)",
        "INSERT INTO account_ids(only_row, last) SELECT 1, COALESCE(MAX(id), 0) FROM accounts "
        "ON CONFLICT (only_row) DO NOTHING",
        "CREATE OR REPLACE FUNCTION next_account_id() RETURNS BIGINT LANGUAGE sql VOLATILE AS "
        "'UPDATE account_ids SET last = last + 1 RETURNING last'",
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_attrdef WHERE adrelid = 'accounts'::regclass AND adnum = "
        "(SELECT attnum FROM pg_attribute WHERE attrelid = 'accounts'::regclass AND attname = 'id') "
        "AND pg_get_expr(adbin, adrelid) LIKE '%next_account_id()%') THEN "
        "ALTER TABLE accounts ALTER COLUMN id SET DEFAULT next_account_id(); END IF; END $$",
        "COMMIT",
    };
    d.beginWrite = "BEGIN";
    // A plain BEGIN locks no rows, so a read that leads to a write needs this suffix to hold its
    // row until the transaction ends.
    d.lockRow = " FOR UPDATE";
    // Takes a whole list as one JSON parameter, so lists of any length share one prepared
    // statement: [5,9] yields the rows 5 and 9.
    d.int64ListFromJson = "SELECT (jsonb_array_elements_text(?::jsonb))::bigint";
    d.textListFromJson = "SELECT jsonb_array_elements_text(?::jsonb)";
    return d;
}

// The URL without its password, for logs.
std::string Redacted(const std::string& url) {
    auto scheme = url.find("://");
    auto at = url.find('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) return url;
    auto colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon) + ":***" + url.substr(at);
}

}  // namespace

SqlBackend PostgresBackend(const std::string& url, const std::string& schema, int poolSize) {
    if (!schema.empty() && !PlainIdentifier(schema)) {
        throw StoreError("postgresql: schema name must be lower-case letters, digits and '_': " + schema);
    }
    SqlBackend b;
    b.dialect = PostgresDialect();
    b.description = Redacted(url) + (schema.empty() ? "" : " (schema " + schema + ")");
    // Captures copies, since the pool may call this long after the arguments are gone.
    b.connect = [url, schema] { return std::make_unique<PgConnection>(url, schema); };
    b.readers = poolSize;
    // PostgreSQL locks by row, so writers need not queue for a single connection.
    b.singleWriter = false;
    return b;
}

}  // namespace sicbo::store
