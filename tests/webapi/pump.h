#pragma once
// Runs engine frames (with a short real pause each, so the network thread gets its turn)
// until a condition holds or the real-time limit passes.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/engine_loop.h"

namespace sicbo::testing {

inline bool Pump(engine::Harness& h, const std::function<bool()>& done, double realSeconds = 10.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        h.Frame(1.0 / 60.0);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace sicbo::testing
