#pragma once
// The transport's thread-safe queues: many producers, one consumer that may wait for the
// next item. A waiting consumer is woken when its stop flag is raised (see Wake).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace sicbo::net {

template <class T>
class BlockingQueue {
public:
    void Push(T item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        cv_.notify_one();
    }

    // Waits for the next item; nothing once stop is raised (and Wake called).
    std::optional<T> Pop(const std::atomic<bool>& stop) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return stop.load() || !items_.empty(); });
        if (stop.load()) return std::nullopt;
        T item = std::move(items_.front());
        items_.pop_front();
        return item;
    }

    // Everything waiting, oldest first (without waiting).
    std::vector<T> TakeAll() {
        std::lock_guard lock(mutex_);
        std::vector<T> out(std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        items_.clear();
        return out;
    }

    size_t Count() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

    // Wakes waiting consumers so that they look at their stop flags.
    void Wake() {
        { std::lock_guard lock(mutex_); }
        cv_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<T> items_;
};

}  // namespace sicbo::net
