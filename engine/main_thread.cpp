/*
 * Holds callbacks in one queue behind a mutex: Post appends from other threads, and Drain takes
 * the whole batch and runs it in order.
 */
#include "engine/main_thread.h"

namespace engine {
namespace {
std::mutex& QueueMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Queue() {
    static std::vector<std::function<void()>> q;
    return q;
}
}  // namespace

void MainThread::Post(std::function<void()> fn) {
    std::lock_guard lock(QueueMutex());
    Queue().push_back(std::move(fn));
}

size_t MainThread::Drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(QueueMutex());
        // Emptying the queue by swap lets callbacks run unlocked, so they may call Post without
        // deadlock.
        work.swap(Queue());
    }
    for (auto& fn : work) fn();
    return work.size();
}

void MainThread::Clear() {
    std::lock_guard lock(QueueMutex());
    Queue().clear();
}

size_t MainThread::Pending() {
    std::lock_guard lock(QueueMutex());
    return Queue().size();
}

}  // namespace engine
