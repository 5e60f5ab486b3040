// The store's queries, written once for both SQL backends.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "server/store/sql_pool.h"

namespace sicbo::store {
namespace {

// ToAccount reads these columns by position, so adding or moving one means changing both. The last
// is computed: 1 when the account has a row in ledger_flags, else 0. It names accounts.id, so the
// list fits only a SELECT from accounts without an alias.
const char* const kAccountColumns =
    "id, username, social_id, email, created_at, updated_at, balance, multibalance, profile,"
    " CASE WHEN EXISTS(SELECT 1 FROM ledger_flags f WHERE f.account_id = accounts.id) THEN 1 ELSE 0 END";
// Read by position in ToGift. ConsumeGift also uses the list after RETURNING, so it must stay
// plain columns of gifts.
const char* const kGiftColumns =
    "id, appid, from_username, giftfrom, giftto, giftname, gifttype, sender_id, consumed, created_at";
const char* const kLedgerColumns = "id, account_id, amount, balance_after, kind, reference, at, moves, unexplained";
const char* const kFeedbackColumns =
    "id, account_id, appid, userid, name, message, location, language, messagetype, created_at";

// A NULL column comes out as 0 or as an empty text (see IntAt and TextAt), so callers cannot tell
// NULL from an empty value.
Account ToAccount(const SqlRow& r) {
    return Account{IntAt(r, 0), TextAt(r, 1), TextAt(r, 2), TextAt(r, 3), IntAt(r, 4),
                   IntAt(r, 5), IntAt(r, 6),  IntAt(r, 7),  TextAt(r, 8), IntAt(r, 9) != 0};
}
GiftRecord ToGift(const SqlRow& r) {
    return GiftRecord{IntAt(r, 0),
                      TextAt(r, 1),
                      TextAt(r, 2),
                      TextAt(r, 3),
                      TextAt(r, 4),
                      TextAt(r, 5),
                      static_cast<int32_t>(IntAt(r, 6)),
                      IntAt(r, 7),
                      IntAt(r, 8) != 0,
                      IntAt(r, 9)};
}
FeedbackRecord ToFeedback(const SqlRow& r) {
    return FeedbackRecord{IntAt(r, 0),  IntAt(r, 1),  TextAt(r, 2), TextAt(r, 3), TextAt(r, 4),
                          TextAt(r, 5), TextAt(r, 6), TextAt(r, 7), TextAt(r, 8), IntAt(r, 9)};
}
LedgerEntry ToEntry(const SqlRow& r) {
    return LedgerEntry{IntAt(r, 0),  IntAt(r, 1), IntAt(r, 2),      IntAt(r, 3), TextAt(r, 4),
                       TextAt(r, 5), IntAt(r, 6), IntAt(r, 7) != 0, IntAt(r, 8)};
}
// T cannot be deduced and is named by the caller. Rows keep their order, so an ORDER BY in the
// query carries through to the result.
template <class T, class F>
std::vector<T> MapRows(const std::vector<SqlRow>& rows, F f) {
    std::vector<T> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(f(r));
    return out;
}

// A write waiting for the group commit; its caller reads the outcome once `done`.
struct PendingWrite {
    // Set and read under the mutex of GroupCommit. The thread that flushes writes the other fields
    // before it sets this one, so their values may be read once it is seen true.
    bool done = false;
    std::exception_ptr error;
};

// Lives on the stack of PutSession and points at its caller's SessionWrite. Both outlast the
// flush, because Submit does not return before the write is done.
struct PendingSession : PendingWrite {
    int64_t accountId = 0;
    const SessionWrite* session = nullptr;
    bool found = false;
};

// The views refer to the arguments of CreateAccount, which stay valid while that call waits in
// Submit. The flushing thread fills in `id`.
struct PendingAccount : PendingWrite {
    std::string_view username, keyHash;
    int64_t at = 0;
    int64_t id = 0;
};

// Group commit: writes that arrive while a commit is on its way to the disk wait and go
// together in the next one. Each caller returns only once its own write is committed. The
// flush may fail one write alone (its `error`); a flush that throws failed them all.
template <class Pending>
class GroupCommit {
public:
    using Flush = std::function<void(std::vector<Pending*>&)>;

    // The first caller to find no flush running commits for everybody queued. For example, A finds
    // the queue idle and commits alone; B and C arrive meanwhile and wait; when A finishes,
    // whichever of them wakes first flushes both, and the other finds itself done. `mine` is
    // queued as a raw pointer, so it must stay alive until this returns.
    void Submit(Pending& mine, const Flush& flush) {
        std::unique_lock lock(mu_);
        queue_.push_back(&mine);
        // Waking with `done` still false means that no flush is running and this write is still in
        // the queue, since a flush takes the whole queue and marks all it took.
        cv_.wait(lock, [&] { return mine.done || !flushing_; });
        while (!mine.done) {
            // This caller commits the queue (its own write included) for everybody in it.
            flushing_ = true;
            std::vector<Pending*> batch;
            batch.swap(queue_);
            // The lock is off during the flush so that others can queue up meanwhile; they form
            // the next batch. `flushing_` keeps them from starting a second flush.
            lock.unlock();
            std::exception_ptr error;
            try {
                flush(batch);
            } catch (...) {
                // Kept rather than let through: leaving here would skip the reset of `flushing_`,
                // and everybody waiting would wait forever.
                error = std::current_exception();
            }
            lock.lock();
            for (auto* p : batch) {
                // A flush that threw committed nothing, so its error replaces whatever a write had
                // of its own. Otherwise the error set for one write alone stays.
                if (error) p->error = error;
                // Once this is set and the lock released, the waiting caller may return and its
                // entry is gone from its stack. No entry of the batch may be touched after that.
                p->done = true;
            }
            flushing_ = false;
            // Everybody must wake: the callers of this batch to return, and one of those queued
            // since to flush the next.
            cv_.notify_all();
        }
        if (mine.error) std::rethrow_exception(mine.error);
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<Pending*> queue_;
    bool flushing_ = false;
};

// Subtraction held at the ends of the range. Overflow with a negative `b` is upwards, so INT64_MAX
// - (-1) stays INT64_MAX; with a positive `b` it is downwards, so INT64_MIN - 1 stays INT64_MIN.
int64_t SaturatingSub(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT64_MAX : INT64_MIN;
    return out;
}

// Writes the entry; returns its id.
int64_t AddEntry(SqlConnection& c, const LedgerEntry& e) {
    // The entry's own `id` is ignored, as the database assigns it. `moves` is bound as 1 or 0
    // because SqlValue has no boolean.
    auto rows = c.Run(
        "INSERT INTO ledger(account_id, amount, balance_after, kind, reference, at, moves, unexplained) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {e.accountId, e.amount, e.balanceAfter, e.kind, e.reference, e.at, int64_t{e.movesBalance ? 1 : 0},
         e.unexplained});
    return rows.empty() ? 0 : IntAt(rows[0], 0);
}

// An entry that goes with a change of the stored balance, or opens the account. Having `moves`
// set, it becomes the point from which SinceLastMove counts.
LedgerEntry Moving(int64_t accountId, int64_t amount, int64_t after, const char* kind, int64_t at) {
    return LedgerEntry{0, accountId, amount, after, kind, "", at, true, 0};
}

// A new account with its one key and its registration entry; returns its id.
int64_t InsertAccount(SqlConnection& c, std::string_view username, std::string_view keyHash, int64_t now) {
    auto rows = c.Run("INSERT INTO accounts(username, created_at, updated_at) VALUES(?, ?, ?) RETURNING id",
                      {std::string(username), now, now});
    int64_t id = rows.empty() ? 0 : IntAt(rows[0], 0);
    // Needs the id from the insert above. If this or the entry below throws, the account row stays
    // until the caller rolls back, so this must run inside a transaction or savepoint.
    c.Run("INSERT INTO account_keys(key_hash, account_id) VALUES(?, ?)", {std::string(keyHash), id});
    AddEntry(c, Moving(id, 0, 0, ledger_kind::kRegistration, now));
    return id;
}

// The entries written since the account's latest balance-moving entry (its last upload, or
// its opening), of the explaining kind (or of one kind only).
std::string SinceLastMove(const char* kindFilter) {
    // A piece of SQL for a sub-select whose outer query calls accounts `a`. `kindFilter` brings
    // its own leading AND, and a '?' in it is bound before those that follow. With entries 10
    // (moving), 11 (-50) and 12 (+200) it picks 11 and 12. Without a moving entry COALESCE gives 0
    // and all of the account's entries with moves = 0 count.
    return std::string("FROM ledger l WHERE l.account_id = a.id AND l.moves = 0") + kindFilter +
           " AND l.id > (SELECT COALESCE(MAX(b.id), 0) FROM ledger b WHERE b.account_id = a.id AND b.moves = 1)";
}

// The stored balance under a lock for this transaction; nullopt when there is no account.
std::optional<int64_t> LockedBalance(SqlConnection& c, const SqlDialect& d, int64_t accountId) {
    // The dialect's `lockRow` text holds the row until the transaction ends, so the balance read
    // here is still true when the caller writes.
    auto rows = c.Run("SELECT balance FROM accounts WHERE id = ?" + d.lockRow, {accountId});
    if (rows.empty()) return std::nullopt;
    return IntAt(rows[0], 0);
}

// The upload and its ledger entry: the amount is the new balance minus the old one, and the
// part of it the explaining entries since the previous upload do not account for is noted.
bool StoreSession(SqlConnection& c, const SqlDialect& d, int64_t accountId, const SessionWrite& s) {
    // Read before the UPDATE below, which overwrites the old balance. Both figures come from one
    // statement, and the caller's transaction keeps them true until the new entry is written.
    auto rows = c.Run("SELECT a.balance, (SELECT COALESCE(SUM(l.amount), 0) " + SinceLastMove("") +
                          ") FROM accounts a WHERE a.id = ?" + d.lockRow,
                      {accountId});
    if (rows.empty()) return false;
    const int64_t before = IntAt(rows[0], 0);
    const int64_t explained = IntAt(rows[0], 1);
    c.Run("UPDATE accounts SET username = ?, balance = ?, multibalance = ?, profile = ?, updated_at = ? WHERE id = ?",
          {s.username, s.balance, s.multibalance, s.profile, s.at, accountId});
    LedgerEntry e = Moving(accountId, s.balance - before, s.balance, ledger_kind::kUpload, s.at);
    // With a stored 1000, a round of +200 and a gift of -50 since, an upload of 1300 has amount
    // 300, explained 150 and unexplained 150. A balance that fell further than the entries explain
    // gives a negative figure.
    e.unexplained = SaturatingSub(e.amount, explained);
    // This entry moves the balance, so the next upload sums only what comes after it and no
    // explaining entry is counted twice.
    const int64_t entry = AddEntry(c, e);
    // Exactly the limit still passes: with a limit of 150, an unexplained 150 raises no flag and
    // 151 does. The upload is stored either way.
    if (e.unexplained > s.gainLimit) {
        // The first flag stands until an operator clears it.
        c.Run(
            "INSERT INTO ledger_flags(account_id, entry_id, unexplained, gain_limit, at) VALUES(?, ?, ?, ?, ?) "
            "ON CONFLICT(account_id) DO NOTHING",
            {accountId, entry, e.unexplained, s.gainLimit, s.at});
    }
    return true;
}

// The chips a gift carries (0 for a request).
int64_t GiftChips(const GiftRecord& g) {
    // Only type 0 carries chips, with the amount written as text in `giftname`.
    if (g.gifttype != 0) return 0;
    int64_t v = 0;
    // Reads the leading digits and stops at the first other character. "500" gives 500; "abc",
    // "-5" and a number beyond int64 all give 0 in the end.
    auto res = std::from_chars(g.giftname.data(), g.giftname.data() + g.giftname.size(), v);
    return res.ec == std::errc() && v > 0 ? v : 0;
}

// The gift and, for chips, the sender's explaining entry (with the balance the sender's
// account holds, locked by the caller's transaction).
int64_t InsertGift(SqlConnection& c, const GiftRecord& g, std::optional<int64_t> senderBalance) {
    auto rows = c.Run(
        "INSERT INTO gifts(appid, from_username, giftfrom, giftto, giftname, gifttype, sender_id, consumed, "
        "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, 0, ?) RETURNING id",
        {g.appid, g.fromUsername, g.giftfrom, g.giftto, g.giftname, int64_t{g.gifttype}, g.senderId, g.createdAt});
    const int64_t id = rows.empty() ? 0 : IntAt(rows[0], 0);
    // Without a sender's balance the gift is still stored, but no ledger entry is written.
    if (int64_t chips = GiftChips(g); chips > 0 && senderBalance) {
        // The stored balance is not touched: `moves` is false and the balance is noted as it
        // stands. The negative amount explains the drop in the sender's next upload, and the
        // gift's id as reference ties the entry to the gift.
        AddEntry(c, LedgerEntry{0, g.senderId, -chips, *senderBalance, ledger_kind::kGiftSent, std::to_string(id),
                                g.createdAt, false, 0});
    }
    return id;
}

// Plain reads borrow a reader connection; writes borrow the writer, which is the same pool unless
// the backend takes a single writer. Methods whose statements must hold together open a
// Transaction, and each early return or exception before Commit rolls it back. Uploads and
// registrations go through GroupCommit when the backend groups writes. Explaining entries leave
// accounts.balance alone until the next upload brings the new figure.
class SqlStore final : public Store {
public:
    explicit SqlStore(SqlBackend backend) : db_(std::move(backend)) {}

    std::string Describe() const override { return db_.backend().description; }

    int64_t CreateAccount(std::string_view username, std::string_view keyHash, int64_t now) override {
        if (!Grouped()) return Committed([&](SqlConnection& c) { return InsertAccount(c, username, keyHash, now); });
        PendingAccount mine;
        mine.username = username;
        mine.keyHash = keyHash;
        mine.at = now;
        // The function runs on the thread of whichever caller flushes, with that caller's `this`,
        // and fills in the entries of all the others.
        registrations_.Submit(mine, [this](std::vector<PendingAccount*>& batch) {
            // One transaction, one sync to disk, for every registration waiting at this
            // moment. Each one has a savepoint of its own: one that fails is taken back alone
            // (its id with it, so the ids stay dense) and the others still commit.
            Committed([&](SqlConnection& c) {
                for (auto* p : batch) {
                    c.Run("SAVEPOINT registration", {});
                    try {
                        p->id = InsertAccount(c, p->username, p->keyHash, p->at);
                    } catch (const StoreError&) {
                        // Only a StoreError is kept to this one registration. Any other exception,
                        // or a failure of the savepoint statements themselves, leaves the function
                        // and fails the whole batch.
                        p->error = std::current_exception();
                        // Undoes the work but leaves the savepoint in place, so the RELEASE below
                        // is needed on this path too before the next round reuses the name.
                        c.Run("ROLLBACK TO registration", {});
                    }
                    c.Run("RELEASE registration", {});
                }
                // The value is not used; Committed stores what the function returns, so it cannot
                // return void.
                return batch.size();
            });
        });
        return mine.id;
    }

    std::vector<int64_t> CreateAccounts(const std::vector<NewAccount>& accounts) override {
        auto c = Writer();
        // All or nothing: one refused account or key rolls back the whole import. On success the
        // ids are in the order of the input.
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        std::vector<int64_t> ids;
        ids.reserve(accounts.size());
        for (const auto& a : accounts) {
            const auto& s = a.session;
            auto rows = c->Run(
                "INSERT INTO accounts(username, created_at, updated_at, balance, multibalance, profile) "
                "VALUES(?, ?, ?, ?, ?, ?) RETURNING id",
                {s.username, s.at, s.at, s.balance, s.multibalance, s.profile});
            int64_t id = rows.empty() ? 0 : IntAt(rows[0], 0);
            c->Run("INSERT INTO account_keys(key_hash, account_id) VALUES(?, ?)", {a.keyHash, id});
            // The whole opening balance is booked as the amount, so the ledger begins from zero
            // and the first upload is compared with the imported figure.
            AddEntry(*c, Moving(id, s.balance, s.balance, ledger_kind::kImport, s.at));
            ids.push_back(id);
        }
        tx.Commit();
        return ids;
    }

    bool AddKey(int64_t accountId, std::string_view keyHash) override {
        auto c = Writer();
        // Selecting the id from accounts makes an unknown account insert no row and answer false.
        // A key the table refuses throws instead.
        return !c->Run(
                     "INSERT INTO account_keys(key_hash, account_id) SELECT ?, id FROM accounts WHERE id = ? "
                     "RETURNING account_id",
                     {std::string(keyHash), accountId})
                    .empty();
    }

    bool KeyMatches(int64_t accountId, std::string_view keyHash) override {
        auto c = Reader();
        return !c->Run("SELECT 1 FROM account_keys WHERE key_hash = ? AND account_id = ?",
                       {std::string(keyHash), accountId})
                    .empty();
    }

    std::optional<int64_t> AccountOfKey(std::string_view keyHash) override {
        auto rows = Read("SELECT account_id FROM account_keys WHERE key_hash = ?", {std::string(keyHash)});
        if (rows.empty()) return std::nullopt;
        return IntAt(rows[0], 0);
    }

    std::optional<Account> GetAccount(int64_t id) override {
        auto rows = Read(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return ToAccount(rows[0]);
    }

    std::vector<Account> GetAccounts(const std::vector<int64_t>& ids) override {
        // The ids travel as one JSON parameter, so the statement's text, and with it the prepared
        // statement, is the same for any number of them. Unknown ids are simply missing, a
        // repeated id gives one row, and no order is promised: callers must match by id.
        if (ids.empty()) return {};
        auto rows = Read(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE id IN (" +
                             db_.backend().dialect.int64ListFromJson + ")",
                         {nlohmann::json(ids).dump()});
        return MapRows<Account>(rows, ToAccount);
    }

    std::optional<Account> FindByIdentity(Identity kind, std::string_view value) override {
        auto rows = Read(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE " + Column(kind) + " = ?",
                         {std::string(value)});
        if (rows.empty()) return std::nullopt;
        return ToAccount(rows[0]);
    }

    std::vector<Account> FindBySocialIds(const std::vector<std::string>& socialIds) override {
        if (socialIds.empty()) return {};
        auto rows = Read(std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE social_id IN (" +
                             db_.backend().dialect.textListFromJson + ")",
                         {nlohmann::json(socialIds).dump()});
        return MapRows<Account>(rows, ToAccount);
    }

    bool LinkIdentity(int64_t accountId, Identity kind, std::string_view value) override {
        auto c = Writer();
        try {
            // False means either that there is no such account or, through the catch below, that
            // another account holds the identity; the caller cannot tell which.
            return !c->Run(std::string("UPDATE accounts SET ") + Column(kind) + " = ? WHERE id = ? RETURNING id",
                           {std::string(value), accountId})
                        .empty();
        } catch (const UniqueViolation&) {
            return false;
        }
    }

    bool LinkIdentityWithWelcome(int64_t accountId, Identity kind, std::string_view value, int64_t chips,
                                 int64_t now) override {
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        auto balance = LockedBalance(*c, db_.backend().dialect, accountId);
        if (!balance) return false;
        try {
            c->Run(std::string("UPDATE accounts SET ") + Column(kind) + " = ? WHERE id = ?",
                   {std::string(value), accountId});
        } catch (const UniqueViolation&) {
            // Returning without Commit rolls back, so an identity already taken brings no chips.
            return false;
        }
        int64_t after = 0;
        // A sum beyond the range is held at INT64_MAX. The entry below therefore books `after -
        // *balance`, what was really added, rather than `chips`.
        if (__builtin_add_overflow(*balance, chips, &after)) after = INT64_MAX;
        c->Run("UPDATE accounts SET balance = ? WHERE id = ?", {after, accountId});
        AddEntry(*c, Moving(accountId, after - *balance, after, ledger_kind::kSocialWelcome, now));
        tx.Commit();
        return true;
    }

    bool PutSession(int64_t accountId, const SessionWrite& s) override {
        const SqlDialect& d = db_.backend().dialect;
        if (!Grouped()) return Committed([&](SqlConnection& c) { return StoreSession(c, d, accountId, s); });
        PendingSession mine;
        mine.accountId = accountId;
        mine.session = &s;
        sessions_.Submit(mine, [this, &d](std::vector<PendingSession*>& batch) {
            // One transaction, one sync to disk, for every upload waiting at this moment.
            Committed([&](SqlConnection& c) {
                // There are no savepoints here: an exception from one upload fails them all, while
                // a missing account only leaves its `found` false. Two uploads of one account are
                // stored in queue order, and the second is measured against the balance of the
                // first.
                for (auto* p : batch) p->found = StoreSession(c, d, p->accountId, *p->session);
                return batch.size();
            });
        });
        return mine.found;
    }

    RecordOutcome RecordRound(const RoundRecord& r) override {
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        // The lock makes rounds of one account wait for each other where the dialect locks rows,
        // so the look-up below and the insert after it see the same ledger.
        if (!LockedBalance(*c, db_.backend().dialect, r.accountId)) return RecordOutcome::NoAccount;
        // A repeated request is answered here, which makes recording a round idempotent for its
        // account and reference.
        if (!c->Run("SELECT 1 FROM ledger WHERE account_id = ? AND reference = ? AND kind = ?",
                    {r.accountId, r.reference, std::string(ledger_kind::kTableRound)})
                 .empty()) {
            return RecordOutcome::AlreadyRecorded;
        }
        try {
            // The net result: a stake of 100 with a credit of 250 books +150. It does not move the
            // stored balance; SeatBalance adds it, and the next upload is measured against it.
            AddEntry(*c, LedgerEntry{0, r.accountId, r.credit - r.stake, r.balanceAfter, ledger_kind::kTableRound,
                                     r.reference, r.at, false, 0});
        } catch (const UniqueViolation&) {
            return RecordOutcome::AlreadyRecorded;  // the same record, written by another request meanwhile
        }
        tx.Commit();
        return RecordOutcome::Recorded;
    }

    std::optional<int64_t> SeatBalance(int64_t accountId) override {
        // The '?' for the kind stands inside the sub-select, ahead of the one for the account, so
        // the values are bound in that order. Gifts are left out: a stored 1000 with rounds of
        // -300 and +100 gives 800, whatever was sent or received.
        auto rows = Read("SELECT a.balance, (SELECT COALESCE(SUM(l.amount), 0) " + SinceLastMove(" AND l.kind = ?") +
                             ") FROM accounts a WHERE a.id = ?",
                         {std::string(ledger_kind::kTableRound), accountId});
        if (rows.empty()) return std::nullopt;
        int64_t sum = 0;
        if (__builtin_add_overflow(IntAt(rows[0], 0), IntAt(rows[0], 1), &sum)) sum = INT64_MAX;
        // Never below zero: a stored 100 with a round of -300 gives 0.
        return std::max<int64_t>(0, sum);
    }

    std::vector<LedgerEntry> LedgerOf(int64_t accountId, Page page) override {
        auto rows = Read(
            std::string("SELECT ") + kLedgerColumns + " FROM ledger WHERE account_id = ? ORDER BY id LIMIT ? OFFSET ?",
            {accountId, Count(page.limit), Count(page.offset)});
        return MapRows<LedgerEntry>(rows, ToEntry);
    }

    std::vector<AccountFlag> FlaggedAccounts(Page page) override {
        auto rows = Read(
            "SELECT account_id, entry_id, unexplained, gain_limit, at FROM ledger_flags ORDER BY account_id LIMIT ? "
            "OFFSET ?",
            {Count(page.limit), Count(page.offset)});
        return MapRows<AccountFlag>(rows, [](const SqlRow& r) {
            return AccountFlag{IntAt(r, 0), IntAt(r, 1), IntAt(r, 2), IntAt(r, 3), IntAt(r, 4)};
        });
    }

    bool ClearFlag(int64_t accountId) override {
        auto c = Writer();
        const bool cleared =
            !c->Run("DELETE FROM ledger_flags WHERE account_id = ? RETURNING account_id", {accountId}).empty();
        // The account's row changes too: servers sharing the store take it back onto their boards
        // from the change of the row, as from any other.
        if (cleared) c->Run("UPDATE accounts SET updated_at = updated_at WHERE id = ?", {accountId});
        return cleared;
    }

    std::vector<BoardEntry> BoardEntries() override {
        // Flagged accounts are left out, and come back once ClearFlag has removed the flag.
        auto rows = Read(
            "SELECT id, balance, multibalance, updated_at FROM accounts a "
            "WHERE NOT EXISTS (SELECT 1 FROM ledger_flags f WHERE f.account_id = a.id)",
            {});
        return MapRows<BoardEntry>(rows, [](const SqlRow& r) {
            return BoardEntry{IntAt(r, 0), IntAt(r, 1), IntAt(r, 2), IntAt(r, 3)};
        });
    }

    int64_t AddGift(const GiftRecord& g) override {
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        // Empty when the sender has no account; unlike AddGiftWithin, this still stores the gift.
        auto balance = LockedBalance(*c, db_.backend().dialect, g.senderId);
        const int64_t id = InsertGift(*c, g, balance);
        tx.Commit();
        return id;
    }

    GiftAdded AddGiftWithin(const GiftRecord& g, int64_t since, int64_t limit) override {
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        // Locked before counting. Otherwise two gifts sent at once could both count one below the
        // limit and both be added.
        auto balance = LockedBalance(*c, db_.backend().dialect, g.senderId);
        if (!balance) return {GiftOutcome::NoSender, 0};
        auto sent = c->Run("SELECT COUNT(*) FROM gifts WHERE sender_id = ? AND created_at > ?", {g.senderId, since});
        // With a limit of 5, four gifts later than `since` let this one through and five refuse
        // it. A gift created exactly at `since` is not counted.
        if (!sent.empty() && IntAt(sent[0], 0) >= limit) return {GiftOutcome::OverLimit, 0};
        const int64_t id = InsertGift(*c, g, balance);
        tx.Commit();
        return {GiftOutcome::Added, id};
    }

    std::vector<GiftRecord> OpenGiftsTo(std::string_view socialId, Page page) override {
        // Consumed gifts drop out of the list, so consuming some between two pages shifts the
        // offsets of the rest.
        auto rows = Read(std::string("SELECT ") + kGiftColumns +
                             " FROM gifts WHERE giftto = ? AND consumed = 0 ORDER BY id LIMIT ? OFFSET ?",
                         {std::string(socialId), Count(page.limit), Count(page.offset)});
        return MapRows<GiftRecord>(rows, ToGift);
    }

    std::optional<GiftRecord> GetGift(int64_t id) override {
        auto rows = Read(std::string("SELECT ") + kGiftColumns + " FROM gifts WHERE id = ?", {id});
        if (rows.empty()) return std::nullopt;
        return ToGift(rows[0]);
    }

    bool ConsumeGift(int64_t id, int64_t now) override {
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        // Test and mark are one statement, so of two requests for the same gift only one gets the
        // row back and books the chips. An unknown gift answers false as well.
        auto rows = c->Run(
            std::string("UPDATE gifts SET consumed = 1 WHERE id = ? AND consumed = 0 RETURNING ") + kGiftColumns, {id});
        if (rows.empty()) return false;
        const GiftRecord g = ToGift(rows[0]);
        if (int64_t chips = GiftChips(g); chips > 0) {
            auto to = c->Run("SELECT id, balance FROM accounts WHERE social_id = ?" + db_.backend().dialect.lockRow,
                             {g.giftto});
            // When no account holds the recipient's social id, the gift is still marked consumed,
            // with no entry written.
            if (!to.empty()) {
                // The recipient's stored balance stays as it is; the entry explains the rise when
                // their next upload includes the chips.
                AddEntry(*c, LedgerEntry{0, IntAt(to[0], 0), chips, IntAt(to[0], 1), ledger_kind::kGiftReceived,
                                         std::to_string(id), now, false, 0});
            }
        }
        tx.Commit();
        return true;
    }

    int64_t AddFeedback(const FeedbackRecord& f) override {
        auto c = Writer();
        auto rows = c->Run(
            "INSERT INTO feedback(account_id, appid, userid, name, message, location, language, messagetype, "
            "created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
            {f.accountId, f.appid, f.userid, f.name, f.message, f.location, f.language, f.messagetype, f.createdAt});
        return rows.empty() ? 0 : IntAt(rows[0], 0);
    }

    std::vector<FeedbackRecord> FeedbackOf(int64_t accountId, Page page) override {
        // Taken newest first so that the first page holds the latest messages, then reversed for
        // reading. Of ids 1 to 10 with limit 3 and offset 0, the rows come as 10, 9, 8 and are
        // returned as 8, 9, 10.
        auto rows = Read(std::string("SELECT ") + kFeedbackColumns +
                             " FROM feedback WHERE account_id = ? ORDER BY id DESC LIMIT ? OFFSET ?",
                         {accountId, Count(page.limit), Count(page.offset)});
        auto out = MapRows<FeedbackRecord>(rows, ToFeedback);
        std::reverse(out.begin(), out.end());
        return out;
    }

    void AddAdView(const AdView& v) override {
        auto c = Writer();
        // The stage is stored as its enum number, and AdCountsByUnit compares with those numbers
        // in SQL, so renumbering AdStage would change the meaning of stored rows.
        c->Run("INSERT INTO ad_views(view, unit, stage, served_at) VALUES(?, ?, ?, ?)",
               {v.view, v.unit, static_cast<int64_t>(v.stage), v.servedAt});
    }

    std::optional<AdView> GetAdView(std::string_view view) override {
        auto rows = Read("SELECT view, unit, stage, served_at FROM ad_views WHERE view = ?", {std::string(view)});
        if (rows.empty()) return std::nullopt;
        return AdView{TextAt(rows[0], 0), TextAt(rows[0], 1), static_cast<AdStage>(IntAt(rows[0], 2)),
                      IntAt(rows[0], 3)};
    }

    bool AdvanceAdView(std::string_view view, AdStage from, AdStage to) override {
        auto c = Writer();
        // The stage moves only if it is still `from`. Of two callers trying the same step one gets
        // true; the other gets false, as does an unknown view.
        return !c->Run("UPDATE ad_views SET stage = ? WHERE view = ? AND stage = ? RETURNING view",
                       {static_cast<int64_t>(to), std::string(view), static_cast<int64_t>(from)})
                    .empty();
    }

    std::vector<AdCounts> AdCountsByUnit() override {
        // The counts are cumulative: a view at a later stage is also counted in the earlier ones.
        // Stages 0, 1 and 3 in one unit give 3, 2, 1, 1.
        auto rows = Read(
            "SELECT unit, COUNT(*), SUM(CASE WHEN stage >= 1 THEN 1 ELSE 0 END),"
            " SUM(CASE WHEN stage >= 2 THEN 1 ELSE 0 END), SUM(CASE WHEN stage >= 3 THEN 1 ELSE 0 END)"
            " FROM ad_views GROUP BY unit ORDER BY unit",
            {});
        return MapRows<AdCounts>(rows, [](const SqlRow& r) {
            return AdCounts{TextAt(r, 0), IntAt(r, 1), IntAt(r, 2), IntAt(r, 3), IntAt(r, 4)};
        });
    }

    std::vector<int64_t> FeedbackThreads(Page page) override {
        // Each account appears once, the one with the latest feedback first.
        auto rows = Read("SELECT account_id FROM feedback GROUP BY account_id ORDER BY MAX(id) DESC LIMIT ? OFFSET ?",
                         {Count(page.limit), Count(page.offset)});
        std::vector<int64_t> out;
        for (const auto& r : rows) out.push_back(IntAt(r, 0));
        return out;
    }

    std::vector<Account> SearchAccounts(std::string_view nameFragment, size_t limit) override {
        std::string pattern = "%";
        for (char c : nameFragment) {
            // The wildcards of LIKE, and the escape character itself, are escaped so that they
            // match literally: "50%_A" becomes "%50!%!_a%". An empty fragment matches any name, up
            // to the limit.
            if (c == '%' || c == '_' || c == '!') pattern += '!';
            // The cast to unsigned char is needed because std::tolower is undefined for negative
            // values, which bytes above 127 can be in a plain char.
            pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        pattern += '%';
        auto rows = Read(std::string("SELECT ") + kAccountColumns +
                             " FROM accounts WHERE LOWER(username) LIKE ? ESCAPE '!' ORDER BY id LIMIT ?",
                         {pattern, Count(limit)});
        return MapRows<Account>(rows, ToAccount);
    }

private:
    // Held at INT64_MAX so that a huge size_t, such as one meaning no limit, does not turn
    // negative in the cast.
    static int64_t Count(size_t n) { return static_cast<int64_t>(std::min<size_t>(n, INT64_MAX)); }
    // Fixed column names that the callers paste into SQL; the identity's value itself is always
    // bound as a parameter.
    static const char* Column(Identity kind) { return kind == Identity::Social ? "social_id" : "email"; }
    // Runs `write` on the writer in a transaction of its own and commits it.
    template <class Write>
    std::invoke_result_t<Write&, SqlConnection&> Committed(Write write) {
        // The lease comes before the transaction on purpose: destruction runs in reverse, so a
        // rollback finishes before the connection goes back to the pool.
        auto c = Writer();
        Transaction tx(*c, db_.backend().dialect.beginWrite);
        auto result = write(*c);
        tx.Commit();
        return result;
    }
    // Writes wait for one another on a single writer: they commit in groups.
    bool Grouped() const { return db_.backend().singleWriter && db_.backend().groupCommit; }
    ConnectionPool::Lease Writer() { return db_.Writer(); }
    ConnectionPool::Lease Reader() { return db_.Reader(); }
    std::vector<SqlRow> Read(const std::string& sql, const std::vector<SqlValue>& params) {
        return db_.Read(sql, params);
    }

    SqlConnections db_;
    // Each kind of write has its own queue, so an upload batch and a registration batch are two
    // transactions that take turns at the single writer connection.
    GroupCommit<PendingSession> sessions_;
    GroupCommit<PendingAccount> registrations_;
};

}  // namespace

// The constructor opens a connection and runs the schema, so an unreachable database throws
// StoreError here rather than at the first query.
std::unique_ptr<Store> MakeSqlStore(SqlBackend backend) { return std::make_unique<SqlStore>(std::move(backend)); }

}  // namespace sicbo::store
