#pragma once
// The pieces every store on the SQL backends is built of: a pool of connections lent one
// caller at a time, a transaction that rolls back unless committed, the readers and the one
// writer of a backend, and the reading of a row's texts.
#include <charconv>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/sql_connection.h"

namespace sicbo::store {

inline int64_t IntAt(const SqlRow& row, size_t i) {
    if (i >= row.size() || !row[i]) return 0;
    const std::string& s = *row[i];
    int64_t v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc()) throw StoreError("store: not an integer in column " + std::to_string(i) + ": " + s);
    return v;
}
inline std::string TextAt(const SqlRow& row, size_t i) { return i < row.size() && row[i] ? *row[i] : std::string(); }

// Connections are lent out one caller at a time and come back when the lease ends.
class ConnectionPool {
public:
    ConnectionPool(std::function<std::unique_ptr<SqlConnection>()> connect, int size)
        : connect_(std::move(connect)), size_(size < 1 ? 1 : size) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<SqlConnection> c) : pool_(pool), c_(std::move(c)) {}
        Lease(const Lease&) = delete;
        ~Lease() { pool_.Return(std::move(c_)); }
        SqlConnection* operator->() { return c_.get(); }
        SqlConnection& operator*() { return *c_; }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<SqlConnection> c_;
    };

    Lease Acquire() {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return !idle_.empty() || open_ < size_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        ++open_;
        lock.unlock();
        try {
            return Lease(*this, connect_());
        } catch (...) {
            std::lock_guard relock(mu_);
            --open_;
            cv_.notify_one();
            throw;
        }
    }

private:
    void Return(std::unique_ptr<SqlConnection> c) {
        std::lock_guard lock(mu_);
        if (c) {
            idle_.push_back(std::move(c));
        } else {
            --open_;
        }
        cv_.notify_one();
    }

    std::function<std::unique_ptr<SqlConnection>()> connect_;
    int size_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    int open_ = 0;
};

class Transaction {
public:
    Transaction(SqlConnection& c, const std::string& begin) : c_(c) { c_.Execute(begin); }
    ~Transaction() {
        if (open_) {
            try {
                c_.Execute("ROLLBACK");
            } catch (const StoreError&) {
                // The connection is gone; its transaction went with it.
            }
        }
    }
    void Commit() {
        c_.Execute("COMMIT");
        open_ = false;
    }

private:
    SqlConnection& c_;
    bool open_ = true;
};

// The connections of one backend: its schema run at open, a pool of readers, and writes on
// one connection of their own when the backend lets one writer in at a time.
class SqlConnections {
public:
    explicit SqlConnections(SqlBackend backend)
        : backend_(std::move(backend)), readers_(backend_.connect, backend_.readers) {
        if (backend_.singleWriter) writer_ = std::make_unique<ConnectionPool>(backend_.connect, 1);
        auto lease = Writer();
        for (const auto& statement : backend_.dialect.schema) lease->Execute(statement);
    }
    const SqlBackend& backend() const { return backend_; }
    ConnectionPool::Lease Writer() { return writer_ ? writer_->Acquire() : readers_.Acquire(); }
    ConnectionPool::Lease Reader() { return readers_.Acquire(); }
    std::vector<SqlRow> Read(const std::string& sql, const std::vector<SqlValue>& params) {
        auto c = Reader();
        return c->Run(sql, params);
    }

private:
    SqlBackend backend_;
    ConnectionPool readers_;
    std::unique_ptr<ConnectionPool> writer_;  // only when the backend takes one writer at a time
};

}  // namespace sicbo::store
