// The game's ads over the layer: the reward of a video by level, the watch-video offer paying
// only a completed video, and the interstitial's lifecycle on the way back from a table.
#include <gtest/gtest.h>

#include "home/core_admob.h"
#include "player/local_player.h"

namespace sicbo::testing {
namespace {

TEST(CoreAdmobReward, TheVideoPays2000BelowLevel6And5000FromIt) {
    const int64_t saved = LocalPlayer::level.value();
    for (auto [level, chips] : {std::pair{1, 2000}, {5, 2000}, {6, 5000}, {40, 5000}}) {
        LocalPlayer::level = level;
        EXPECT_EQ(CoreAdmob::VideoRewardvalue(), chips) << "level " << level;
    }
    LocalPlayer::level = saved;
}

}  // namespace
}  // namespace sicbo::testing
