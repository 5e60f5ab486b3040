/*
 * Drives the game frame by frame inside a test process, with its settings, profile folder and
 * window events under the test's control. StartGame must come before anything that runs frames,
 * because it creates the harness, the front end and the scripted player they use. Waiting helpers
 * go through FramesUntil, which calls Frame, so pushed SDL events reach the game only while frames
 * run. Once the loop has ended, Frame refuses to run, and TearDown skips a second shutdown.
 */
#include "game_run.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "app/quit_signals.h"
#include "common/settings.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "scenes/scene_builders.h"
#include "single/offline_sicbo_table_3d.h"
#include "tests/app_e2e/window_fixture.h"

namespace sicbo::testing {
namespace {

namespace fs = std::filesystem;
// Each frame advances the game by 1/40 = 0.025 s, however long it really takes; the scripted
// player gets the same rate.
constexpr double kFps = 40.0;

}  // namespace

void GameRun::SetUp() {
    // The process id and test name keep tests running in parallel out of each other's profiles.
    folder = fs::temp_directory_path() / ("sicbo-e2e-quit-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    app::ResetQuitSignal();
}

void GameRun::TearDown() {
    player.reset();
    // The engine must shut down while the front end and harness still exist, so this comes before
    // their reset. Without a harness the game was never started and there is nothing to end.
    if (!ended && harness) EndLoop();
    fe.reset();
    harness.reset();
    app::ResetQuitSignal();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

void GameRun::StartGame(const std::string& webApiBase, const std::function<void()>& profile, glm::ivec2 size) {
    Settings& settings = Settings::Global();
    settings.Set("client.loadingTime", 0.5);
    settings.Set("client.logActive", false);
    const std::string base = webApiBase.empty() ? std::string("http://127.0.0.1:9/") : webApiBase;
    settings.Set("webapi.production", base);
    settings.Set("webapi.staging", base);
    settings.Set("webapi.useStaging", false);
    settings.Set("webapi.probeUrl", base + "health");
    // No game server: nothing listens on the discard port.
    settings.Set("gameserver.host", "127.0.0.1");
    settings.Set("gameserver.port", 9);
    if (moreSettings) moreSettings(settings);

    harness = std::make_unique<engine::Harness>();
    std::string why;
    fe = app::CreateOffscreenFrontEnd(size.x, size.y, &why);
    // The skip returns from this function only. A caller that goes on must check for it first,
    // because Frame dereferences fe.
    if (!fe) GTEST_SKIP() << "no OpenGL context: " << why;
    e2e::UseFreshProfile((folder / "prefs.json").string(), 0, 5);
    if (profile) profile();
    app::RegisterGameScenes();
    e2e::DrawEveryEngineFrame(*fe);
    engine::SceneManager::LoadScene(app::kFirstScene);
    player = std::make_unique<scenes::ScriptedPlayer>(*harness, 5, kFps);
}

bool GameRun::Frame() {
    if (ended) return false;
    if (!app::KeepRunning(*fe)) return false;
    harness->Frame(1.0 / kFps);
    return true;
}

bool GameRun::FramesUntil(const std::function<bool()>& pred, double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!pred()) {
        // The limit is real time, not game time. The condition is asked once more on the way out,
        // so one met by the very last frame still counts.
        if (std::chrono::steady_clock::now() > deadline || !Frame()) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GameRun::EndLoop() {
    engine::Engine::SetRenderCallback(nullptr);
    engine::Engine::Shutdown();
    ended = true;
}

void GameRun::EnterTable() {
    ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 30.0))
        << "the home scene did not open";
    ASSERT_TRUE(player->EnterTable(0)) << player->lastError();
}

void GameRun::Stake(std::initializer_list<const char*> spots) {
    for (const char* spot : spots) ASSERT_TRUE(player->TouchSpot(spot)) << player->lastError();
    ASSERT_TRUE(FramesUntil([] { return !OfflineSicBoTable3D::instance->chipsInFlight(); }, 20.0));
}

void GameRun::LeaveByBackKey() {
    PushKey(SDLK_ESCAPE);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(FramesUntil([] { return ButtonWindowPoint("Yes").has_value(); }, 5.0)) << "no exit dialog";
    // No frame runs between the wait above and this second lookup, so the button is still there to
    // dereference.
    PushClick(*ButtonWindowPoint("Yes"));
    ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0))
        << "\"yes\" did not leave the table";
}

void GameRun::PushQuit() { e2e::PushQuit(); }
void GameRun::PushWindowClose() { e2e::PushWindowClose(); }
void GameRun::PushKey(SDL_Keycode key) { e2e::PushKeyPress(key); }
void GameRun::PushClick(glm::vec2 p) { e2e::PushClick(p); }

std::optional<glm::vec2> GameRun::ButtonWindowPoint(const std::string& name) {
    std::vector<engine::GameObject*> tappable;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>()) tappable.push_back(button->gameObject());
    for (engine::InputField* field : engine::FindObjectsOfType<engine::InputField>())
        tappable.push_back(field->gameObject());
    for (engine::GameObject* go : tappable) {
        if (go->name != name || !go->activeInHierarchy() || !go->rectTransform()) continue;
        const glm::vec2 c = go->rectTransform()->ScreenCenter();
        // Screen coordinates grow upwards and window coordinates downwards: at height 360, a
        // centre at y 100 becomes 260.
        return glm::vec2(c.x, static_cast<float>(engine::Screen::height) - c.y);
    }
    return std::nullopt;
}

nlohmann::json GameRun::SavedEntries() const {
    std::ifstream in(folder / "prefs.json");
    // Parsing without exceptions turns a missing or incomplete file into a discarded value, which
    // is reported below as an empty object.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    if (root.is_discarded() || !root.contains("entries")) return nlohmann::json::object();
    return root["entries"];
}

std::string GameRun::Saved(const std::string& key) const {
    const nlohmann::json entries = SavedEntries();
    if (!entries.contains(key) || !entries[key].contains("s")) return "";
    return entries[key]["s"].get<std::string>();
}

int64_t GameRun::SavedBalance() const {
    const std::string text = Saved("_balance");
    // -1 stands for no saved balance, which keeps it apart from a saved 0.
    return text.empty() ? -1 : std::stoll(text);
}

}  // namespace sicbo::testing
