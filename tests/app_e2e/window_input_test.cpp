// What a person does with the mouse and the keys, through the game's real frame loop
// (WindowLoop): SDL mouse and key events at window points, offscreen.
//
// Dialogs are modal: while one is open nothing behind it takes a click, a key or a touch on
// the felt, and it closes only by its own buttons or the back key. The back key closes the
// front-most panel or dialog, and at the bottom of a scene the table asks to leave and the
// home screen asks to quit. Clear mode and "no chip selected" show on the chip bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/application.h"
#include "engine/graphics.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "render/image.h"
#include "scenes/scene_builders.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "tests/app_e2e/window_loop.h"

namespace {

namespace fs = std::filesystem;
using sicbo::OfflineSicBoTable3D;
using sicbo::e2e::WindowLoop;

class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sicbo-e2e-window-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        loop_ = std::make_unique<WindowLoop>();
        if (!loop_->ok()) GTEST_SKIP() << "no OpenGL context: " << loop_->why();
        loop_->UseFreshProfile((folder_ / "prefs.json").string());
        loop_->Start(sicbo::scenes::kHomeScene);
    }
    void TearDown() override {
        loop_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    OfflineSicBoTable3D* EnterTable() {
        EXPECT_TRUE(loop_->EnterTable(0)) << loop_->lastError();
        return OfflineSicBoTable3D::instance;
    }

    // Stakes one chip on the spot by a click on the window, and waits for it to land.
    void Stake(const std::string& spot) {
        const auto p = loop_->SpotPoint(spot);
        ASSERT_TRUE(p.has_value()) << spot;
        loop_->Click(*p);
        ASSERT_TRUE(loop_->RunUntil([] { return !OfflineSicBoTable3D::instance->chipsInFlight(); }, 10.0));
    }

public:
    // Everything the table holds of the player's money, to compare before and after.
    struct Money {
        int64_t balance, staked;
        bool operator==(const Money&) const = default;
    };

protected:
    static Money MoneyNow() {
        return {sicbo::LocalPlayer::balance,
                OfflineSicBoTable3D::instance ? OfflineSicBoTable3D::instance->totalbetvalue : 0};
    }

    // With SICBO_E2E_SHOTS naming a folder, the frame as drawn is kept there for a look.
    void KeepScreenshot(const std::string& name) {
        const char* dir = std::getenv("SICBO_E2E_SHOTS");
        if (dir && *dir) loop_->Screenshot().WritePng((fs::path(dir) / (name + ".png")).string());
    }

    fs::path folder_;
    std::unique_ptr<WindowLoop> loop_;
};

std::ostream& operator<<(std::ostream& os, const WindowInput::Money& m) {
    return os << "{balance " << m.balance << ", staked " << m.staked << "}";
}

// The dialog's own buttons lie over bet spots of the felt. Neither the answer nor the click
// that gave it may stake the spot under it, however the click falls into frames, and however
// the dialog was opened (the back key, the phone's back key, the BACK button).
TEST_F(WindowInput, AnsweringTheExitDialogStakesNothingUnderIt) {
    OfflineSicBoTable3D* table = EnterTable();
    ASSERT_NE(table, nullptr);
    const auto* manager = sicbo::OfflineSceneManager3D::instance;
    ASSERT_NE(manager, nullptr);

    enum class Open { EscapeKey, PhoneBackKey, BackButton };
    const struct {
        Open open;
        bool quick;  // down and up in one frame, or spread over frames
    } cases[] = {{Open::EscapeKey, true},
                 {Open::EscapeKey, false},
                 {Open::PhoneBackKey, true},
                 {Open::BackButton, true},
                 {Open::BackButton, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "opened by " << static_cast<int>(c.open)
                                        << (c.quick ? ", quick click" : ", slow click"));
        const Money before = MoneyNow();
        switch (c.open) {
            case Open::EscapeKey: loop_->PressKey(SDLK_ESCAPE); break;
            case Open::PhoneBackKey: loop_->PressKey(SDLK_AC_BACK); break;
            case Open::BackButton: loop_->Click(loop_->ButtonPoint("BackButton")); break;
        }
        ASSERT_EQ(loop_->OpenDialogs(), 1);
        ASSERT_TRUE(manager->ExitPanelOpen);
        const auto no = loop_->DialogButtonPoint("No");
        ASSERT_TRUE(no.has_value());
        if (c.quick) {
            loop_->Click(*no);
        } else {
            loop_->SlowClick(*no);
        }
        loop_->Frames(3);
        EXPECT_EQ(loop_->OpenDialogs(), 0) << "NO did not close the dialog";
        EXPECT_FALSE(manager->ExitPanelOpen);
        EXPECT_EQ(MoneyNow(), before) << "the click on NO staked the felt under it";
        EXPECT_EQ(loop_->SceneName(), sicbo::scenes::kSinglePlayerScene);
    }

    // The check above can fail: with no dialog, a click at that point does stake a spot.
    loop_->PressKey(SDLK_ESCAPE);
    const auto no = loop_->DialogButtonPoint("No");
    const auto yes = loop_->DialogButtonPoint("Yes");
    ASSERT_TRUE(no && yes);
    loop_->Click(*no);
    loop_->Frames(2);
    const Money before = MoneyNow();
    loop_->Click(*no);
    ASSERT_TRUE(loop_->RunUntil([table] { return !table->chipsInFlight(); }, 10.0));
    EXPECT_EQ(table->totalbetvalue, before.staked + table->chipValue1) << "no spot lies under the dialog's NO";

    // YES leaves; its click stakes nothing, and what was on the table comes back.
    const int64_t owned = MoneyNow().balance + MoneyNow().staked;
    loop_->PressKey(SDLK_ESCAPE);
    loop_->Click(*yes);
    ASSERT_TRUE(loop_->RunUntil([this] { return loop_->SceneName() == sicbo::scenes::kHomeScene; }, 10.0));
    EXPECT_EQ(sicbo::LocalPlayer::balance, owned) << "leaving by YES lost or made chips";
}

// With the dialog open, the table's buttons, the chip bar, the felt and the keys behind it
// take nothing; the dialog stays open through all of it and through a whole roll, and the
// back key closes it.
TEST_F(WindowInput, NothingBehindAnOpenDialogTakesInput) {
    OfflineSicBoTable3D* table = EnterTable();
    ASSERT_NE(table, nullptr);
    Stake("big");
    ASSERT_EQ(table->totalbetvalue, table->chipValue1);

    loop_->Click(loop_->ButtonPoint("BackButton"));
    ASSERT_EQ(loop_->OpenDialogs(), 1);
    KeepScreenshot("exit-dialog");
    const Money open = MoneyNow();
    const auto spot = loop_->SpotPoint("small");
    ASSERT_TRUE(spot.has_value());
    const struct {
        const char* what;
        glm::vec2 point;
    } behind[] = {{"ROLL", loop_->ButtonPoint("RollButton")}, {"CLEAR ALL", loop_->ButtonPoint("clearAll")},
                  {"REBET", loop_->ButtonPoint("rebet")},     {"CLEAR", loop_->ButtonPoint("clear")},
                  {"a chip", loop_->ButtonPoint("chipMid")},  {"the felt", *spot},
                  {"BACK", loop_->ButtonPoint("BackButton")}};
    for (const auto& b : behind) {
        SCOPED_TRACE(b.what);
        loop_->Click(b.point);
        loop_->SlowClick(b.point);
        loop_->Frames(2);
        EXPECT_EQ(loop_->OpenDialogs(), 1) << "the dialog closed";
        EXPECT_EQ(MoneyNow(), open);
        EXPECT_TRUE(table->canPlaceBets) << "a round started behind the dialog";
        EXPECT_EQ(table->selectedChipValue, table->chipValue1);
    }
    // Keys: the space bar's slow motion does not start behind the dialog.
    loop_->Key(true, SDLK_SPACE);
    loop_->Frames(2);
    EXPECT_EQ(engine::Time::timeScale, 1.0f);
    loop_->Key(false, SDLK_SPACE);
    loop_->Frames(1);

    // The second press of the back key closes it, and does not open another.
    loop_->PressKey(SDLK_ESCAPE);
    loop_->Frames(2);
    EXPECT_EQ(loop_->OpenDialogs(), 0);
    EXPECT_FALSE(sicbo::OfflineSceneManager3D::instance->ExitPanelOpen);
    EXPECT_EQ(loop_->SceneName(), sicbo::scenes::kSinglePlayerScene);
    EXPECT_EQ(MoneyNow(), open);

    // Opened during a roll, the dialog stays through the rest of the round and after it.
    const int rounds = table->roundsPlayed;
    loop_->Click(loop_->ButtonPoint("RollButton"));
    ASSERT_FALSE(table->canPlaceBets) << "ROLL did not start the round";
    loop_->Frames(10);
    loop_->PressKey(SDLK_ESCAPE);
    ASSERT_EQ(loop_->OpenDialogs(), 1);
    for (int frame = 0; frame < 40 * 30 && table->roundsPlayed == rounds; ++frame) {
        loop_->Frame();
        ASSERT_EQ(loop_->OpenDialogs(), 1) << "the dialog vanished during the roll, frame " << frame;
    }
    EXPECT_EQ(table->roundsPlayed, rounds + 1);
    loop_->Frames(40 * 6);
    EXPECT_EQ(loop_->OpenDialogs(), 1) << "the dialog vanished on its own";
    loop_->PressKey(SDLK_AC_BACK);
    EXPECT_EQ(loop_->OpenDialogs(), 0);
}

// The back key closes the open history panel first; only then does it ask to leave.
TEST_F(WindowInput, BackKeyAtTheTableClosesTheHistoryPanelFirst) {
    ASSERT_NE(EnterTable(), nullptr);
    sicbo::SinglePlayerHistory3D* history = sicbo::SinglePlayerHistory3D::Instance;
    ASSERT_NE(history, nullptr);
    loop_->Click(loop_->ButtonPoint("HistoryOpen"));
    ASSERT_TRUE(history->IsShown());
    loop_->PressKey(SDLK_ESCAPE);
    EXPECT_FALSE(history->IsShown());
    EXPECT_EQ(loop_->OpenDialogs(), 0);
    loop_->PressKey(SDLK_ESCAPE);
    EXPECT_EQ(loop_->OpenDialogs(), 1);
}

// Home screen: the back key closes the lobby; with nothing open it asks whether to quit; the
// second press closes the question, and YES quits.
TEST_F(WindowInput, BackKeyAtHomeClosesTheLobbyThenAsksToQuit) {
    ASSERT_TRUE(loop_->RunUntil([this] { return loop_->ObjectPoint("OfflineButton").has_value(); }, 10.0));
    loop_->Click(loop_->ButtonPoint("OfflineButton"));
    ASSERT_TRUE(loop_->ObjectPoint("table0").has_value()) << "the lobby did not open";

    loop_->PressKey(SDLK_ESCAPE);
    EXPECT_FALSE(loop_->ObjectPoint("table0").has_value()) << "the back key left the lobby open";
    EXPECT_EQ(loop_->OpenDialogs(), 0) << "the back key in the lobby asked to quit";

    loop_->PressKey(SDLK_ESCAPE);
    ASSERT_EQ(loop_->OpenDialogs(), 1) << "the back key at home did not ask to quit";
    KeepScreenshot("home-quit-question");
    // Behind the question the home screen takes no click.
    loop_->Click(loop_->ButtonPoint("OfflineButton"));
    EXPECT_FALSE(loop_->ObjectPoint("table0").has_value()) << "the lobby opened behind the question";
    loop_->Frames(40 * 6);
    EXPECT_EQ(loop_->OpenDialogs(), 1) << "the question vanished on its own";
    loop_->PressKey(SDLK_ESCAPE);
    EXPECT_EQ(loop_->OpenDialogs(), 0) << "the second press did not close the question";
    EXPECT_FALSE(engine::Application::quitRequested());

    loop_->PressKey(SDLK_ESCAPE);
    const auto no = loop_->DialogButtonPoint("No");
    ASSERT_TRUE(no.has_value()) << "the question has no NO";
    loop_->Click(*no);
    EXPECT_EQ(loop_->OpenDialogs(), 0);
    EXPECT_FALSE(engine::Application::quitRequested());

    loop_->PressKey(SDLK_ESCAPE);
    const auto yes = loop_->DialogButtonPoint("Yes");
    ASSERT_TRUE(yes.has_value());
    loop_->MoveMouse(*yes);
    loop_->MouseButton(true, *yes);
    loop_->MouseButton(false, *yes);
    loop_->Frame();
    EXPECT_FALSE(loop_->Frame()) << "the loop runs on after YES";
    EXPECT_TRUE(engine::Application::quitRequested());
    EXPECT_EQ(engine::PlayerPrefs::GetString("firststart"), "0");
}

// Home screen: every panel button, clicked on the window, opens its panel and the panel's own
// close button closes it; the panels the back key knows also close by the back key, without
// the exit question.
TEST_F(WindowInput, EveryHomeButtonOpensItsPanelAndItsCloseButtonClosesIt) {
    ASSERT_TRUE(loop_->RunUntil([this] { return loop_->ObjectPoint("OfflineButton").has_value(); }, 10.0));
    auto* home = sicbo::HomeSceneUIHandler::instance;
    ASSERT_NE(home, nullptr);
    // The window point of the shown button of that name (several panels have a "Close").
    auto shownButton = [this](const std::string& name) -> std::optional<glm::vec2> {
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>())
            if (b->name() == name && b->gameObject()->activeInHierarchy() && b->gameObject()->rectTransform())
                return loop_->ToWindow(b->gameObject()->rectTransform()->ScreenCenter());
        return std::nullopt;
    };
    auto shown = [](const std::string& name) {
        for (engine::Image* i : engine::FindObjectsOfType<engine::Image>())
            if (i->gameObject()->name == name && i->gameObject()->activeInHierarchy()) return true;
        return false;
    };
    const struct {
        const char* button;
        const char* panel;
        const char* close;
        bool backKey;  // the back key closes it
    } cases[] = {
        {"SettingsButton", "SettingsPanel", "Close", true},
        {"RulesButton", "RulesPanel", "Close", true},
        {"RankingButton", "RankingPanel", "Close", true},
        {"FeedbackButton", "FeedbackPanel", "Close", true},
        {"RewardsButton", "DailyTaskPanel", "Close", true},
        {"StatisticsButton", "StatisticsPanel", "Close", false},
        {"GiftsButton", "GiftsPanel", "Close", false},
        {"MultiplayerButton", "MultiplayerLobby", "Close", false},
        {"TournmentButton", "TournamentPanel", "Close", false},
        {"OfflineButton", "LobbyPanel", "LobbyBack", true},
        {"WatchVideoButton", "EarnChipsPanel", "CloseVideo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        sicbo::GameVar::isConneccted = true;  // the online panels open while online
        loop_->Click(loop_->ButtonPoint(c.button));
        loop_->Frames(2);
        ASSERT_TRUE(shown(c.panel)) << c.panel << " did not open";
        const auto close = shownButton(c.close);
        ASSERT_TRUE(close.has_value()) << "no " << c.close << " on the open panel";
        loop_->Click(*close);
        loop_->Frames(2);
        EXPECT_FALSE(shown(c.panel)) << c.close << " left it open";
        if (!c.backKey) continue;
        loop_->Click(loop_->ButtonPoint(c.button));
        loop_->Frames(2);
        ASSERT_TRUE(shown(c.panel));
        loop_->PressKey(SDLK_ESCAPE);
        EXPECT_FALSE(shown(c.panel)) << "the back key left it open";
        EXPECT_EQ(loop_->OpenDialogs(), 0) << "the back key asked to quit with a panel open";
    }
    // The bonus opens only when it is ready; friends need the social sign-in and say so.
    if (home->BonusReady()) {
        loop_->Click(loop_->ButtonPoint("BonusButton"));
        EXPECT_TRUE(shown("BonusPanel"));
        loop_->Click(*shownButton("Close"));
        EXPECT_FALSE(shown("BonusPanel"));
    }
    loop_->Click(loop_->ButtonPoint("FriendsButton"));
    EXPECT_FALSE(shown("FriendsPanel"));
    bool toast = false;
    for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
        toast |=
            t->gameObject()->activeInHierarchy() && t->text == "To use this feature you need to login with Facebook!";
    EXPECT_TRUE(toast) << "the friends button said nothing";
    // With everything closed, the back key asks the exit question.
    loop_->PressKey(SDLK_ESCAPE);
    EXPECT_EQ(loop_->OpenDialogs(), 1);
}

// Clear mode and "no chip": CLEAR lights the button; CLEAR ALL in clear mode leaves no chip
// selected, the button returns to its normal look, and the chip bar says that a chip must be
// chosen; touching a spot then stakes nothing; choosing a chip ends it.
TEST_F(WindowInput, ClearAllInClearModeShowsThatNoChipIsSelected) {
    OfflineSicBoTable3D* table = EnterTable();
    ASSERT_NE(table, nullptr);
    engine::GameObject* hint = table->noChipHint;
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->activeInHierarchy());
    Stake("big");
    // The clear button as drawn, below its label: its normal look at the start of the visit.
    const glm::vec2 clearAt = loop_->ButtonPoint("clear") + glm::vec2(0.0f, 22.0f);
    auto clearLook = [&] { return loop_->Screenshot().At(static_cast<int>(clearAt.x), static_cast<int>(clearAt.y)); };
    const render::Rgba normal = clearLook();
    EXPECT_EQ(table->clearButtonImage->sprite, table->clearNormalSprite) << "CLEAR does not start in its normal look";

    loop_->Click(loop_->ButtonPoint("clear"));
    ASSERT_EQ(table->selectedChipValue, -1);
    EXPECT_EQ(table->clearButtonImage->sprite, table->clearActiveSprite);
    EXPECT_TRUE(table->clearHintPopup->activeInHierarchy());
    const render::Rgba lit = clearLook();
    EXPECT_TRUE(lit.r > 0.8f && lit.g > 0.6f && lit.b < 0.5f)
        << "CLEAR is not drawn lit in clear mode: " << lit.r << ", " << lit.g << ", " << lit.b;
    KeepScreenshot("clear-mode");

    loop_->Click(loop_->ButtonPoint("clearAll"));
    loop_->Frames(2);
    EXPECT_EQ(table->selectedChipValue, 0);
    EXPECT_EQ(table->totalbetvalue, 0);
    EXPECT_EQ(table->clearButtonImage->sprite, table->clearNormalSprite) << "CLEAR keeps its active look";
    EXPECT_FALSE(table->clearHintPopup->activeInHierarchy());
    EXPECT_TRUE(hint->activeInHierarchy()) << "nothing shows that no chip is selected";
    const render::Rgba after = clearLook();
    EXPECT_NEAR(after.r, normal.r, 0.02f) << "CLEAR is not drawn as it was before clear mode";
    EXPECT_NEAR(after.g, normal.g, 0.02f);
    EXPECT_NEAR(after.b, normal.b, 0.02f);
    KeepScreenshot("no-chip");

    const Money before = MoneyNow();
    Stake("small");
    EXPECT_EQ(MoneyNow(), before);
    EXPECT_TRUE(hint->activeInHierarchy());

    loop_->Click(loop_->ButtonPoint("chipHigh"));
    loop_->Frames(1);
    EXPECT_EQ(table->selectedChipValue, table->chipValue3);
    EXPECT_FALSE(hint->activeInHierarchy());
    Stake("small");
    EXPECT_EQ(table->totalbetvalue, table->chipValue3);
}

}  // namespace
