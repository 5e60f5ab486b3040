// The daily tasks' rules as tables of cases: the slot-4 climb, the rewards, the judgement from
// the counters, the winning spots of slot 3.
#include <gtest/gtest.h>

#include <set>

#include "engine/random.h"
#include "player/daily_task_counters.h"
#include "player/local_player.h"
#include "rewards/daily_task.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;

// Each case calls NextSlot4Task once, because the call writes its result back: 12 done gives 13
// and clears the flag, so a second call would find 13 not done.
TEST(DailyTaskRules, SlotFourClimbsOneStepADayWhoseTaskWasDone) {
    struct Case {
        int previous;
        bool done;
        int next;
        bool flagAfter;
    };
    // Tasks run from 9 to 17. Finishing 17 starts again at 9, and a stored number outside the
    // range (0, 3, 99) also gives 9. With 3 the done flag stays set: it is cleared by a step from
    // a task inside the range.
    const Case cases[] = {{9, false, 9, false}, {12, true, 13, false}, {12, false, 12, false}, {17, true, 9, false},
                          {3, true, 9, true},   {0, false, 9, false},  {99, false, 9, false},  {16, true, 17, false}};
    for (const auto& c : cases) {
        P::Reset();
        P::previoustask4number = c.previous;
        P::previoustask4complete = c.done;
        EXPECT_EQ(daily::NextSlot4Task(), c.next) << c.previous << (c.done ? " done" : "");
        EXPECT_EQ(P::previoustask4number, c.next);
        EXPECT_EQ(P::previoustask4complete, c.flagAfter) << c.previous;
    }
}

TEST(DailyTaskRules, RewardsBySlotAndLevel) {
    engine::Random::InitState(5);
    EXPECT_EQ(daily::SlotReward(1, 0, 1), 5200);
    EXPECT_EQ(daily::SlotReward(3, 7, 10), 30000);
    // Comparing whole sets checks both directions, no stray reward and none missing, so 2000 draws
    // are made for at most seven values.
    std::set<int64_t> slot2, slot1task1;
    for (int i = 0; i < 2000; ++i) {
        slot2.insert(daily::SlotReward(2, 2, 10));
        slot1task1.insert(daily::SlotReward(1, 1, 4));
    }
    EXPECT_EQ(slot2, (std::set<int64_t>{10500, 11000, 11500, 12000, 12500}));
    EXPECT_EQ(slot1task1, (std::set<int64_t>{5000, 6000, 7000, 8000, 9000, 10000, 11000}));
    const std::pair<int, int64_t> slot4[] = {{9, 20000},     {10, 20000},     {11, 100000}, {12, 200000}, {13, 200000},
                                             {14, 20000000}, {15, 200000000}, {16, 300000}, {17, 400000}};
    for (const auto& [task, chips] : slot4) EXPECT_EQ(daily::SlotReward(4, task, 30), chips) << task;
}

TEST(DailyTaskRules, TasksAreJudgedFromTheCounters) {
    P::Reset();
    P::dailybettask1 = 600000;
    EXPECT_FALSE(daily::TaskDone(9));
    EXPECT_EQ(daily::Slot4Progress(9)->counter, 600000);
    // 600000 + 400000 reaches task 9's million, while the same counter is still short of task 13.
    P::dailybettask1 += 400000;
    EXPECT_TRUE(daily::TaskDone(9));
    EXPECT_FALSE(daily::TaskDone(13));
    P::dailywintask1 = 5000000;
    EXPECT_TRUE(daily::TaskDone(11));
    EXPECT_FALSE(daily::TaskDone(12));
    EXPECT_FALSE(daily::TaskDone(2));
    // One flag completes both task 2 and task 4.
    P::dailyroundtask2 = true;
    EXPECT_TRUE(daily::TaskDone(2));
    EXPECT_TRUE(daily::TaskDone(4));
    // "Unlock new room": the level passed a table's unlock level (tables open at 1, 2, 4, 7, ...).
    P::dailytasklevel = 2;
    // Going from level 2 to 3 passes no table's unlock level; reaching 4 does.
    P::level = 3;
    EXPECT_FALSE(daily::TaskDone(1));
    P::level = 4;
    EXPECT_TRUE(daily::TaskDone(1));
    EXPECT_FALSE(daily::TaskDone(0));
    EXPECT_FALSE(daily::TaskDone(3));
}

TEST(DailyTaskRules, WinningSpotsOfSlotThree) {
    struct Case {
        int task;
        const char* key;
        bool done;
    };
    // Task 5 needs a double with its number and task 7 a triple with its number, while task 6
    // takes a triple with or without one. Task 8 needs a total with its number. Task 9 belongs to
    // slot 4, so no spot completes it.
    const Case cases[] = {{5, "double3", true}, {5, "trible3", false}, {5, "double", false},  {6, "trible", true},
                          {6, "trible6", true}, {6, "double2", false}, {7, "trible2", true},  {7, "trible", false},
                          {8, "total9", true},  {8, "small", false},   {9, "double1", false}, {8, "total", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(daily_tasks::SpotCompletes(c.task, c.key), c.done) << c.task << " " << c.key;
        // The reset clears dailybetspottask3, or a hit in one case would carry into the next. It
        // comes before activetask3 is set, since NoteWinningSpot judges the spot against that
        // task.
        P::Reset();
        P::activetask3 = c.task;
        daily_tasks::NoteWinningSpot(c.key);
        EXPECT_EQ(P::dailybetspottask3, c.done) << c.task << " " << c.key;
    }
}

}  // namespace
}  // namespace sicbo::testing
