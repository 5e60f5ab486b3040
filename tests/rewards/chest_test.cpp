// The mystery chest: its lock at the edges (a drawn 6.5 hours, a stored lock out of range), and
// through the driver on the gifts panel: a prize of the level's row times 200, a lock of 4 to
// 13 hours, one opening per lock, kept over a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/clock.h"
#include "engine/ui.h"
#include "player/local_player.h"
#include "rewards/gifts_panel.h"
#include "rewards/mystery_gift.h"
#include "rewards/prize_tables.h"
#include "tests/rewards/rewards_fixture.h"

namespace sicbo::testing {
namespace {

TEST(MysteryLock, ReadyAfterTheDrawnHoursAndAnOutOfRangeLockCountsAsFour) {
    engine::ManualClock clock(engine::MakeDateTime(2024, 5, 1, 16, 29, 59));
    clock.Install();
    struct Case {
        float hours;
        const char* stored;
        bool ready;
        float after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {6.5f, "2024-05-01 10:00:00", false, 6.5f},  // opened at 10:00: ready at 16:30, one second on
        {4.0f, "2024-05-01 12:29:59", true, 4.0f},   // exactly four hours
        {13.0f, "2024-05-01 03:30:00", false, 13.0f},
        {1e9f, "2024-05-01 12:29:59", true, 4.0f},  // hand-edited lock: taken as four hours
        {-3.0f, "2024-05-01 12:30:00", false, 4.0f},
        {nan, "2024-05-01 13:00:00", false, 4.0f},
    };
    for (const auto& c : cases) {
        LocalPlayer::lastMysteryAddTime = c.hours;
        LocalPlayer::mystrytime = c.stored;
        EXPECT_EQ(MysteryReady(), c.ready) << c.hours << " h from " << c.stored;
        EXPECT_EQ(LocalPlayer::lastMysteryAddTime, c.after) << c.hours;
    }
    LocalPlayer::lastMysteryAddTime = 6.5f;
    LocalPlayer::mystrytime = "2024-05-01 10:00:00";
    clock.Advance(1);
    EXPECT_TRUE(MysteryReady());
}

TEST_F(RewardsHomeTest, ChestPaysOnceAndLocksForFourToThirteenHours) {
    Start(10000, 3);
    auto lines = Drive(
        "tap GiftsButton\n"
        "tap MysteryTab\n"
        "tap OpenChest\n"
        "wait 0.5\n");
    auto* gifts = GiftsPanel::instance;
    auto* chest = MysteryGiftAnimation::instance;
    ASSERT_NE(chest, nullptr);
    EXPECT_TRUE(chest->opening());
    EXPECT_FALSE(gifts->canToggle);
    gifts->Toggle();
    gifts->Hide();
    EXPECT_FALSE(gifts->spinActive);
    EXPECT_TRUE(gifts->isActive);
    lines = Drive("until YOU WON 10\nwait 0.5\n");
    EXPECT_TRUE(gifts->canToggle);
    const auto& row = chest->GetBonusArray();
    EXPECT_EQ(chest->lastPrize % 200, 0);
    EXPECT_NE(std::find(row.begin(), row.end(), chest->lastPrize / 200), row.end());
    EXPECT_GE(chest->lastPrize, 4000);
    EXPECT_LE(chest->lastPrize, 20000);
    EXPECT_EQ(lines[1]["header"]["balance"].get<int64_t>(), 10000 + chest->lastPrize);
    EXPECT_GE(LocalPlayer::lastMysteryAddTime, 4.0f);
    EXPECT_LE(LocalPlayer::lastMysteryAddTime, 13.0f);
    const int64_t left = MysterySecondsLeft();
    EXPECT_GE(left, 4 * 3600 - 5);
    EXPECT_LE(left, 13 * 3600);
    EXPECT_FALSE(Lists(lines[1], "buttons", "OpenChest"));
    EXPECT_EQ(std::stoll(chest->timeLeftHoursText->text), left / 3600);

    // Locked: a press pays nothing; a restart keeps the lock; once it has run out, it opens.
    const int64_t balance = LocalPlayer::balance;
    chest->Display();
    Drive("wait 3\n");
    EXPECT_EQ(LocalPlayer::balance.value(), balance);
    const float lock = LocalPlayer::lastMysteryAddTime;
    Restart();
    EXPECT_EQ(LocalPlayer::lastMysteryAddTime, lock);
    EXPECT_FALSE(MysteryReady());
    lines = Drive("advance " + std::to_string(left) + "\ntap GiftsButton\ntap MysteryTab\nwait 0.5\n");
    EXPECT_TRUE(Lists(lines[3], "buttons", "OpenChest"));
}

TEST_F(RewardsHomeTest, PopOutChestPaysItsRowAndSharesTheLock) {
    Start(10000, 12);
    auto lines = Drive("tap MysteryChestButton\nuntil You Won 15\nwait 4\n");
    auto* chest = MystryGiftAnimation::instance;
    ASSERT_NE(chest, nullptr);
    const auto& row = rewards::SecondWheelPrizes(12);
    EXPECT_EQ(chest->lastPrize % 100, 0);
    EXPECT_NE(std::find(row.begin(), row.end(), chest->lastPrize / 100), row.end());
    EXPECT_EQ(lines[2]["header"]["balance"].get<int64_t>(), 10000 + chest->lastPrize);
    EXPECT_FALSE(Lists(lines[2], "panels", "MysteryChestPane"));
    EXPECT_FALSE(Lists(lines[2], "buttons", "MysteryChestButton"));
    // The chest on the gifts panel is locked by the same opening.
    EXPECT_FALSE(MysteryReady());
}

}  // namespace
}  // namespace sicbo::testing
