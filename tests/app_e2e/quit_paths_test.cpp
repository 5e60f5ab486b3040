// Every way out of the game while chips are on the single-player table, through the real
// window events: the window's close button, SDL's quit event, the back key and the exit
// dialog's "yes", a scene change. Stakes not yet rolled go back to the balance and a round
// rolled but not yet paid is paid, before the profile is saved; the saved file is read back.
#include "game_run.h"

#include "engine/scene.h"
#include "player/local_player.h"
#include "scenes/scene_builders.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"

namespace sicbo::testing {
namespace {

enum class WayOut { WindowClose, QuitEvent, BackKeyYes, SceneChange };

struct QuitCase {
    const char* name;
    WayOut way;
    bool rolled;  // the dice are thrown and the round not yet paid
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitPaths : public GameRun, public ::testing::WithParamInterface<QuitCase> {};

// 10 on "small" and 10 on "big": a triple loses both, any other throw pays one of them 20.
int64_t CreditOfSmallAndBig(const std::array<int32_t, 3>& d) { return d[0] == d[1] && d[1] == d[2] ? 0 : 20; }

TEST_P(QuitPaths, TheSavedProfileHoldsWhatTheTableOwes) {
    const QuitCase c = GetParam();
    StartGame();
    EnterTable();
    OfflineSicBoTable3D* table = OfflineSicBoTable3D::instance;
    ASSERT_EQ(table->chipValue1, 10);
    const int64_t before = LocalPlayer::balance;
    Stake({"small", "big"});
    ASSERT_EQ(table->totalbetvalue, 20);
    ASSERT_EQ(LocalPlayer::balance, before - 20);

    int64_t expected = before;
    if (c.rolled) {
        ASSERT_TRUE(player->Click("RollButton")) << player->lastError();
        ASSERT_FALSE(table->canPlaceBets) << "the round did not start";
        const int64_t atRoll = LocalPlayer::balance;  // with any level-up bonus of the roll
        // The dice have landed; the dealer has not paid yet.
        ASSERT_TRUE(FramesUntil([] { return OfflineSceneUI3D::instance->currentView == "dice"; }, 30.0));
        ASSERT_EQ(LocalPlayer::balance, atRoll);
        expected = atRoll + CreditOfSmallAndBig(table->rolledDice);
    }

    switch (c.way) {
        case WayOut::WindowClose: PushWindowClose(); break;
        case WayOut::QuitEvent: PushQuit(); break;
        case WayOut::BackKeyYes:
            LeaveByBackKey();
            EXPECT_EQ(LocalPlayer::balance, expected);
            PushQuit();
            break;
        case WayOut::SceneChange:
            engine::SceneManager::LoadScene(scenes::kHomeScene);
            ASSERT_TRUE(
                FramesUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0));
            EXPECT_EQ(LocalPlayer::balance, expected);
            PushQuit();
            break;
    }
    EXPECT_FALSE(Frame()) << "the desktop loop did not end";
    EndLoop();
    EXPECT_EQ(SavedBalance(), expected);
    if (!c.rolled) {
        EXPECT_EQ(Saved("_dailybettask1"), "0") << "the stakes still count as bet today";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, QuitPaths,
                         ::testing::Values(QuitCase{"WindowCloseWithStakes", WayOut::WindowClose, false},
                                           QuitCase{"WindowCloseDuringTheRoll", WayOut::WindowClose, true},
                                           QuitCase{"QuitEventWithStakes", WayOut::QuitEvent, false},
                                           QuitCase{"QuitEventDuringTheRoll", WayOut::QuitEvent, true},
                                           QuitCase{"BackKeyYesWithStakes", WayOut::BackKeyYes, false},
                                           QuitCase{"BackKeyYesDuringTheRoll", WayOut::BackKeyYes, true},
                                           QuitCase{"SceneChangeWithStakes", WayOut::SceneChange, false},
                                           QuitCase{"SceneChangeDuringTheRoll", WayOut::SceneChange, true}),
                         [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sicbo::testing
