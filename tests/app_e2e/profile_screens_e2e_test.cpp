// The player's own panels of the home screen by clicks and typing on the window (real SDL
// events through the game's frame loop, offscreen): the statistics' profile editor keeps only
// a name that passes the check, and the settings' sound switch silences the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/audio.h"
#include "engine/ui.h"
#include "home/home_scene_settings.h"
#include "home/home_screen_statistcs.h"
#include "player/local_player.h"
#include "player/player_name.h"
#include "scenes/scene_builders.h"
#include "single/offline_sicbo_table_3d.h"
#include "tests/app_e2e/window_fixture.h"
#include "tests/app_e2e/window_loop.h"

namespace {

namespace fs = std::filesystem;
using sicbo::LocalPlayer;
using sicbo::e2e::WindowLoop;

// Fixture for both tests: each gets its own WindowLoop on a fresh profile file, already at the
// home screen. The helpers act through window events, while the tests read the result from
// LocalPlayer's static fields.
class ProfileScreensWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two runs at the same time apart. Tests of one process share the
        // path, so it is emptied before each use.
        folder_ = fs::temp_directory_path() / ("sicbo-e2e-profile-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        loop_ = std::make_unique<WindowLoop>();
        // A skip here leaves out the test body, but TearDown still runs.
        if (!loop_->ok()) GTEST_SKIP() << "no OpenGL context: " << loop_->why();
        loop_->UseFreshProfile((folder_ / "prefs.json").string());
        loop_->Start(sicbo::scenes::kHomeScene);
        loop_->Frames(10);
    }
    void TearDown() override {
        // The loop goes before the folder, because its profile file lies in there.
        loop_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void ClickOn(const std::string& name) {
        loop_->Click(loop_->ButtonPoint(name));
        // Two frames run so that the next step meets the click's effect.
        loop_->Frames(2);
    }
    void Type(const std::string& text) {
        sicbo::e2e::PushText(text);
        loop_->Frames(2);
    }
    // The text of the visible toast, or "".
    static std::string Toast() {
        for (engine::Text* t : engine::FindObjectsOfType<engine::Text>()) {
            const engine::Transform* parent = t->gameObject()->transform()->parent();
            // The label is recognised by its parent's name, and a partial match is enough, so a
            // name with a suffix counts too.
            if (parent && parent->gameObject()->name.find("popToast") != std::string::npos &&
                t->gameObject()->activeInHierarchy())
                return t->text;
        }
        return "";
    }

    fs::path folder_;
    std::unique_ptr<WindowLoop> loop_;
};

// Saving is all or nothing: a refused name must also hold back the avatar picked with it. The
// second pass repeats the same clicks with a valid name, and both values change.
TEST_F(ProfileScreensWindow, TheEditorKeepsOnlyACheckedNameAndTheChosenAvatar) {
    const std::string before = LocalPlayer::name;
    const int avatarBefore = LocalPlayer::avatarindex;
    ClickOn("StatisticsButton");
    ASSERT_NE(sicbo::HomeScreenStatistcs::instance, nullptr);
    EXPECT_TRUE(sicbo::HomeScreenStatistcs::instance->isActive);
    ClickOn("EditProfile");
    ClickOn("AvatarCell3");
    ClickOn("RenameButton");
    Type("Bad Name");
    ClickOn("SaveProfile");
    EXPECT_EQ(Toast(), sicbo::kInvalidNameToast);
    EXPECT_EQ(LocalPlayer::name, before);
    EXPECT_EQ(LocalPlayer::avatarindex, avatarBefore);
    loop_->RunUntil([] { return Toast().empty(); }, 3.0);
    ClickOn("CancelProfile");
    ClickOn("EditProfile");
    ClickOn("AvatarCell3");
    ClickOn("RenameButton");
    Type("Ace7");
    ClickOn("SaveProfile");
    EXPECT_EQ(LocalPlayer::name, "Ace7");
    EXPECT_EQ(LocalPlayer::avatarindex, 3);
    EXPECT_FALSE(loop_->ObjectPoint("SaveProfile").has_value()) << "the editor stays open";
}

TEST_F(ProfileScreensWindow, TheSoundSwitchSilencesARound) {
    // The switch flips the current value, so a known start of true makes one click mean off.
    LocalPlayer::sounds = true;
    ClickOn("SettingsButton");
    ClickOn("SoundSwitch");
    EXPECT_FALSE(LocalPlayer::sounds);
    ClickOn("Close");
    ASSERT_TRUE(loop_->EnterTable(0)) << loop_->lastError();
    auto* audio = engine::Audio::nullBackend();
    if (!audio) GTEST_SKIP() << "the window plays through a real audio device";
    // Clips played on the way to the table must not count against the round.
    audio->ClearRecords();
    // A chip on a spot, and the roll.
    const auto spot = loop_->SpotPoint("big");
    ASSERT_TRUE(spot.has_value());
    loop_->Click(*spot);
    loop_->Frames(20);
    ClickOn("RollButton");
    loop_->Frames(400);
    // Music may go on; a clip without "music" in its name is an effect. An empty list passes as
    // well, which is why the second half below is needed.
    for (const std::string& clip : audio->played())
        EXPECT_NE(clip.find("music"), std::string::npos) << "an effect played with the sound off: " << clip;
    // The check can fail: with the sound on, the same chip on the felt is heard.
    LocalPlayer::sounds = true;
    audio->ClearRecords();
    // The round just rolled may still be running, and the chip needs a table that is ready again.
    ASSERT_TRUE(loop_->RunUntil([this] { return loop_->TableReady(); }, 30.0));
    loop_->Click(*loop_->SpotPoint("big"));
    loop_->Frames(20);
    bool effect = false;
    // One clip that is not music is enough.
    for (const std::string& clip : audio->played()) effect = effect || clip.find("music") == std::string::npos;
    EXPECT_TRUE(effect);
}

}  // namespace
