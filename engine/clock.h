#pragma once
// The wall clock: local date and time, as the retention timers of the game see it.
// Clock::now() reads the system's local time unless a source is installed; tests install a
// ManualClock and jump to midnight or two hours later without waiting.
//
// DateTime is a local civil time (no time zone) with whole seconds; arithmetic is plain
// std::chrono: `Clock::now() + std::chrono::hours(2)`, `a - b` gives seconds.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using DateTime = std::chrono::local_seconds;
using Seconds = std::chrono::seconds;

struct DateParts {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DateParts SplitDateTime(DateTime t);
// Midnight at the start of t's day, and the next midnight after t.
DateTime StartOfDay(DateTime t);
DateTime NextMidnight(DateTime t);

// The one text form of a local date-time kept in the profile: "YYYY-MM-DD HH:MM:SS".
std::string FormatDateTime(DateTime t);
// Parses exactly that form (fields range-checked, day valid for the month); nullopt otherwise.
std::optional<DateTime> ParseDateTime(std::string_view text);
// "HH:MM:SS" of a duration (negative counts as zero; hours may exceed 99).
std::string FormatCountdown(Seconds remaining);

class Clock {
public:
    static DateTime now();
    // Installs a source of "now" (empty function: back to the system clock).
    static void SetSource(std::function<DateTime()> source);
    static void ResetSource();
    static DateTime SystemNow();
};

// A clock that moves only when told to. Install() makes it the source of Clock::now();
// the destructor puts the system clock back if this clock is still installed.
class ManualClock {
public:
    explicit ManualClock(DateTime start = MakeDateTime(2024, 5, 1, 10, 0, 0));
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void Install();
    DateTime now() const;
    void Set(DateTime t);
    // Fractions of seconds accumulate, so many small frame steps add up exactly.
    void Advance(double seconds);
    void Advance(Seconds s) { Advance(static_cast<double>(s.count())); }
    // Moves to the next local midnight plus an offset (00:00:00 + offsetSeconds).
    void JumpToNextMidnight(double offsetSeconds = 0);

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace engine
