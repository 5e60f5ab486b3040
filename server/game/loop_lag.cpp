/*
 * Turns the lateness of each event loop's probe into a figure that other threads can read. Armed
 * notes when a probe is due and Ran how late it came; Lag joins the two, and the remaining queries
 * and the metrics text are built on Lag. Threads share only a Probe's two atomics, so no lock is
 * taken.
 */
#include "server/game/loop_lag.h"

#include <algorithm>
#include <cstdio>

namespace sicbo::server::game {

// A count below 1 becomes 1, so AllBehind never finds 0 loops behind out of 0 and calls that all.
LoopLag::LoopLag(int loops, Clock::duration threshold)
    : loops_(std::max(1, loops)),
      thresholdNs_(std::chrono::duration_cast<std::chrono::nanoseconds>(threshold).count()),
      probes_(std::make_unique<Probe[]>(static_cast<size_t>(loops_))) {}

void LoopLag::Armed(int loop, Clock::time_point due) {
    if (loop < 0 || loop >= loops_) return;
    probes_[loop].dueNs.store(Ns(due), std::memory_order_release);
}

void LoopLag::Ran(int loop, Clock::time_point due, Clock::time_point ran) {
    if (loop < 0 || loop >= loops_) return;
    Probe& p = probes_[loop];
    p.recent[static_cast<size_t>(p.next)] = std::max<int64_t>(0, Ns(ran) - Ns(due));
    p.next = (p.next + 1) % kHeld;
    // Sorting works on a copy because recent must stay in order of age. Latenesses of 0, 0, 40, 1
    // and 0 ms give 0; slots not yet filled count as 0.
    auto sorted = p.recent;
    std::nth_element(sorted.begin(), sorted.begin() + kHeld / 2, sorted.end());
    p.heldNs.store(sorted[kHeld / 2], std::memory_order_release);
    p.dueNs.store(0, std::memory_order_release);
}

LoopLag::Clock::duration LoopLag::Lag(int loop, Clock::time_point now) const {
    if (loop < 0 || loop >= loops_) return Clock::duration::zero();
    const Probe& p = probes_[loop];
    // A middle lateness of 2 ms with a probe 30 ms overdue gives 30 ms; a probe not due yet leaves
    // the 2 ms.
    int64_t lag = p.heldNs.load(std::memory_order_acquire);
    // A probe still waiting past its time is late by at least that much already.
    if (int64_t due = p.dueNs.load(std::memory_order_acquire); due > 0) lag = std::max(lag, Ns(now) - due);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(lag));
}

bool LoopLag::Behind(int loop, Clock::time_point now) const {
    return thresholdNs_ > 0 &&
           std::chrono::duration_cast<std::chrono::nanoseconds>(Lag(loop, now)).count() > thresholdNs_;
}

int LoopLag::BehindCount(Clock::time_point now) const {
    int n = 0;
    for (int i = 0; i < loops_; ++i) n += Behind(i, now) ? 1 : 0;
    return n;
}

bool LoopLag::AllBehind(Clock::time_point now) const { return BehindCount(now) == loops_; }

std::string LoopLag::Text(Clock::time_point now) const {
    std::string out = "sicbo_game_loops_behind " + std::to_string(BehindCount(now)) + "\n";
    for (int i = 0; i < loops_; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "sicbo_game_loop_lag_ms{loop=\"%d\"} %.3f\n", i,
                      std::chrono::duration<double, std::milli>(Lag(i, now)).count());
        out += line;
    }
    return out;
}

}  // namespace sicbo::server::game
