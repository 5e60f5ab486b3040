// Into the table through the splash (the preloaded 3D table), and out of it through the exit
// dialog with the session upload.
#include "engine/assets.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "single/offline_3d_table_loader.h"
#include "single/offline_scene_variables_3d.h"
#include "single/session_upload.h"
#include "single/table_messages.h"
#include "single_fixture.h"
#include "tablegui/table_gui.h"

namespace sicbo::testing {
namespace {

class CountingUploader : public UserSessionUploader {
public:
    void UpdateUserSession() override { ++uploads; }
    int uploads = 0;
};

class SceneFlow : public SingleTableTest {
protected:
    void TearDown() override {
        SetUserSessionUploader(nullptr);
        SingleTableTest::TearDown();
    }
    // At table 0 with 100 on "small" and dice forced to 1, 2, 3 (small wins 200), the roll
    // asked for and the dice landed; the payout is still to come.
    void RollAWinningSmallUntilTheDiceLand() {
        Enter(0);
        OfflineSceneVariables3D::instance->dice1 = 1;
        OfflineSceneVariables3D::instance->dice2 = 2;
        OfflineSceneVariables3D::instance->dice3 = 3;
        Bet("chip777", "small");
        ASSERT_TRUE(RunUntil([this] { return table().canRollDice; }, 5.0));
        ASSERT_TRUE(player().Click("RollButton"));
        ASSERT_TRUE(RunUntil([this] { return ui().currentView == "dice"; }, 10.0));
    }
    CountingUploader uploader;
};

TEST_F(SceneFlow, TheSplashPreloadsTheChosenTableAndHandsItOver) {
    LocalPlayer::level = 4;
    RunFor(0.1);
    ASSERT_TRUE(player().Click("OfflineButton"));
    ASSERT_TRUE(player().Click("table2"));
    Frames(1);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kSinglePlayerSplash);
    ASSERT_NE(Offline3DTableLoader::instance, nullptr);
    ASSERT_TRUE(
        RunUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kSinglePlayerScene; }, 5.0));
    ASSERT_TRUE(RunUntil([this] { return player().TableReady(); }, 5.0));

    engine::GameObject* anchor = table().tableAnchor;
    ASSERT_EQ(anchor->transform()->childCount(), 1);
    engine::Transform* model = anchor->transform()->GetChild(0);
    EXPECT_EQ(model->gameObject()->name, "Table2");
    EXPECT_EQ(model->localPosition(), glm::vec3(0.0f));
    ASSERT_TRUE(table().FloorRenderer->material);
    EXPECT_EQ(table().FloorRenderer->material->name, "single/floor2");
    EXPECT_EQ(Offline3DTableLoader::instance, nullptr) << "the loader is gone once it handed the table over";
    EXPECT_EQ(engine::Assets::HoldCount("single/floor2"), 0);
    EXPECT_EQ(GameVar::LoadingFill, 0.0f) << "the loading bar was closed";
}

TEST_F(SceneFlow, LeavingAsksFirstAndAskingTwiceOpensOneDialog) {
    SetUserSessionUploader(&uploader);
    Enter(0);
    const int uploadsAtTable = uploader.uploads;
    Bet("chip777", "big");
    ASSERT_TRUE(player().Click("BackButton"));
    EXPECT_EQ(Dialogs(), std::vector<std::string>{messages::kExitQuestion});
    EXPECT_TRUE(OfflineSceneManager3D::instance->ExitPanelOpen);
    OfflineSceneManager3D::instance->goBack();  // a second request while it is open
    Frames(1);
    EXPECT_EQ(Dialogs().size(), 1u);
    // While the question is open the felt takes no chips (the dialog covers the felt, so the
    // touch is handed to the table as the hit test would hand it).
    auto small = table().tableGUI->GetLinesButtonLayerByName("small");
    table().OnLineClicked(table().tableGUI, Zarnix::Scripts::OnButtonClickEventArg{small});
    EXPECT_EQ(table().GetBetValue("small"), 0);

    ASSERT_TRUE(player().Click("No"));
    Frames(1);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(OfflineSceneManager3D::instance->ExitPanelOpen);
    EXPECT_EQ(uploader.uploads, uploadsAtTable);
    ASSERT_TRUE(player().TouchSpot("small"));
    EXPECT_EQ(table().GetBetValue("small"), 100);
}

TEST_F(SceneFlow, TheQuestionWaitsForItsAnswerAndTheBackKeyClosesIt) {
    Enter(0);
    ASSERT_TRUE(player().Click("BackButton"));
    RunFor(6.0);
    EXPECT_EQ(Dialogs().size(), 1u) << "the question went away unanswered";
    EXPECT_TRUE(OfflineSceneManager3D::instance->ExitPanelOpen);
    engine::Input::InjectKeyDown(engine::KeyCode::Escape);  // the device's back key
    Frames(1);
    engine::Input::InjectKeyUp(engine::KeyCode::Escape);
    Frames(1);
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(OfflineSceneManager3D::instance->ExitPanelOpen);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kSinglePlayerScene);
}

TEST_F(SceneFlow, YesUploadsTheSessionAndGoesHome) {
    SetUserSessionUploader(&uploader);
    Enter(0);
    // The home scene sent the session once when it opened, with the platform's name set.
    EXPECT_EQ(uploader.uploads, 1);
    EXPECT_EQ(GameVar::Platform, "ANDROID");
    Bet("chipHigh", "total7");
    RollAndFinish();
    const int64_t balance = LocalPlayer::balance;
    ASSERT_TRUE(player().Leave()) << player().lastError();
    EXPECT_GE(uploader.uploads, 2);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kHomeScene);
    EXPECT_EQ(OfflineSicBoTable3D::instance, nullptr);
    EXPECT_EQ(LocalPlayer::balance, balance);
    EXPECT_EQ(LocalPlayer::gameplayedoffline, 1);
    Frames(2);
    EXPECT_FALSE(GameVar::isBackfromsingleplayer) << "the home scene took the flag";
    EXPECT_EQ(uploader.uploads, 3) << "one on \"yes\", one more on arriving home";

    // A second visit counts again and starts with a fresh history.
    ASSERT_TRUE(player().EnterTable(0)) << player().lastError();
    EXPECT_EQ(LocalPlayer::gameplayedoffline, 2);
    EXPECT_TRUE(SinglePlayerHistory3D::Instance->entries().empty());
    EXPECT_TRUE(table().betHistory.empty());
}

TEST_F(SceneFlow, StakesThatWereNeverRolledGoBackWhenThePlayerLeaves) {
    SetUserSessionUploader(&uploader);
    Enter(0);
    const int64_t balance = LocalPlayer::balance, daily = LocalPlayer::dailybettask1;
    Bet("chip777", "big", 3);
    Bet("chipLow", "comb13");
    ASSERT_EQ(LocalPlayer::balance, balance - 310);
    ASSERT_TRUE(player().Leave()) << player().lastError();
    EXPECT_EQ(LocalPlayer::balance, balance);
    EXPECT_EQ(LocalPlayer::dailybettask1, daily);
}

TEST_F(SceneFlow, ARoundLeftBeforeItsPayoutIsPaidOnce) {
    Enter(0);
    OfflineSceneVariables3D::instance->dice1 = 1;
    OfflineSceneVariables3D::instance->dice2 = 2;
    OfflineSceneVariables3D::instance->dice3 = 3;
    Bet("chip777", "small");  // wins 200 on 1, 2, 3
    Bet("", "big");           // loses
    const int64_t balance = LocalPlayer::balance;
    ASSERT_TRUE(RunUntil([this] { return table().canRollDice; }, 5.0));
    ASSERT_TRUE(player().Click("RollButton"));
    ASSERT_TRUE(RunUntil([this] { return ui().currentView == "dice"; }, 10.0));
    ASSERT_TRUE(player().Leave()) << player().lastError();
    EXPECT_EQ(LocalPlayer::balance, balance + 200);
    EXPECT_EQ(LocalPlayer::dailywintask1, 200);
}

TEST_F(SceneFlow, ARoundLeftAfterItsPayoutPaysNothingMore) {
    Enter(0);
    Bet("chip777", "single1");
    RollAndFinish();
    const int64_t balance = LocalPlayer::balance;
    ASSERT_TRUE(player().Leave()) << player().lastError();
    EXPECT_EQ(LocalPlayer::balance, balance);
}

// The game ends (the general manager settles the table) while the round still runs on for a
// few frames: what was settled is all the table ever gives, and it takes nothing more.
TEST_F(SceneFlow, ASettledTableTakesAndPaysNothingMore) {
    RollAWinningSmallUntilTheDiceLand();
    const int64_t balance = LocalPlayer::balance;
    table().SettleOnLeave();
    ASSERT_EQ(LocalPlayer::balance, balance + 200);

    RunFor(20.0);  // the dealer's payout would be long done
    EXPECT_EQ(LocalPlayer::balance, balance + 200) << "the round was paid twice";
    EXPECT_FALSE(table().canPlaceBets);
    Bet("chipLow", "big");
    ASSERT_TRUE(player().Click("clearAll"));
    ASSERT_TRUE(player().Click("rebet"));
    Frames(10);
    EXPECT_EQ(LocalPlayer::balance, balance + 200);
    EXPECT_EQ(table().GetBetValue("big"), 0);
}

// The dice show before the round is settled: taking the stakes back then would let a player
// keep every losing stake. CLEAR ALL and clear mode wait for the next round.
TEST_F(SceneFlow, StakesCannotBeTakenBackOnceTheDiceAreThrown) {
    RollAWinningSmallUntilTheDiceLand();
    const int64_t balance = LocalPlayer::balance;
    ASSERT_TRUE(player().Click("clearAll"));
    table().ClearLineBet("small");  // as clear mode would
    EXPECT_EQ(table().GetBetValue("small"), 100);
    EXPECT_EQ(LocalPlayer::balance, balance);
    ASSERT_TRUE(RunUntil([this] { return table().canPlaceBets; }, 30.0));
    EXPECT_EQ(LocalPlayer::balance, balance + 200) << "the winning stake was not settled";
}

TEST_F(SceneFlow, SlowMotionLastsWhileTheSpaceBarIsHeld) {
    Enter(0);
    engine::Input::InjectKeyDown(engine::KeyCode::Space);
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.2f);
    Frames(3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.2f);
    engine::Input::InjectKeyUp(engine::KeyCode::Space);
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(SceneFlow, TheSoundButtonSwitchesTheEffects) {
    Enter(0);
    ASSERT_TRUE(LocalPlayer::sounds);
    ASSERT_TRUE(player().Click("sound"));
    EXPECT_FALSE(LocalPlayer::sounds);
    EXPECT_EQ(table().soundButtonImage->sprite, table().soundOffSprite);
    const int bets = Plays("betsound");
    Bet("chipLow", "small");
    EXPECT_EQ(Plays("betsound"), bets) << "no effects while sound is off";
    ASSERT_TRUE(player().Click("sound"));
    EXPECT_TRUE(LocalPlayer::sounds);
    EXPECT_EQ(table().soundButtonImage->sprite, table().soundOnSprite);
}

}  // namespace
}  // namespace sicbo::testing
