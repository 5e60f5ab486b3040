#pragma once
// The timers of the daily rewards (bonus, wheel, chest, daily tasks) over the engine's wall
// clock. Each keeps the moment of its last collection as a date-time text in the profile.
// A text that does not read, or that lies further in the future than the longest timer (a
// clock set back, a hand-edited profile), counts as "ready now" once: it is logged and
// rewritten to a moment one span ago, so the next look sees a plain, ready timer.
#include <chrono>
#include <string>

#include "engine/clock.h"

namespace sicbo {

// The longest span of any reward timer (the wheel's day).
inline constexpr engine::Seconds kLongestTimer = std::chrono::hours(24);

class RetentionTimer {
public:
    // field: the profile's text; name: how the log calls it; span: time between two prizes.
    RetentionTimer(std::string& field, const char* name, engine::Seconds span)
        : field_(field), name_(name), span_(span) {}

    // The stored moment after the check above (the field rewritten when it was unusable).
    engine::DateTime Last();
    // Ready once the last moment plus the span is not after now.
    bool Ready();
    // Time left until ready (zero when ready).
    engine::Seconds Left();
    // The collection: the field becomes now.
    void Collect();
    void SetSpan(engine::Seconds span) { span_ = span; }
    engine::Seconds span() const { return span_; }

private:
    std::string& field_;
    const char* name_;
    engine::Seconds span_;
};

// Seconds from a float number of hours (the chest's lock), rounded to whole seconds.
engine::Seconds HoursToSeconds(float hours);

}  // namespace sicbo
