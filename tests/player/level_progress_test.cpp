/*
 * Checks how bets turn into level progress. FindIndex picks a step from the saved "_level" text,
 * and AppendProgressOffline and AppendProgress add 100 times the chip class divided by a number
 * that grows with the level. At 100 the level rises by one, the progress goes back to zero and the
 * callback runs. The tests therefore set both the saved and the in-memory level before adding
 * progress.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/prefs.h"
#include "player/local_player.h"
#include "tests/player/player_fixture.h"

namespace sicbo {
namespace {

using engine::PlayerPrefs;
using LevelProgressTest = testing::PlayerTest;

TEST_F(LevelProgressTest, StepIndexFollowsTheSavedLevel) {
    struct Case {
        const char* saved;
        int32_t index;
    };
    // Levels 2 to 5 share step 1, and from 99 upwards the index stays at 17, even for 5000000000.
    // Text that is no number, or a level below 1, gives step 0.
    for (const Case c :
         {Case{"1", 0}, Case{"0", 0}, Case{"-4", 0}, Case{"2", 1}, Case{"5", 1}, Case{"6", 2}, Case{"10", 3},
          Case{"50", 12}, Case{"99", 17}, Case{"100", 17}, Case{"101", 17}, Case{"5000000000", 17}, Case{"abc", 0}}) {
        PlayerPrefs::SetString("_level", c.saved);
        EXPECT_EQ(LocalPlayer::FindIndex(), c.index) << c.saved;
    }
    PlayerPrefs::DeleteKey("_level");
    EXPECT_EQ(LocalPlayer::FindIndex(), 0);
}

TEST_F(LevelProgressTest, StepIndexIgnoresTheLevelInMemory) {
    PlayerPrefs::SetString("_level", "3");
    LocalPlayer::level = 90;
    EXPECT_EQ(LocalPlayer::FindIndex(), 1);
}

// Progress per class-1 spot at each level (saved and in memory the same).
TEST_F(LevelProgressTest, DivisorsOfBothTables) {
    // The divisors for offline play (single) and online play (multi); at level 1 a class-1 spot
    // earns 100 / 360 = 0.278 offline and 100 / 140 = 0.714 online.
    struct Case {
        int64_t level;
        int64_t single;
        int64_t multi;
    };
    for (const Case c :
         {Case{1, 360, 140}, Case{5, 570, 340}, Case{10, 810, 590}, Case{50, 2940, 2590}, Case{100, 5790, 5090}}) {
        PlayerPrefs::SetString("_level", std::to_string(c.level));
        LocalPlayer::level = c.level;

        LocalPlayer::levelProgres = 0.0f;
        LocalPlayer::AppendProgressOffline(1, nullptr);
        EXPECT_FLOAT_EQ(LocalPlayer::levelProgres, 100.0f / static_cast<float>(c.single)) << c.level;

        // Progress adds up over calls, so it is cleared before the second table is measured.
        LocalPlayer::levelProgres = 0.0f;
        LocalPlayer::AppendProgress(1, nullptr);
        EXPECT_FLOAT_EQ(LocalPlayer::levelProgres, 100.0f / static_cast<float>(c.multi)) << c.level;
    }
}

TEST_F(LevelProgressTest, ChipClassScalesTheProgress) {
    PlayerPrefs::SetString("_level", "1");
    LocalPlayer::level = 1;
    LocalPlayer::AppendProgressOffline(3, nullptr);
    // Class 3 at level 1 gives 3 * 100 / 360 = 0.8333.
    EXPECT_NEAR(LocalPlayer::levelProgres, 0.8333f, 0.0001f);
    LocalPlayer::levelProgres = 0.0f;
    LocalPlayer::AppendProgressOffline(0, nullptr);
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
}

TEST_F(LevelProgressTest, HundredAndTwentyClassThreeRoundsRaiseLevelOne) {
    PlayerPrefs::SetString("_level", "1");
    LocalPlayer::level = 1;
    int levelUps = 0;
    // 119 rounds of 0.8333 come to about 99.17, just short of the level; the 120th reaches 100.
    for (int round = 1; round <= 119; ++round) {
        LocalPlayer::AppendProgressOffline(3, [&] { ++levelUps; });
    }
    EXPECT_EQ(LocalPlayer::level, 1);
    EXPECT_EQ(levelUps, 0);
    EXPECT_LT(LocalPlayer::levelProgres, 100.0f);

    engine::LogCapture log;
    LocalPlayer::AppendProgressOffline(3, [&] { ++levelUps; });
    EXPECT_EQ(LocalPlayer::level, 2);
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
    EXPECT_EQ(levelUps, 1);
    EXPECT_TRUE(log.Contains("SETTING TO: 2"));
}

TEST_F(LevelProgressTest, TheExcessOverHundredIsDropped) {
    PlayerPrefs::SetString("_level", "1");
    LocalPlayer::level = 1;
    LocalPlayer::levelProgres = 99.9f;
    int levelUps = 0;
    LocalPlayer::AppendProgressOffline(3, [&] { ++levelUps; });  // + 0.8333
    // 99.9 + 0.8333 is 100.7333, but the new level starts at 0 and not at 0.7333.
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
    EXPECT_EQ(LocalPlayer::level, 2);
    EXPECT_EQ(levelUps, 1);

    LocalPlayer::levelProgres = 99.9f;
    // The level still rises when no callback is given.
    LocalPlayer::AppendProgress(1, nullptr);  // + 0.5 at level 2 online (100 / 190 = 0.526)
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
    EXPECT_EQ(LocalPlayer::level, 3);
}

}  // namespace
}  // namespace sicbo
