#pragma once
// How far behind each of the server's event loops runs. Each loop runs a probe (a timer due
// every few milliseconds); the lag is how late the probes ran, the middle one of the last
// few (so one stall, a thread the system held back once, is not a loop behind), and grows on
// its own while a probe is overdue, so a loop stuck in long work reads as behind from any
// thread without that loop having to say so. A loop is behind
// while its lag is above the threshold (server.game.maxLoopLagMs); the server then seats no
// new player at its rooms and hands it no new connection until it catches up.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace sicbo::server::game {

class LoopLag {
public:
    using Clock = std::chrono::steady_clock;
    // loops: how many event loops; threshold: lag above which a loop is behind (0: never).
    LoopLag(int loops, Clock::duration threshold);

    int loops() const { return loops_; }
    // On the loop itself: its next probe is due at due.
    void Armed(int loop, Clock::time_point due);
    // On the loop itself: the probe that was due at due ran at ran.
    void Ran(int loop, Clock::time_point due, Clock::time_point ran);

    // From any thread.
    Clock::duration Lag(int loop, Clock::time_point now) const;
    bool Behind(int loop, Clock::time_point now) const;
    // True when every loop is behind.
    bool AllBehind(Clock::time_point now) const;
    int BehindCount(Clock::time_point now) const;
    // For GET /metrics: how many loops are behind, and each loop's lag in milliseconds.
    std::string Text(Clock::time_point now) const;

private:
    static constexpr int kHeld = 5;  // probes whose middle lateness counts
    struct Probe {
        std::atomic<int64_t> dueNs{0};   // the pending probe's due time (0: none pending)
        std::atomic<int64_t> heldNs{0};  // middle lateness of the last kHeld probes
        std::array<int64_t, kHeld> recent{};
        int next = 0;  // the loop's own thread only
    };
    static int64_t Ns(Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    }
    const int loops_;
    const int64_t thresholdNs_;
    std::unique_ptr<Probe[]> probes_;
};

}  // namespace sicbo::server::game
