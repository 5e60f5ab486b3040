// The reward timers at their edges: exactly the span, one second before, a clock set back, a
// stored time that does not read or lies far in the future.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/clock.h"
#include "player/retention_timer.h"

namespace sicbo::testing {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

TEST(RetentionTimer, ReadyOnlyOnceTheSpanHasPassed) {
    engine::ManualClock clock(engine::MakeDateTime(2024, 5, 1, 10, 0, 0));
    clock.Install();
    struct Case {
        const char* stored;
        int64_t span;
        bool ready;
        int64_t left;
        const char* after;  // the stored text after the look ("" unchanged)
    };
    const Case cases[] = {
        {"2024-05-01 08:00:00", 7200, true, 0, ""},      // exactly two hours: ready
        {"2024-05-01 08:00:01", 7200, false, 1, ""},     // one second before
        {"2024-05-01 10:00:00", 7200, false, 7200, ""},  // just collected
        {"2024-04-30 10:00:00", 86400, true, 0, ""},     // the wheel's day, exactly
        {"2024-04-30 10:00:01", 86400, false, 1, ""},
        {"2024-05-01 12:00:00", 7200, false, 14400, ""},                // clock set back two hours: wait it out
        {"2024-05-02 10:00:00", 7200, false, 93600, ""},                // a day ahead is still within the longest timer
        {"2024-05-02 10:00:01", 7200, true, 0, "2024-05-01 08:00:00"},  // beyond it: ready once, rewritten
        {"garbage", 7200, true, 0, "2024-05-01 08:00:00"},
        {"", 86400, true, 0, "2024-04-30 10:00:00"},
        {"2024-02-30 10:00:00", 7200, true, 0, "2024-05-01 08:00:00"},
    };
    for (const auto& c : cases) {
        std::string field = c.stored;
        RetentionTimer timer(field, "test", seconds(c.span));
        EXPECT_EQ(timer.Ready(), c.ready) << c.stored;
        EXPECT_EQ(timer.Left().count(), c.left) << c.stored;
        EXPECT_EQ(field, *c.after ? std::string(c.after) : std::string(c.stored)) << c.stored;
    }
}

TEST(RetentionTimer, ARewrittenTimeIsReadyOnceAndACollectionClosesTheWindow) {
    engine::ManualClock clock(engine::MakeDateTime(2024, 5, 1, 10, 0, 0));
    clock.Install();
    std::string field = "2031-01-01 00:00:00";  // a hand-edited profile
    RetentionTimer timer(field, "test", hours(2));
    ASSERT_TRUE(timer.Ready());
    timer.Collect();
    EXPECT_EQ(field, "2024-05-01 10:00:00");
    EXPECT_FALSE(timer.Ready());
    clock.Advance(7199);
    EXPECT_FALSE(timer.Ready());
    EXPECT_EQ(timer.Left().count(), 1);
    clock.Advance(1);
    EXPECT_TRUE(timer.Ready());  // exactly two hours
}

TEST(RetentionTimer, HoursOfTheChestLockInWholeSeconds) {
    EXPECT_EQ(HoursToSeconds(6.5f).count(), 23400);
    EXPECT_EQ(HoursToSeconds(4.0f).count(), 14400);
    EXPECT_EQ(HoursToSeconds(-1.0f).count(), 0);
}

}  // namespace
}  // namespace sicbo::testing
