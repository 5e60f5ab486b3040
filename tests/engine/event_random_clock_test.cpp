/*
 * Checks the engine's events, random numbers and clock, without running any frames. The event
 * tests fix what happens when handlers change, or even delete, the event that is calling them. The
 * random tests use the shared generator, reseeded inside the test, as well as a local one with a
 * fixed seed. The clock tests install a manual clock for one scope, so that time moves only when
 * the test moves it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/event.h"
#include "engine/random.h"

using namespace engine;
using namespace std::chrono_literals;

TEST(EventTest, HandlersRunInSubscriptionOrder) {
    Event<int> e;
    std::vector<std::pair<char, int>> log;
    e.Subscribe([&](int v) { log.emplace_back('a', v); });
    e.Subscribe([&](int v) { log.emplace_back('b', v); });
    e.Invoke(1);
    e(2);
    EXPECT_EQ(log, (std::vector<std::pair<char, int>>{{'a', 1}, {'b', 1}, {'a', 2}, {'b', 2}}));
}

TEST(EventTest, HandlerMayUnsubscribeItselfWhileRunning) {
    Event<> e;
    std::vector<std::string> log;
    EventToken self;
    // The handler captures the token by reference because the token exists only once Subscribe has
    // returned; by the time the handler runs it holds the right value.
    self = e.Subscribe([&] {
        log.push_back("once");
        e.Unsubscribe(self);
    });
    e.Subscribe([&] { log.push_back("always"); });
    e.Invoke();
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"once", "always", "always"}));
    EXPECT_EQ(e.count(), 1u);
}

TEST(EventTest, HandlerRemovedByAnEarlierOneDoesNotRunAndAddedOnesWait) {
    Event<> e;
    std::vector<std::string> log;
    EventToken second;
    e.Subscribe([&] {
        log.push_back("first");
        e.Unsubscribe(second);
        // A handler added during a call must wait for a later call. Here it never gets one,
        // because Clear drops it before the second Invoke.
        e.Subscribe([&] { log.push_back("late"); });
    });
    second = e.Subscribe([&] { log.push_back("second"); });
    e.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    log.clear();
    e.Clear();
    e.Invoke();
    EXPECT_TRUE(log.empty());
}

TEST(EventTest, CopiesStartEmptyAndScopedSubscriptionsUnsubscribe) {
    Event<> e;
    int n = 0;
    e.Subscribe([&] { ++n; });
    // A copy takes over no handlers, so invoking it leaves n at 0.
    Event<> copy = e;
    copy.Invoke();
    EXPECT_EQ(n, 0);
    {
        ScopedSubscription<> sub(e, [&] { n += 10; });
        e.Invoke();
        // The plain handler adds 1 and the scoped one adds 10. After the block only the plain one
        // is left, which makes 12.
        EXPECT_EQ(n, 11);
    }
    e.Invoke();
    EXPECT_EQ(n, 12);
    auto* dying = new Event<>;
    ScopedSubscription<> outlives(*dying, [] {});
    delete dying;  // the subscription must not touch the dead event
    outlives.Reset();
}

TEST(EventTest, EventDestroyedByItsOwnHandlerIsSafe) {
    auto* e = new Event<>;
    int after = 0;
    e->Subscribe([&] { delete e; });
    e->Subscribe([&] { ++after; });
    e->Invoke();
    EXPECT_EQ(after, 1) << "handlers of the call keep running from the kept list";
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::InitState(1234);
    std::vector<int> a;
    std::vector<float> af;
    for (int i = 0; i < 50; ++i) {
        a.push_back(Random::Range(0, 26));
        af.push_back(Random::Range(-1.0f, 1.0f));
    }
    Random::InitState(1234);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(Random::Range(0, 26), a[i]);
        EXPECT_EQ(Random::Range(-1.0f, 1.0f), af[i]);
    }
    Random::InitState(1235);
    int same = 0;
    // Unrelated sequences over 26 values agree in about 50 / 26, or 2, places, so the limit of 25
    // leaves wide room for chance.
    for (int i = 0; i < 50; ++i) same += Random::Range(0, 26) == a[i] ? 1 : 0;
    EXPECT_LT(same, 25);
}

TEST(RandomTest, RangesAreHalfOpenAndCoverEveryValue) {
    Rng rng(7);
    std::map<int, int> seen;
    for (int i = 0; i < 26000; ++i) {
        int v = rng.Range(1000, 1026);
        ASSERT_GE(v, 1000);
        ASSERT_LT(v, 1026);
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 26u);
    // 26000 draws over 26 values give 1000 each on average, with a standard deviation of about 31,
    // so 150 is nearly five deviations.
    for (auto& [v, n] : seen) EXPECT_NEAR(n, 1000, 150) << v;
    EXPECT_EQ(rng.Range(5, 5), 5) << "an empty range gives its minimum";
    EXPECT_EQ(rng.Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = rng.value();
        ASSERT_GE(f, 0.0f);
        // Unlike the integer ranges, value() may return its upper end.
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_EQ(rng.Range64(INT64_MIN, INT64_MIN + 1), INT64_MIN);
}

TEST(ClockTest, FormatAndParseAgreeAndRejectBadText) {
    DateTime t = MakeDateTime(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(FormatDateTime(t), "2024-02-29 23:59:58");
    EXPECT_EQ(ParseDateTime("2024-02-29 23:59:58"), t);
    // Each text breaks one rule: empty, day, month, hour, minute, digit count, separator, trailing
    // space, non-digit.
    for (const char* bad :
         {"", "2023-02-29 10:00:00", "2024-13-01 10:00:00", "2024-01-01 24:00:00", "2024-01-01 10:60:00",
          "2024-1-01 10:00:00", "2024-01-01T10:00:00", "2024-01-01 10:00:00 ", "x024-01-01 10:00:00"})
        EXPECT_FALSE(ParseDateTime(bad).has_value()) << bad;
}

TEST(ClockTest, ManualClockJumpsAndAccumulatesFractions) {
    {
        ManualClock clock(MakeDateTime(2024, 5, 1, 22, 30, 0));
        clock.Install();
        EXPECT_EQ(Clock::now(), MakeDateTime(2024, 5, 1, 22, 30, 0));
        // 120 steps of 1/60 s make 2 s. A clock that cut each step down to whole seconds would
        // never move.
        for (int i = 0; i < 120; ++i) clock.Advance(1.0 / 60.0);
        EXPECT_EQ(Clock::now(), MakeDateTime(2024, 5, 1, 22, 30, 2));
        clock.Advance(2h);
        EXPECT_EQ(FormatDateTime(Clock::now()), "2024-05-02 00:30:02");
        clock.JumpToNextMidnight(5);
        // The time is already 00:30:02 on 2 May, so the next midnight is that of 3 May, and the
        // argument adds 5 seconds.
        EXPECT_EQ(FormatDateTime(Clock::now()), "2024-05-03 00:00:05");
        EXPECT_EQ(StartOfDay(Clock::now()), MakeDateTime(2024, 5, 3));
    }
    // Back on the system clock once the manual one is gone.
    EXPECT_GT(Clock::now(), MakeDateTime(2020, 1, 1));
}

TEST(ClockTest, CountdownShowsTwoDigitFields) {
    EXPECT_EQ(FormatCountdown(Seconds(2 * 3600 + 5 * 60 + 9)), "02:05:09");
    // Negative time is shown as zero, and hours run past 99 instead of turning into days.
    EXPECT_EQ(FormatCountdown(Seconds(-3)), "00:00:00");
    EXPECT_EQ(FormatCountdown(Seconds(100 * 3600)), "100:00:00");
}
