// The announcement of a rewards-track goal reached at the single-player table, through the
// game's real frame loop (WindowLoop: SDL mouse and key events, offscreen): the round that
// reaches it is staked and rolled by clicks, the table itself shows no banner (only the shared
// table announces during play), and the home screen announces the goal when the player is back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/json_record.h"
#include "player/local_player.h"
#include "player/records.h"
#include "scenes/driver.h"
#include "scenes/scene_builders.h"
#include "single/offline_sicbo_table_3d.h"
#include "tests/app_e2e/window_loop.h"

namespace {

namespace fs = std::filesystem;
using sicbo::LocalPlayer;
using sicbo::RewardData;

RewardData Counters() {
    RewardData d;
    if (!LocalPlayer::rewarddata.empty()) sicbo::json::FromJsonOverwrite(LocalPlayer::rewarddata, d);
    return d;
}

// The reward-complete banner showing now, or "" when none is.
std::string Banner() {
    const auto shown = sicbo::scenes::DriveState()["reward"];
    return shown.is_string() ? shown.get<std::string>() : "";
}

TEST(RewardBanner, AGoalReachedAtTheSinglePlayerTableIsAnnouncedAtHomeAndNotAtTheTable) {
    const fs::path folder = fs::temp_directory_path() / ("sicbo-e2e-reward-banner-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    sicbo::e2e::WindowLoop loop;
    if (!loop.ok()) GTEST_SKIP() << "no OpenGL context: " << loop.why();
    loop.UseFreshProfile((folder / "prefs.json").string());
    loop.Start(sicbo::scenes::kHomeScene);
    ASSERT_TRUE(loop.RunUntil([&] { return loop.SceneName() == sicbo::scenes::kHomeScene; }, 30.0));
    loop.Frames(10);
    EXPECT_EQ(Banner(), "") << "a fresh player has no goal to announce";
    // One round short of the rounds goal's first milestone (25).
    RewardData start;
    start.RoundCount = 24;
    LocalPlayer::rewarddata = sicbo::json::ToJson(start);

    ASSERT_TRUE(loop.EnterTable(0)) << loop.lastError();
    auto* table = sicbo::OfflineSicBoTable3D::instance;
    const auto spot = loop.SpotPoint("small");
    ASSERT_TRUE(spot.has_value());
    loop.Click(*spot);
    ASSERT_TRUE(loop.RunUntil([&] { return !table->chipsInFlight() && table->totalbetvalue > 0; }, 10.0));
    loop.Click(loop.ButtonPoint("RollButton"));
    std::string atTable;
    ASSERT_TRUE(loop.RunUntil(
        [&] {
            if (atTable.empty()) atTable = Banner();
            return Counters().RoundCount == 25 && loop.TableReady();
        },
        90.0))
        << "the round did not end; rounds " << Counters().RoundCount;
    loop.Frames(40);
    if (atTable.empty()) atTable = Banner();
    EXPECT_EQ(atTable, "") << "the single-player table announced a goal";

    // Back home by the back key and the dialog's YES: the goal reached is announced.
    loop.PressKey(SDLK_ESCAPE);
    const auto yes = loop.DialogButtonPoint("Yes");
    ASSERT_TRUE(yes.has_value());
    loop.Click(*yes);
    ASSERT_TRUE(
        loop.RunUntil([&] { return loop.SceneName() == sicbo::scenes::kHomeScene && !Banner().empty(); }, 30.0));
    EXPECT_EQ(Banner(), "Play for 25 rounds");
    if (const char* dir = std::getenv("SICBO_E2E_SHOTS"); dir && *dir)
        loop.Screenshot().WritePng((fs::path(dir) / "reward_banner_home.png").string());
    // Shown for its time (4.5 s), then gone.
    EXPECT_TRUE(loop.RunUntil([] { return Banner().empty(); }, 6.0));

    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
