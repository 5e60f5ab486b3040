#include "server/game/account_book.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>
#include <variant>

#include "common/url.h"
#include "server/api/http_fetch.h"
#include "server/game/game_log.h"

namespace sicbo::server::game {
namespace {

using Clock = std::chrono::steady_clock;

// The web API's book: one thread works through the requests in the order they were made, so
// a seat looked up after a round was handed over is funded with that round in it. A record
// the web API does not answer stays at the head and is sent again, a little later each
// time; lookups waiting behind it are refused once their time is up.
class WebApiBook final : public AccountBook {
public:
    WebApiBook(HttpUrl url, std::string key, int timeoutMs, double flushSeconds)
        : url_(std::move(url)),
          key_(std::move(key)),
          timeoutMs_(timeoutMs),
          flushSeconds_(flushSeconds),
          http_(url_.host, static_cast<uint16_t>(std::stoi(url_.port)), timeoutMs) {
        worker_ = std::thread([this] { Work(); });
    }

    ~WebApiBook() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            stopBy_ = Clock::now() +
                      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(flushSeconds_));
        }
        wake_.notify_all();
        worker_.join();
    }

    void SeatBalance(const std::string& serverId, FundsDone done) override {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                queue_.push_back(
                    Lookup{serverId, std::move(done), Clock::now() + std::chrono::milliseconds(timeoutMs_)});
                ++lookups_;
                Wake();
                return;
            }
        }
        done(SeatFunds{std::nullopt, refusal::kBankUnreachable});
    }

    void RecordRounds(std::vector<seat_ledger::TableRound> rounds) override {
        std::lock_guard lock(mutex_);
        for (auto& round : rounds) queue_.push_back(Record{std::move(round)});
        records_ += rounds.size();
        Wake();
    }

    size_t pendingRecords() const override {
        std::lock_guard lock(mutex_);
        return records_;
    }

private:
    struct Lookup {
        std::string serverId;
        FundsDone done;
        Clock::time_point deadline;
    };
    struct Record {
        seat_ledger::TableRound round;
    };
    using Job = std::variant<Lookup, Record>;

    HeaderList Headers() const { return {{seat_ledger::kServiceKeyHeader, key_}}; }

    SeatFunds Ask(const std::string& serverId) {
        auto r = http_.Send("GET", "/seatbalance/7/" + serverId, "", Headers());
        if (r.ok && r.status == 200) {
            seat_ledger::SeatBalanceReply reply;
            auto parsed = json::Parse(r.body);
            if (parsed && parsed->is_object()) {
                from_json(*parsed, reply);
                if (reply.success && reply.payload.balance >= 0) return SeatFunds{reply.payload.balance, nullptr};
            }
        }
        if (r.ok && (r.status == 404 || r.status == 400)) return SeatFunds{std::nullopt, refusal::kNoAccount};
        GameLog("seat balance of " + serverId + ": " +
                (r.ok ? "the web API answered " + std::to_string(r.status) : "no answer (" + r.error + ")"));
        return SeatFunds{std::nullopt, refusal::kBankUnreachable};
    }

    // True when the record is done with: stored, or refused for good (logged).
    bool Send(const seat_ledger::TableRound& round) {
        auto r = http_.Send("POST", "/tableround", json::ToJson(round), Headers());
        if (r.ok && r.status == 200) return true;
        if (r.ok && (r.status == 400 || r.status == 401)) {
            GameLog("round record " + round.round + " for " + round.server_id + " refused by the web API (" +
                    std::to_string(r.status) + "): " + r.body.substr(0, 200));
            return true;
        }
        return false;
    }

    // Under the lock. A room hands over its records on its own thread: it wakes the worker
    // only when the worker waits for work (a wake is a system call, and while the worker
    // sends it finds the new records by itself).
    void Wake() {
        if (idle_) wake_.notify_all();
    }

    // Fails the lookups whose time is up (under the lock); their callbacks run after it.
    // Only lookups expire: with none queued, the records are not walked (the queue holds
    // thousands of them when the web API falls behind, and a room waits for the lock).
    std::vector<FundsDone> Expired(Clock::time_point now) {
        std::vector<FundsDone> out;
        if (lookups_ == 0) return out;
        for (auto it = queue_.begin(); it != queue_.end();) {
            auto* lookup = std::get_if<Lookup>(&*it);
            if (lookup && (lookup->deadline <= now || stopping_)) {
                out.push_back(std::move(lookup->done));
                it = queue_.erase(it);
                --lookups_;
            } else {
                ++it;
            }
        }
        return out;
    }

    void Work() {
        auto backoff = std::chrono::milliseconds(100);
        std::unique_lock lock(mutex_);
        for (;;) {
            idle_ = true;
            wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            idle_ = false;
            for (auto& done : Expired(Clock::now())) {
                lock.unlock();
                done(SeatFunds{std::nullopt, refusal::kBankUnreachable});
                lock.lock();
            }
            if (queue_.empty()) {
                if (stopping_) return;
                continue;
            }
            if (stopping_ && Clock::now() >= stopBy_) {
                GameLog(std::to_string(records_) + " round records were never answered by the web API and are lost");
                return;
            }
            Job job = std::move(queue_.front());
            queue_.pop_front();
            if (std::holds_alternative<Lookup>(job)) --lookups_;
            lock.unlock();
            if (auto* lookup = std::get_if<Lookup>(&job)) {
                auto funds = Ask(lookup->serverId);
                lookup->done(std::move(funds));
                lock.lock();
                continue;
            }
            auto& record = std::get<Record>(job);
            bool done = Send(record.round);
            lock.lock();
            if (done) {
                --records_;
                backoff = std::chrono::milliseconds(100);
                continue;
            }
            // Unanswered: it goes back to the head and waits before the next try.
            queue_.push_front(std::move(job));
            wake_.wait_for(lock, backoff, [&] { return stopping_ && Clock::now() >= stopBy_; });
            backoff = std::min<std::chrono::milliseconds>(backoff * 2, std::chrono::seconds(2));
        }
    }

    HttpUrl url_;
    std::string key_;
    int timeoutMs_;
    double flushSeconds_;
    HttpConnection http_;  // used by the worker only
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    size_t records_ = 0;  // records in the queue
    size_t lookups_ = 0;  // lookups in the queue
    bool idle_ = false;   // the worker waits on wake_
    bool stopping_ = false;
    Clock::time_point stopBy_{};
    std::thread worker_;
};

}  // namespace

std::shared_ptr<AccountBook> MakeWebApiBook(const std::string& url, std::string serviceKey, int timeoutMs,
                                            double flushSeconds) {
    auto parsed = ParseHttpUrl(url);
    if (!parsed || parsed->tls) return nullptr;
    return std::make_shared<WebApiBook>(std::move(*parsed), std::move(serviceKey), timeoutMs, flushSeconds);
}

void MemoryAccountBook::SeatBalance(const std::string& serverId, FundsDone done) {
    int64_t balance = opening_;
    {
        std::lock_guard lock(mutex_);
        if (auto it = balances_.find(serverId); it != balances_.end()) balance = it->second;
    }
    done(SeatFunds{balance, nullptr});
}

void MemoryAccountBook::RecordRounds(std::vector<seat_ledger::TableRound> rounds) {
    std::lock_guard lock(mutex_);
    for (const auto& round : rounds) {
        if (rounds_.insert(round.round + "\n" + round.server_id).second)
            balances_[round.server_id] = round.balance_after;
    }
}

void MemoryAccountBook::Set(const std::string& serverId, int64_t balance) {
    std::lock_guard lock(mutex_);
    balances_[serverId] = balance;
}

std::optional<int64_t> MemoryAccountBook::BalanceOf(const std::string& serverId) const {
    std::lock_guard lock(mutex_);
    auto it = balances_.find(serverId);
    if (it == balances_.end()) return std::nullopt;
    return it->second;
}

size_t MemoryAccountBook::recordCount() const {
    std::lock_guard lock(mutex_);
    return rounds_.size();
}

std::shared_ptr<AccountBook> MakeAccountBook(const std::string& accounts, const std::string& serviceKey,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AccountBook> {
        if (error) *error = why;
        return nullptr;
    };
    if (accounts.rfind("memory:", 0) == 0) {
        auto text = accounts.substr(7);
        if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
            return fail("server.game.accounts: memory:N needs N as decimal digits");
        return std::make_shared<MemoryAccountBook>(std::stoll(text));
    }
    auto book = MakeWebApiBook(accounts, serviceKey);
    if (!book)
        return fail("server.game.accounts must be http://host:port of the web API, or memory:N; not " + accounts);
    return book;
}

}  // namespace sicbo::server::game
