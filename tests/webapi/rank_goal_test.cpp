// The rewards track's rank goal against the real web API: each check of the goals asks for
// the player's own record, whose message is the weekly rank; the goal is reached once that
// rank is at or above its target, and moves on to the next better rank when collected.
#include <gtest/gtest.h>

#include <algorithm>

#include "client_fixture.h"
#include "common/json_record.h"
#include "player/local_player.h"
#include "player/records.h"
#include "pump.h"
#include "rewards/game_rewards.h"

namespace sicbo::testing {
namespace {

int32_t StoredRank() {
    RewardData d;
    if (!LocalPlayer::rewarddata.empty()) json::FromJsonOverwrite(LocalPlayer::rewarddata, d);
    return d.rank;
}

bool Lists(const std::vector<int>& goals, int goal) {
    return std::find(goals.begin(), goals.end(), goal) != goals.end();
}

TEST_F(ClientTest, TheRankGoalIsReachedWithTheWeeklyRankTheWebApiGives) {
    // Before registration there is no record to ask for.
    GameRewards::SetRewards();
    GameRewards::CheckforRewardStatus();
    for (int i = 0; i < 30; ++i) harness->Frame(1.0 / 60.0);
    EXPECT_EQ(StoredRank(), 0);

    Run(api->RigsterUser());
    LocalPlayer::balance = 500;
    Run(api->UpdateUserSession());
    OtherPlayer("Rich", 900);  // the player is second this week
    EXPECT_EQ(GameRewards::RewardsTask[5], "Rank 500 on  weekly leaderboard.");

    // The check that asks cannot know the answer yet; the next one can.
    EXPECT_FALSE(Lists(GameRewards::CheckforRewardStatus(), 5));
    ASSERT_TRUE(Pump(*harness, [] { return StoredRank() == 2; })) << "rank " << StoredRank();
    ASSERT_TRUE(Lists(GameRewards::CheckforRewardStatus(), 5));

    const int64_t before = LocalPlayer::balance;
    EXPECT_TRUE(GameRewards::Collect(5).second);
    EXPECT_EQ(LocalPlayer::balance.value(), before + 20000);
    GameRewards::SetRewards();
    EXPECT_EQ(GameRewards::RewardsTask[5], "Rank 250 on  weekly leaderboard.");
    EXPECT_EQ(GameRewards::RewardValues[5], 30000);
}

}  // namespace
}  // namespace sicbo::testing
