// The rewards track through the game: single-player rounds reach the rounds goal, its bar is
// collected on the rewards tab, the goal moves on to its next milestone with the larger
// reward, and the records survive a restart and travel with the session upload.
#include <gtest/gtest.h>

#include "common/json_record.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/local_player.h"
#include "player/records.h"
#include "rewards/game_rewards.h"
#include "rewards/home_scene_rewards.h"
#include "scenes/autoplay.h"
#include "tests/rewards/rewards_fixture.h"
#include "webapi/session_form.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;

TEST_F(RewardsHomeTest, RoundsGoalIsCollectedAndMovesOnToItsNextMilestone) {
    Start(100000, 1);
    auto lines = Drive("tap RewardsButton\ntap RewardsTrackTab\nwait 0.5\n");
    auto* track = HomeSceneRewards::instance;
    ASSERT_NE(track, nullptr);
    ASSERT_EQ(track->bars.size(), 11u);
    EXPECT_EQ(track->bars[1]->TaskName->text, "Play for 25 rounds");
    EXPECT_EQ(track->bars[1]->Amount->text, "$5000");
    EXPECT_EQ(track->bars[1]->Progress->text, "0/25");
    Drive("key back\nwait 0.5\n");

    scenes::ScriptedPlayer player(*harness_, 12, 40.0);
    ASSERT_TRUE(player.EnterTable(0)) << player.lastError();
    for (int i = 1; i <= 25; ++i) ASSERT_TRUE(player.PlayRound(i)) << player.lastError();
    ASSERT_TRUE(player.Leave()) << player.lastError();
    ASSERT_TRUE(Until([] { return HomeSceneRewards::instance != nullptr; }, 10.0));
    track = HomeSceneRewards::instance;

    lines = Drive("tap RewardsButton\ntap RewardsTrackTab\nwait 0.5\n");
    EXPECT_EQ(track->bars[1]->Progress->text, "25/25");
    EXPECT_EQ(track->bars[1]->CollectLabel->text, "COLLECT");
    const int64_t before = P::balance;
    lines = Drive("tap CollectReward1\nwait 0.5\n");
    EXPECT_EQ(lines[0]["toast"], "You have recieved $5000 chips");
    EXPECT_EQ(lines[1]["header"]["balance"].get<int64_t>(), before + 5000);
    EXPECT_EQ(track->bars[1]->TaskName->text, "Play for 50 rounds");
    EXPECT_EQ(track->bars[1]->Amount->text, "$6000");
    EXPECT_EQ(track->bars[1]->CollectLabel->text, "PLAYING");
    // A second press on the moved-on goal pays nothing.
    lines = Drive("wait 2.5\ntap CollectReward1\nwait 0.2\n");
    EXPECT_EQ(lines[1]["toast"], "This task is not yet complete");
    EXPECT_EQ(P::balance.value(), before + 5000);

    // Kept in the profile's texts, uploaded with the session, and read again after a restart.
    const auto session = webapi::SessionFromProfile();
    RewardPreviousTask uploaded;
    ASSERT_TRUE(json::FromJsonOverwrite(session._rewardprevious, uploaded));
    EXPECT_EQ(uploaded.playGamesnum, 50);
    Restart();
    EXPECT_EQ(GameRewards::Rewardprevious.playGamesnum, 50);
    EXPECT_EQ(GameRewards::playerStats.RewardNo, 1);
    Drive("tap RewardsButton\ntap RewardsTrackTab\nwait 0.5\n");
    EXPECT_EQ(HomeSceneRewards::instance->bars[1]->TaskName->text, "Play for 50 rounds");
    EXPECT_EQ(HomeSceneRewards::instance->bars[1]->Progress->text, "25/50");
}

}  // namespace
}  // namespace sicbo::testing
