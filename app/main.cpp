// sicbo: the game client.
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/first_scene.h"
#include "common/settings.h"
#include "engine/application.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"

namespace {

// Runs the game without a window for `seconds` of real time, at the frame rate the game asks
// for, and reports what happened.
int RunHeadless(double seconds) {
    using Clock = std::chrono::steady_clock;
    sicbo::app::RegisterGameScenes();
    engine::SceneManager::LoadScene(sicbo::app::kFirstScene);

    const auto start = Clock::now();
    auto last = start;
    std::string lastScene;
    int lastSplash = -1;
    while (!engine::Application::quitRequested()) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (elapsed >= seconds) break;
        engine::Engine::Tick(std::chrono::duration<double>(now - last).count());
        last = now;
        const std::string scene = engine::SceneManager::GetActiveScene().name;
        if (scene != lastScene) {
            std::cout << "[" << std::fixed << std::setprecision(2) << elapsed << " s] scene " << scene << std::endl;
            lastScene = scene;
        }
        if (sicbo::GameVar::SplashText != lastSplash && sicbo::GameVar::SplashText % 5 == 0) {
            lastSplash = sicbo::GameVar::SplashText;
            std::cout << "[" << std::fixed << std::setprecision(2) << elapsed << " s] splash " << lastSplash << " %" << std::endl;
        }
        const int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 40;
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
    }
    engine::Application::Quit();
    engine::Engine::Tick(0.0);
    std::cout << "profile: " << sicbo::LocalPlayer::name << ", balance " << sicbo::LocalPlayer::balance.value()
              << ", level " << sicbo::LocalPlayer::level.value() << ", start-ups " << sicbo::LocalPlayer::logincount
              << "\nsaved to " << engine::PlayerPrefs::StoragePath() << std::endl;
    engine::Engine::Shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Sic Bo: the three-dice casino game."};
    bool headless = false;
    double seconds = 8.0;
    int autoplay = 0;
    int table = 0;
    uint64_t seed = 1;
    std::string dataDir;
    std::string settingsPath;
    app.add_flag("--headless", headless, "run without a window (the log tells what happens)");
    app.add_option("--seconds", seconds, "headless: how long to run, in real seconds")->check(CLI::PositiveNumber);
    app.add_option("--autoplay", autoplay, "headless: a scripted player plays N single-player rounds")->check(CLI::NonNegativeNumber);
    app.add_option("--table", table, "autoplay: the single-player table, 0..10")->check(CLI::Range(0, 10));
    app.add_option("--seed", seed, "autoplay: seed of the player's choices and the dice");
    app.add_option("--data", dataDir, "the folder of the player's profile (default: the user's data folder)");
    app.add_option("--settings", settingsPath, "settings file (default: config/sicbo.json)");
    CLI11_PARSE(app, argc, argv);

    if (!settingsPath.empty() && !sicbo::Settings::Global().Load(settingsPath)) {
        std::cerr << "sicbo: cannot read settings " << settingsPath << "\n";
        return 2;
    }
    if (!dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        sicbo::Settings::Global().Set("client.dataDir", dataDir);
        engine::PlayerPrefs::SetStoragePath((std::filesystem::path(dataDir) / "prefs.json").string());
    }

    if (autoplay > 0) {
        sicbo::scenes::AutoplayOptions options;
        options.rounds = autoplay;
        options.table = table;
        options.seed = seed;
        options.dataDir = dataDir;
        return sicbo::scenes::RunAutoplay(options, std::cout);
    }
    if (!headless) {
        std::cout << "sicbo: no window front end in this build; running headless (--headless)\n";
    }
    return RunHeadless(seconds);
}
