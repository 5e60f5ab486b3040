// The spin wheel on the gifts panel through the scripted driver: a prize of the player's band,
// one spin a day, the panel locked while the wheel turns, ready again 24 hours later.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui.h"
#include "player/local_player.h"
#include "rewards/gifts_panel.h"
#include "rewards/prize_tables.h"
#include "rewards/spin_wheel.h"
#include "tests/rewards/rewards_fixture.h"

namespace sicbo::testing {
namespace {

bool Reachable(const json::Json& line, const char* button) { return RewardsHomeTest::Lists(line, "buttons", button); }

TEST_F(RewardsHomeTest, WheelPaysABandPrizeOnceADay) {
    Start(10000, 9);
    auto lines = Drive(
        "tap GiftsButton\n"
        "tap SpinButton\n"
        "wait 1\n");
    ASSERT_EQ(lines.size(), 3u);
    auto* gifts = GiftsPanel::instance;
    auto* wheel = SpinWheelAnimation::instance;
    ASSERT_NE(wheel, nullptr);
    EXPECT_TRUE(wheel->spinning());
    // While the wheel turns the panel neither closes nor switches tab.
    EXPECT_FALSE(gifts->canToggle);
    gifts->Hide();
    gifts->Toggle();
    EXPECT_TRUE(gifts->isActive);
    EXPECT_TRUE(gifts->spinActive);
    lines = Drive("until YOU WON 20\nwait 2\n");
    EXPECT_FALSE(wheel->spinning());
    EXPECT_TRUE(gifts->canToggle);
    const auto& row = rewards::WheelPrizes(9);
    EXPECT_EQ(wheel->lastPrize, row[static_cast<size_t>(wheel->spinWheel.Segment())]);
    EXPECT_EQ(lines[1]["header"]["balance"].get<int64_t>(), 10000 + wheel->lastPrize);
    EXPECT_EQ(wheel->SpinWheelText[0]->text, std::to_string(row[0]));
    EXPECT_FALSE(Reachable(lines[1], "SpinButton"));
    EXPECT_EQ(wheel->timeLeftHoursText->text, "23");

    // A second spin the same day pays nothing, even pressed directly.
    const int64_t after = LocalPlayer::balance;
    wheel->Allow = true;
    wheel->OnSpinButtonClicked();
    lines = Drive("wait 12\n");
    EXPECT_EQ(LocalPlayer::balance.value(), after);
    EXPECT_FALSE(wheel->spinning());

    lines = Drive("tap WheelCongratsClose\nadvance 86400\nwait 1\ntap SpinButton\nuntil YOU WON 20\nwait 2\n");
    EXPECT_FALSE(Reachable(lines[0], "SpinButton"));
    EXPECT_TRUE(Reachable(lines[2], "SpinButton"));
    EXPECT_EQ(LocalPlayer::balance.value(), after + wheel->lastPrize);
}

TEST_F(RewardsHomeTest, WheelTimeSurvivesARestart) {
    Start();
    Drive("tap GiftsButton\ntap SpinButton\nuntil YOU WON 20\nwait 2\n");
    const std::string spun = LocalPlayer::spinwheeltime;
    Restart();
    EXPECT_EQ(LocalPlayer::spinwheeltime, spun);
    const auto lines = Drive("tap GiftsButton\nwait 1\n");
    EXPECT_FALSE(Reachable(lines[1], "SpinButton"));
}

}  // namespace
}  // namespace sicbo::testing
