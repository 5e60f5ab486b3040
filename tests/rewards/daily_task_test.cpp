// The daily tasks through the game: drawn at the first home refresh, completed by
// single-player rounds, collected once, kept over a restart, drawn anew after local midnight.
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/local_player.h"
#include "rewards/daily_task.h"
#include "scenes/autoplay.h"
#include "tests/rewards/rewards_fixture.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;

std::array<int32_t, 4> Active() { return {P::activetask1, P::activetask2, P::activetask3, P::activetask4}; }

TEST_F(RewardsHomeTest, DailyTasksCompleteAtTheTableAndAreCollectedOnce) {
    Start(100000, 1);
    auto* tasks = HomeSceneDailyTask::instance;
    ASSERT_NE(tasks, nullptr);
    // Drawn at the first refresh of a fresh profile: slot 4 starts with "Bet 1M chips on table".
    EXPECT_EQ(P::activetask4, 9);
    EXPECT_EQ(P::dailytasktime, "2024-05-01 00:00:00");
    EXPECT_EQ(P::dailytaskreward4, 20000);
    EXPECT_TRUE(P::activetask1 == 0 || P::activetask1 == 1);
    EXPECT_TRUE(P::activetask2 >= 2 && P::activetask2 <= 4);
    EXPECT_TRUE(P::activetask3 >= 5 && P::activetask3 <= 8);
    // Slot 2 plays rounds: the test's profile takes the twenty-round task (the draw is random).
    P::activetask2 = 2;
    const auto drawn = Active();

    scenes::ScriptedPlayer player(*harness_, 11, 40.0);
    ASSERT_TRUE(player.EnterTable(0)) << player.lastError();
    for (int i = 1; i <= 20; ++i) ASSERT_TRUE(player.PlayRound(i)) << player.lastError();
    ASSERT_TRUE(player.Leave()) << player.lastError();
    ASSERT_TRUE(Until([] { return HomeSceneUIHandler::instance != nullptr; }, 10.0));
    tasks = HomeSceneDailyTask::instance;
    EXPECT_TRUE(P::dailyroundtask2);
    EXPECT_GT(P::dailybettask1, 0);

    auto lines = Drive("tap RewardsButton\nwait 0.5\n");
    EXPECT_TRUE(Lists(lines[0], "panels", "DailyTaskPanel"));
    EXPECT_EQ(Active(), drawn);
    EXPECT_TRUE(P::task2completed);
    EXPECT_TRUE(Lists(lines[1], "buttons", "CollectTask2"));
    EXPECT_EQ(tasks->Task[1]->text, "Play for 20 rounds in any room");
    const int64_t reward = P::dailytaskreward2, before = P::balance;
    lines = Drive("tap CollectTask2\nwait 0.5\n");
    EXPECT_EQ(lines[0]["toast"], "You have recieved $" + std::to_string(reward) + "Chips");
    EXPECT_EQ(lines[1]["header"]["balance"].get<int64_t>(), before + reward);
    EXPECT_FALSE(Lists(lines[1], "buttons", "CollectTask2"));
    EXPECT_TRUE(P::collectedtask2);
    // Once only: a second press (the button is gone; pressed directly) pays nothing.
    Drive("wait 2.5\n");  // the first toast has gone
    tasks->onCollectButton(1);
    lines = Drive("wait 0.2\n");
    EXPECT_EQ(lines[0]["toast"], "Task is not yet completed");
    EXPECT_EQ(P::balance.value(), before + reward);
    tasks->onCollectButton(3);  // slot 4 not done
    EXPECT_EQ(P::balance.value(), before + reward);

    // A restart keeps the draw and the collection.
    Restart();
    EXPECT_EQ(Active(), drawn);
    EXPECT_TRUE(P::collectedtask2);
    EXPECT_EQ(P::balance.value(), before + reward);

    // Across local midnight: four new tasks, the counters back to zero.
    const auto now = clock().now();
    const auto toMidnight = std::chrono::duration_cast<std::chrono::seconds>(engine::NextMidnight(now) - now).count();
    lines = Drive("tap RewardsButton\nadvance " + std::to_string(toMidnight - 2) + "\nwait 1\n");
    EXPECT_EQ(P::dailytasktime, "2024-05-01 00:00:00");
    EXPECT_TRUE(P::collectedtask2);
    EXPECT_EQ(tasks = HomeSceneDailyTask::instance, tasks);
    lines = Drive("wait 2\n");
    EXPECT_EQ(P::dailytasktime, "2024-05-02 00:00:00");
    EXPECT_FALSE(P::collectedtask2);
    EXPECT_FALSE(P::task2completed);
    EXPECT_FALSE(P::dailyroundtask2);
    EXPECT_EQ(P::dailybettask1, 0);
    EXPECT_EQ(P::activetask4, 9);  // yesterday's slot 4 was not done: the same task again
    EXPECT_TRUE(Lists(lines[0], "buttons", "CollectTask2"));
}

}  // namespace
}  // namespace sicbo::testing
