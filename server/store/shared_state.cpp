// The servers' shared state on PostgreSQL: a table of pacing buckets, and the feed of changed
// accounts read by transaction id.
//
// The feed: a trigger stamps each account row with the id of the transaction that last wrote
// it. A reader's snapshot has an xmin, the oldest transaction still running when it was
// taken; every transaction below it has finished and is either visible or gone. So a row that
// changed after one read and before the next carries an id at or above the first read's xmin,
// and asking each time for the rows at or above the previous xmin misses nothing, even a
// write that was still on its way while the previous read ran (its row simply comes again).
#include "server/store/shared_state.h"

#include <cstdint>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "server/store/sql_pool.h"

namespace sicbo::store {
namespace {

std::string Number(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

double DoubleAt(const SqlRow& row, size_t i) {
    const std::string text = TextAt(row, i);
    return std::strtod(text.c_str(), nullptr);
}

// A refill of the bucket `p` up to the time of the request (its new row is EXCLUDED).
const char* const kRefilled = "LEAST(EXCLUDED.burst, p.tokens + GREATEST(0, EXCLUDED.at - p.at) * EXCLUDED.rate / 60)";

std::vector<std::string> SharedSchema(const std::string& lock) {
    return {
        "BEGIN",
        "SELECT pg_advisory_xact_lock(" + lock + ")",
        "CREATE TABLE IF NOT EXISTS pacing(bucket TEXT PRIMARY KEY, tokens DOUBLE PRECISION NOT NULL,"
        " at DOUBLE PRECISION NOT NULL, burst DOUBLE PRECISION NOT NULL, rate DOUBLE PRECISION NOT NULL,"
        " granted BOOLEAN NOT NULL)",
        "CREATE OR REPLACE FUNCTION note_account_change() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN NEW.changed_by := pg_current_xact_id(); RETURN NEW; END $$",
        // Checked first: altering the table locks it, and every server does this at start.
        "DO $$ BEGIN "
        "IF NOT EXISTS (SELECT 1 FROM pg_attribute WHERE attrelid = 'accounts'::regclass"
        " AND attname = 'changed_by' AND NOT attisdropped) THEN"
        " ALTER TABLE accounts ADD COLUMN changed_by xid8;"
        " CREATE INDEX accounts_changed ON accounts(changed_by); END IF; "
        "IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = 'accounts'::regclass AND tgname = 'accounts_changed')"
        " THEN CREATE TRIGGER accounts_changed BEFORE INSERT OR UPDATE ON accounts FOR EACH ROW"
        " EXECUTE FUNCTION note_account_change(); END IF; "
        "END $$",
        "COMMIT",
    };
}

class PostgresSharedState final : public SharedState {
public:
    explicit PostgresSharedState(SqlBackend backend) : db_(std::move(backend)) {}

    bool TakeToken(const std::string& bucket, int64_t burst, double perMinute, double now,
                   int64_t* retryAfterSeconds) override {
        if (burst <= 0 || perMinute <= 0) return true;
        PruneNowAndThen(now);
        const std::string b = Number(static_cast<double>(burst)), rate = Number(perMinute), at = Number(now);
        // One statement: the row is locked while it is refilled and taken from, so two
        // servers taking from one bucket at once take two requests.
        auto rows =
            db_.Read(std::string("INSERT INTO pacing AS p(bucket, tokens, at, burst, rate, granted) "
                                 "VALUES(?, ?::float8 - 1, ?::float8, ?::float8, ?::float8, TRUE) "
                                 "ON CONFLICT (bucket) DO UPDATE SET tokens = ") +
                         kRefilled + " - CASE WHEN " + kRefilled + " >= 1 THEN 1 ELSE 0 END, granted = " + kRefilled +
                         " >= 1, at = GREATEST(p.at, EXCLUDED.at), burst = EXCLUDED.burst, "
                         "rate = EXCLUDED.rate RETURNING granted, tokens",
                     {bucket, b, at, b, rate});
        if (rows.empty()) throw StoreError("pacing: no row for the bucket");
        if (TextAt(rows[0], 0) == "t") return true;
        if (retryAfterSeconds) {
            const double tokens = DoubleAt(rows[0], 1);
            *retryAfterSeconds =
                std::max<int64_t>(1, static_cast<int64_t>(std::ceil((1.0 - tokens) * 60.0 / perMinute)));
        }
        return false;
    }

    void RestartBoardFeed() override {
        std::lock_guard lock(feedMu_);
        auto rows = db_.Read("SELECT pg_snapshot_xmin(pg_current_snapshot())::text", {});
        mark_ = rows.empty() ? 0 : IntAt(rows[0], 0);
    }

    std::vector<BoardEntry> BoardChanges() override {
        std::lock_guard lock(feedMu_);
        // The mark and the rows come from the one snapshot of this statement.
        auto rows = db_.Read(
            "WITH mark AS (SELECT pg_snapshot_xmin(pg_current_snapshot())::text AS x) "
            "SELECT mark.x, a.id, a.balance, a.multibalance, a.updated_at,"
            " CASE WHEN EXISTS(SELECT 1 FROM ledger_flags f WHERE f.account_id = a.id) THEN 1 ELSE 0 END FROM mark "
            "LEFT JOIN accounts a ON a.changed_by >= ?::text::xid8",
            {std::to_string(mark_)});
        std::vector<BoardEntry> out;
        for (const auto& r : rows) {
            if (r.size() < 6 || !r[1]) continue;
            // A flagged account leaves the boards (stored in no week) until its flag is cleared,
            // which changes its row again.
            const int64_t at = IntAt(r, 5) ? INT64_MIN : IntAt(r, 4);
            out.push_back(BoardEntry{IntAt(r, 1), IntAt(r, 2), IntAt(r, 3), at});
        }
        if (!rows.empty()) mark_ = IntAt(rows[0], 0);
        return out;
    }

private:
    // A bucket that has refilled is the same as none: such rows go, once a minute.
    void PruneNowAndThen(double now) {
        {
            std::lock_guard lock(pruneMu_);
            if (now - lastPrune_ < 60) return;
            lastPrune_ = now;
        }
        db_.Read("DELETE FROM pacing WHERE at + (burst - tokens) * 60 / rate <= ?::float8", {Number(now)});
    }

    SqlConnections db_;
    std::mutex feedMu_;
    int64_t mark_ = 0;
    std::mutex pruneMu_;
    double lastPrune_ = 0;
};

}  // namespace

std::unique_ptr<SharedState> OpenSharedState(const StoreConfig& config) {
    const std::string& url = config.url;
    if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) return nullptr;
    SqlBackend backend = PostgresBackend(url, config.schema, std::max(2, config.poolSize / 2));
    backend.dialect.schema = SharedSchema("7236002");
    return std::make_unique<PostgresSharedState>(std::move(backend));
}

}  // namespace sicbo::store
