/*
 * Builds an isolated game for each test: a temporary profile, a harness that advances time by
 * hand, the registered scenes with the home scene loaded, and a scripted player driving it. Tests
 * first call Enter, which brings the table and its UI into being, and then use the helpers to bet,
 * roll and let time pass. Helpers read toasts, dialogs and sound counts back as plain values to
 * compare. Settings and screen size are consumed in SetUp, so a derived class changes them in its
 * constructor.
 */
#pragma once
// A fresh profile, the home scene and the single-player scenes on a manual clock, and a
// scripted player that walks into a table the way a person does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "shell/exit_dialog.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "single/single_player_lobby.h"
#include "single/table_catalogue.h"

namespace sicbo::testing {

class SingleTableTest : public ::testing::Test {
protected:
    // The player and RunFor get the same rate, so a frame lasts 0.025 s whichever of them advances
    // the clock. The timing limits in the round tests are built on this length.
    static constexpr double kFps = 40.0;

    void SetUp() override {
        // The test's name is part of the path, so tests do not read each other's saved
        // preferences. Parameterised tests have a slash in their name, as in TablesOpenByLevel/0,
        // which makes the path nested and calls for create_directories.
        folder_ = std::filesystem::temp_directory_path() /
                  ("sicbo-single-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        harness_ = std::make_unique<engine::Harness>();
        engine::Screen::SetResolution(screenWidth, screenHeight);
        scenes::PrepareFreshProfile((folder_ / "prefs.json").string(), 0, 2024);
        GameVar::IsLogActive = false;
        // Scenes are registered before one is loaded by name, and the profile is prepared before
        // that, so the home scene opens on fresh data.
        scenes::RegisterHomeScene(settings);
        scenes::RegisterSinglePlayerScenes(settings);
        engine::SceneManager::LoadScene(scenes::kHomeScene);
        player_ = std::make_unique<scenes::ScriptedPlayer>(*harness_, 99, kFps);
    }

    void TearDown() override {
        // The player was built on a reference to the harness, so it goes first.
        player_.reset();
        harness_.reset();
        // With an error code remove_all does not throw, so a file that is still held cannot fail a
        // finished test.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // A failed ASSERT leaves just this helper, not the test that called it; the player's last
    // error says which step went wrong.
    void Enter(int tableno = 0) { ASSERT_TRUE(player_->EnterTable(tableno)) << player_->lastError(); }

    // Valid only while the table scene is loaded: after Enter and before the player leaves.
    OfflineSicBoTable3D& table() { return *OfflineSicBoTable3D::instance; }
    OfflineSceneUI3D& ui() { return *OfflineSceneUI3D::instance; }
    scenes::ScriptedPlayer& player() { return *player_; }

    void RunFor(double seconds) { harness_->RunFor(seconds, kFps); }
    void Frames(int n) { player_->Frames(n); }
    bool RunUntil(const std::function<bool()>& pred, double seconds) { return player_->WaitUntil(pred, seconds); }

    // Taps a chip button, then a spot; asserts nothing (the caller checks what happened).
    void Bet(const std::string& chipButton, const std::string& spot, int times = 1) {
        // An empty name keeps the current selection, which also lets a test touch spots while
        // clear mode is on.
        if (!chipButton.empty()) {
            ASSERT_TRUE(player_->Click(chipButton)) << player_->lastError();
        }
        for (int i = 0; i < times; ++i) ASSERT_TRUE(player_->TouchSpot(spot)) << player_->lastError();
    }
    // Rolls and waits for the table to open again.
    void RollAndFinish() {
        const int before = table().roundsPlayed;
        ASSERT_TRUE(RunUntil([this] { return table().canRollDice; }, 5.0));
        ASSERT_TRUE(player_->Click("RollButton")) << player_->lastError();
        // Bets are also open before a roll, so the raised count is what proves that a round was
        // played.
        ASSERT_TRUE(RunUntil([&] { return table().roundsPlayed > before && table().canPlaceBets; }, 60.0));
    }

    // Texts of the toasts shown now in a panel (child 0 of each toast).
    static std::vector<std::string> ToastsIn(engine::GameObject* panel) {
        std::vector<std::string> out;
        if (!panel) return out;
        for (engine::Transform* toast : panel->transform()->children()) {
            // A toast that was destroyed can still hang under the panel, so it is left out.
            if (!toast->gameObject()->alive()) continue;
            if (auto* t = toast->gameObject()->GetComponentInChildren<engine::Text>(true)) out.push_back(t->text);
        }
        return out;
    }
    std::vector<std::string> Toasts() { return ToastsIn(table().toastPanel); }
    // Messages of the dialogs open now.
    static std::vector<std::string> Dialogs() {
        std::vector<std::string> out;
        for (ExitDialog* d : engine::FindObjectsOfType<ExitDialog>()) {
            if (!d->alive()) continue;
            engine::Transform* message = d->transform()->GetChild(0);
            auto* t = message ? message->gameObject()->GetComponent<engine::Text>() : nullptr;
            // A dialog without a text still adds an entry, so the size of the list is the number
            // of open dialogs.
            out.push_back(t ? t->text : "");
        }
        return out;
    }
    static int Plays(const std::string& clip) {
        // The count runs on from clip to clip, so tests compare it with an earlier reading.
        // Without the null backend both readings are -1, and a check for one more play fails.
        engine::NullAudioBackend* audio = engine::Audio::nullBackend();
        return audio ? audio->PlayCount(clip) : -1;
    }

    // Scene settings the test may change before SetUp runs (in its constructor).
    scenes::SinglePlayerSceneSettings settings = scenes::DefaultSinglePlayerSceneSettings();
    int screenWidth = 1920;
    int screenHeight = 1080;

private:
    std::filesystem::path folder_;
    // Declared before the player, so the player is destroyed first even if TearDown did not run.
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<scenes::ScriptedPlayer> player_;
};

}  // namespace sicbo::testing
