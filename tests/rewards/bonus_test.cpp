// The daily bonus through the home screen and the scripted driver: the pull pays the reel's
// prize once, the button counts down, two hours later it is ready again; a restart keeps it.
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/local_player.h"
#include "rewards/home_screen_bouns.h"
#include "tests/rewards/rewards_fixture.h"

namespace sicbo::testing {
namespace {

int64_t HeaderBalance(const json::Json& line) { return line["header"]["balance"].get<int64_t>(); }
bool PanelOpen(const json::Json& line, const char* name) { return RewardsHomeTest::Lists(line, "panels", name); }

TEST_F(RewardsHomeTest, BonusPaysTheReelsPrizeOnceAndIsReadyAgainTwoHoursLater) {
    Start(10000, 3);
    auto* home = HomeSceneUIHandler::instance;
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->BonusReady());  // a fresh profile: ready at the first visit
    auto lines = Drive(
        "until SIC BO 2\n"
        "tap BonusButton\n"
        "tap BonusPull\n"
        "until You won 10\n");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(PanelOpen(lines[1], "BonusPanel"));
    auto* bonus = HomeScreenBouns::instance;
    ASSERT_NE(bonus, nullptr);
    const auto entries = bonus->Entries();
    ASSERT_EQ(entries.size(), 100u);
    // The prize is the amount on the prize line, one of the level band's nine, times 150.
    const int64_t prize = std::stoll(entries[2]->text.substr(1));
    EXPECT_EQ(prize, bonus->valuetoupdate);
    const auto& row = bonus->GetBounsArray();
    EXPECT_NE(std::find(row.begin(), row.end(), prize / 150), row.end());
    EXPECT_EQ(prize % 150, 0);
    EXPECT_EQ(HeaderBalance(lines[3]) - HeaderBalance(lines[0]), prize);
    EXPECT_EQ(lines[3]["toast"], "You won $" + std::to_string(prize));
    // Saved with the prize: the file holds the new balance and the collection time.
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetString("_balance"), std::to_string(10000 + prize));
    EXPECT_EQ(engine::PlayerPrefs::GetString("_lastBouns"), LocalPlayer::lastBouns);

    // The panel closes after its pause; the button counts down and a second press pays nothing.
    lines = Drive(
        "wait 6\n"
        "tap BonusButton\n"
        "wait 1\n");
    EXPECT_FALSE(PanelOpen(lines[0], "BonusPanel"));
    EXPECT_FALSE(PanelOpen(lines[2], "BonusPanel"));
    EXPECT_EQ(HeaderBalance(lines[2]), 10000 + prize);
    EXPECT_FALSE(home->BonusReady());
    EXPECT_EQ(home->bounstext->text.substr(0, 4), "01:5");
    lines = Drive(
        "advance 7200\n"
        "wait 1\n"
        "tap BonusButton\n");
    EXPECT_TRUE(home->BonusReady());
    EXPECT_EQ(home->bounstext->text, " ");
    EXPECT_TRUE(PanelOpen(lines[2], "BonusPanel"));
}

TEST_F(RewardsHomeTest, BonusTimerSurvivesARestartAndACorruptTimeIsReadyOnce) {
    Start();
    Drive("tap BonusButton\ntap BonusPull\nuntil You won 10\nwait 5\n");
    const std::string collected = LocalPlayer::lastBouns;
    const int64_t balance = LocalPlayer::balance;
    Restart();
    EXPECT_EQ(LocalPlayer::lastBouns, collected);
    EXPECT_EQ(LocalPlayer::balance.value(), balance);
    EXPECT_FALSE(HomeSceneUIHandler::instance->BonusReady());
    Drive("tap BonusButton\nwait 1\n");
    EXPECT_FALSE(HomeScreenBouns::instance->isActive);
    // A clock set back a year (or a hand-edited profile): the stored time is far in the
    // future; it counts as ready once and is rewritten, and the collection closes the window.
    LocalPlayer::lastBouns = "2031-01-01 00:00:00";
    Drive("wait 1\ntap BonusButton\ntap BonusPull\nuntil You won 10\nwait 5\ntap BonusButton\nwait 1\n");
    EXPECT_EQ(LocalPlayer::lastBouns.substr(0, 4), engine::FormatDateTime(clock().now()).substr(0, 4));
    EXPECT_FALSE(HomeScreenBouns::instance->isActive);
    EXPECT_GT(LocalPlayer::balance.value(), balance);
}

}  // namespace
}  // namespace sicbo::testing
