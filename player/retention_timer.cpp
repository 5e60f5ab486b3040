/*
 * Works out from one date-time text and the wall clock whether a reward is due. Ready and Left
 * both go through Last, which replaces an unusable text, so even a query can change the profile.
 * Collect starts the next wait.
 */
#include "player/retention_timer.h"

#include <cmath>

#include "engine/log.h"

namespace sicbo {

engine::DateTime RetentionTimer::Last() {
    const auto now = engine::Clock::now();
    const auto stored = engine::ParseDateTime(field_);
    // At 10:00 today, a stored 09:00 tomorrow is kept, but 11:00 tomorrow is replaced.
    if (stored && *stored <= now + kLongestTimer) return *stored;
    const auto ready = now - span_;
    engine::LogWarning(std::string("reward timer ") + name_ + ": stored time \"" + field_ + "\" " +
                       (stored ? "lies in the future" : "does not read") + ", ready now");
    field_ = engine::FormatDateTime(ready);
    return ready;
}

// Ready from the moment the span has passed: collected at 10:00, ready again at 12:00:00.
bool RetentionTimer::Ready() { return Last() + span_ <= engine::Clock::now(); }

engine::Seconds RetentionTimer::Left() {
    const auto left = Last() + span_ - engine::Clock::now();
    return left > engine::Seconds(0) ? std::chrono::duration_cast<engine::Seconds>(left) : engine::Seconds(0);
}

void RetentionTimer::Collect() { field_ = engine::FormatDateTime(engine::Clock::now()); }

engine::Seconds HoursToSeconds(float hours) {
    // Checked before rounding, because lround has no defined result for NaN or infinity.
    if (!std::isfinite(hours) || hours < 0.0f) return engine::Seconds(0);
    return engine::Seconds(static_cast<int64_t>(std::lround(static_cast<double>(hours) * 3600.0)));
}

}  // namespace sicbo
