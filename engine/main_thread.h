#pragma once
// Work finished on other threads (network replies, socket events, asset loads) is handed to
// the game's main thread through this queue; the engine drains it once per frame, so every
// completion callback runs on the main thread, in the order it was posted.
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThread {
public:
    // Thread-safe: queue fn to run on the main thread at the next drain.
    static void Post(std::function<void()> fn);
    // Main thread only: runs everything posted so far (work posted while draining waits for
    // the next drain). Returns how many were run.
    static size_t Drain();
    // Drops queued work without running it (between tests).
    static void Clear();
    static size_t Pending();
};

}  // namespace engine
