/*
 * Gives each test a scratch profile: SetUp points the process-wide settings and preference store
 * at a new temporary folder, then fixes the clock and the random seed, and TearDown clears the
 * profile and deletes the folder.
 */
#include "tests/player/player_fixture.h"

#include <fstream>
#include <random>

#include "common/settings.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo::testing {

void PlayerTest::SetUp() {
    std::random_device rd;
    dir_ =
        std::filesystem::temp_directory_path() / ("sicbo-player-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    legacyRoot_ = dir_ / "legacy";
    std::filesystem::create_directories(legacyRoot_);
    Settings::Global().Set("client.legacyPrefsRoot", legacyRoot_.string() + "/");
    Settings::Global().Set("client.legacyPackage", "com.quorvin.sicbo");

    // The path is set before the wipe, so DeleteAll works on this test's own file and not on a
    // path left from earlier.
    engine::PlayerPrefs::SetStoragePath((dir_ / "prefs.json").string());
    engine::PlayerPrefs::DeleteAll();
    clock_ = std::make_unique<engine::ManualClock>(engine::MakeDateTime(2024, 5, 1, 10, 30, 15));
    clock_->Install();
    engine::Random::InitState(1234);
    GameVar::Reset();
    LocalPlayer::Reset();
}

void PlayerTest::TearDown() {
    LocalPlayer::Reset();
    GameVar::Reset();
    clock_.reset();
    engine::PlayerPrefs::DeleteAll();
    // With an error_code a failed delete is ignored instead of throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void PlayerTest::WriteLegacyFile(const std::string& xml, const std::string& package, const std::string& file) {
    const auto folder = legacyRoot_ / package / "shared_prefs";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / (file + ".xml")) << xml;
}

void PlayerTest::Restart() {
    LocalPlayer::Reset();
    engine::PlayerPrefs::Reload();
}

}  // namespace sicbo::testing
