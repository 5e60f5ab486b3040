/*
 * Runs the game client and a game server in one process, so that tests can play the home scene by
 * script. SetUp starts the server and points the client's settings at it; Start then saves a
 * profile and boots to the home scene. From there Drive and Until advance the game through Frame,
 * in simulated time. Restart replaces the client but keeps the server, the saved profile and the
 * time.
 */
#include "tests/rewards/rewards_fixture.h"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "app/first_scene.h"
#include "common/settings.h"
#include "engine/application.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"
#include "scenes/driver.h"
#include "scenes/scene_builders.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {
namespace {
constexpr double kFps = 40.0;
}

void RewardsHomeTest::SetUp() {
    // The folder is named after the test, so tests with different names do not share a profile.
    folder_ = std::filesystem::temp_directory_path() /
              ("sicbo-rewards-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
    harness_ = std::make_unique<engine::Harness>();
    auto s = server::game::DefaultGameServerSettings();
    s.address = "127.0.0.1";
    // Port 0 lets the system choose a free port.
    s.port = 0;
    s.threads = 1;
    s.metricsLogSeconds = 0;
    s.serviceKey = kTestServiceKey;
    s.accounts = "memory:10000";  // no web API beside it: the server holds the player's account
    server_ = std::make_unique<server::game::GameServer>(s);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    // The chosen port is known only after Start, so these settings have to follow it.
    Settings::Global().Set("gameserver.port", static_cast<int64_t>(server_->port()));
    Settings::Global().Set("webapi.probeUrl", "http://127.0.0.1:" + std::to_string(server_->port()) + "/metrics");
    Settings::Global().Set("client.loadingTime", 0.5);
}

void RewardsHomeTest::TearDown() {
    // The client goes before the server it talks to. The server may be missing if SetUp stopped
    // early.
    harness_.reset();
    if (server_) server_->Stop();
    server_.reset();
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw.
    std::filesystem::remove_all(folder_, ec);
}

void RewardsHomeTest::Start(int64_t balance, int64_t level) {
    scenes::PrepareFreshProfile((folder_ / "prefs.json").string(), 0, 7);
    LocalPlayer::serverID = "rewards-test-player";
    LocalPlayer::gameTicket = TestTicket(LocalPlayer::serverID);
    // The test's values go in after the fresh profile is made, and are saved before the boot.
    LocalPlayer::balance = balance;
    LocalPlayer::level = level;
    LocalPlayer::SaveLocalPlayer();
    engine::PlayerPrefs::Save();
    Boot();
}

void RewardsHomeTest::Boot() {
    GameVar::IsLogActive = std::getenv("SICBO_TEST_LOG") != nullptr;
    app::RegisterGameScenes();
    engine::SceneManager::LoadScene(app::kFirstScene);
    ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0));
}

void RewardsHomeTest::Restart() {
    // Taken before the old harness goes and given to the new one, so that timed locks neither run
    // out nor start over.
    const engine::DateTime now = clock().now();
    engine::Engine::Shutdown();
    harness_.reset();
    // What a new process starts without: the old scenes' message subscriptions and the profile.
    ServerResponseHandler::Reset();
    GameVar::Reset();
    // Static members outlive the harness, so they are cleared by hand. Reload must come after
    // this, so that what the test sees next was really saved.
    LocalPlayer::Reset();
    harness_ = std::make_unique<engine::Harness>(now);
    engine::PlayerPrefs::Reload();
    Boot();
}

void RewardsHomeTest::Frame() {
    harness_->Frame(1.0 / kFps);
    // The game's time moves by a fortieth of a second, but the server's threads need real time to
    // answer.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
}

bool RewardsHomeTest::Until(const std::function<bool()>& pred, double seconds) {
    // Seconds are simulated: 10 of them are at most 400 frames. The condition is tried before each
    // frame and once more after the last.
    for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
        if (pred()) return true;
        Frame();
    }
    return pred();
}

std::vector<json::Json> RewardsHomeTest::Drive(const std::string& script) {
    scenes::DriveHost host;
    // The driver moves frames and clock through the fixture, so scripts and Until share one time.
    host.frame = [this] { Frame(); };
    host.advanceClock = [this](double s) { clock().Advance(s); };
    scenes::ScriptDriver driver(host);
    std::istringstream in(script);
    std::ostringstream out;
    const int rc = driver.Run(in, out);
    std::vector<json::Json> lines;
    std::istringstream read(out.str());
    for (std::string line; std::getline(read, line);) lines.push_back(*json::Parse(line));
    // A failing script fails the test and shows the driver's output, but the lines are still
    // returned.
    EXPECT_EQ(rc, 0) << out.str();
    return lines;
}

bool RewardsHomeTest::Shows(const std::string& text) {
    // Texts on inactive objects are passed over, and a part of the text is enough to match.
    for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
        if (t->gameObject()->activeInHierarchy() && t->text.find(text) != std::string::npos) return true;
    return false;
}

bool RewardsHomeTest::Lists(const json::Json& line, const char* list, const std::string& name) {
    for (const auto& entry : line[list])
        if (entry == name) return true;
    return false;
}

}  // namespace sicbo::testing
