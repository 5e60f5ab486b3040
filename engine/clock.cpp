/*
 * Converts between local date-times, their parts and their text, and supplies the current time
 * from a replaceable source. Clock::now() calls the installed source, or reads the system clock
 * when there is none. ManualClock keeps its time in a shared state with a mutex of its own, and
 * Install() hands Clock a function that reads it.
 */
#include "engine/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace engine {
namespace {
using namespace std::chrono;

std::mutex& SourceMutex() {
    static std::mutex m;
    return m;
}
std::function<DateTime()>& Source() {
    static std::function<DateTime()> s;
    return s;
}

// Digits only, with no sign or spaces; out is written only on success.
bool ParseInt(std::string_view s, size_t pos, size_t len, int& out) {
    if (pos + len > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
}  // namespace

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
    local_days d{std::chrono::year{year} / month / day};
    return DateTime{d.time_since_epoch()} + hours{hour} + minutes{minute} + seconds{second};
}

DateParts SplitDateTime(DateTime t) {
    // floor rounds down before 1970 too: one second before the epoch falls on 1969-12-31 at
    // 23:59:59, where truncation would pick 1970-01-01.
    auto dayStart = floor<days>(t);
    year_month_day ymd{dayStart};
    hh_mm_ss hms{t - dayStart};
    DateParts p;
    p.year = static_cast<int>(ymd.year());
    p.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
    p.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
    p.hour = static_cast<int>(hms.hours().count());
    p.minute = static_cast<int>(hms.minutes().count());
    p.second = static_cast<int>(hms.seconds().count());
    return p;
}

DateTime StartOfDay(DateTime t) { return DateTime{floor<days>(t).time_since_epoch()}; }
DateTime NextMidnight(DateTime t) { return StartOfDay(t) + days{1}; }

std::string FormatDateTime(DateTime t) {
    DateParts p = SplitDateTime(t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

std::optional<DateTime> ParseDateTime(std::string_view s) {
    if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, se;
    if (!ParseInt(s, 0, 4, y) || !ParseInt(s, 5, 2, mo) || !ParseInt(s, 8, 2, d) || !ParseInt(s, 11, 2, h) ||
        !ParseInt(s, 14, 2, mi) || !ParseInt(s, 17, 2, se))
        return std::nullopt;
    year_month_day ymd{std::chrono::year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // ok() refuses dates such as 2023-02-29. The parsed numbers have no sign, so upper limits are
    // enough for the time.
    if (!ymd.ok() || h > 23 || mi > 59 || se > 59) return std::nullopt;
    return MakeDateTime(y, mo, d, h, mi, se);
}

std::string FormatCountdown(Seconds remaining) {
    long long s = remaining.count() < 0 ? 0 : remaining.count();
    char buf[32];
    // Hours are not wrapped into days: 90061 seconds print as 25:01:01.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

DateTime Clock::SystemNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return MakeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
}

DateTime Clock::now() {
    std::function<DateTime()> src;
    {
        // The source is copied under the lock and called after it, so a source that itself calls
        // SetSource() does not deadlock.
        std::lock_guard lock(SourceMutex());
        src = Source();
    }
    return src ? src() : SystemNow();
}

void Clock::SetSource(std::function<DateTime()> source) {
    std::lock_guard lock(SourceMutex());
    Source() = std::move(source);
}
void Clock::ResetSource() { SetSource(nullptr); }

struct ManualClock::State {
    std::mutex mutex;
    DateTime base;
    double fraction = 0.0;  // seconds beyond base, always in [0, 1)
    bool installed = false;
    DateTime Now() {
        std::lock_guard lock(mutex);
        return base;
    }
};

ManualClock::ManualClock(DateTime start) : state_(std::make_shared<State>()) { state_->base = start; }

ManualClock::~ManualClock() {
    if (state_->installed) Clock::ResetSource();
}

void ManualClock::Install() {
    state_->installed = true;
    // A weak pointer, so the installed function does not keep the state alive; once the clock is
    // gone it gives system time.
    std::weak_ptr<State> weak = state_;
    Clock::SetSource([weak] {
        if (auto s = weak.lock()) return s->Now();
        return Clock::SystemNow();
    });
}

DateTime ManualClock::now() const { return state_->Now(); }

void ManualClock::Set(DateTime t) {
    std::lock_guard lock(state_->mutex);
    state_->base = t;
    state_->fraction = 0.0;
}

void ManualClock::Advance(double secondsToAdd) {
    // Phrased as a negation to refuse NaN as well as zero and negative steps.
    if (!(secondsToAdd > 0)) return;
    std::lock_guard lock(state_->mutex);
    double total = state_->fraction + secondsToAdd;
    // Whole seconds move to base and the rest waits: fraction 0.75 plus 0.5 adds 1 second and
    // keeps 0.25.
    double whole = std::floor(total);
    state_->base += seconds{static_cast<long long>(whole)};
    state_->fraction = total - whole;
}

void ManualClock::JumpToNextMidnight(double offsetSeconds) {
    // No lock is held here, because now(), Set() and Advance() each take the non-recursive mutex.
    // Set() also clears the fraction, so the offset counts from midnight exactly.
    DateTime midnight = NextMidnight(now());
    Set(midnight);
    Advance(offsetSeconds);
}

}  // namespace engine
