// sicbo: the game client.
#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/desktop.h"
#include "app/first_scene.h"
#include "app/quit_signals.h"
#include "app/services.h"
#include "common/settings.h"
#include "engine/application.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"
#include "scenes/online_autoplay.h"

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
    while (!sicbo::app::HonourQuitSignal() && !engine::Application::quitRequested()) {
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
    sicbo::app::FinishSessionUploads(2.0);
    engine::Engine::Tick(0.0);
    std::cout << "profile: " << sicbo::LocalPlayer::name << ", balance " << sicbo::LocalPlayer::balance.value()
              << ", level " << sicbo::LocalPlayer::level.value() << ", start-ups " << sicbo::LocalPlayer::logincount
              << "\nsaved to " << engine::PlayerPrefs::StoragePath() << std::endl;
    engine::Engine::Shutdown();
    return sicbo::app::ExitCodeAfterQuit(0);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Sic Bo: the three-dice casino game."};
    bool headless = false;
    bool offscreen = false;
    double seconds = 8.0;
    int autoplay = 0;
    int table = 0;
    uint64_t seed = 1;
    std::string dataDir;
    std::string settingsPath;
    std::string screenshotDir;
    double screenshotEvery = 0.0;
    std::string demoDir;
    std::string demoDocs;
    int demoRounds = 3;
    std::string demoHold;
    int width = 1280, height = 720;
    int onlineAutoplay = 0;
    std::string server;
    int room = 0;
    float gameSpeed = 1.0f;
    double dropChance = 0.0;
    double clearChance = 0.3;
    bool demoOnline = false;
    app.add_flag("--headless", headless, "run without a window (the log tells what happens)");
    app.add_flag("--offscreen", offscreen, "the real game loop into an offscreen framebuffer (no window)");
    auto* secondsOption = app.add_option("--seconds", seconds, "headless or offscreen: how long to run, in real seconds")
                              ->check(CLI::PositiveNumber);
    app.add_option("--screenshot-dir", screenshotDir, "where F12 and --screenshot-every write PNG files (default: here)");
    app.add_option("--screenshot-every", screenshotEvery, "also a screenshot every so many real seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("--width", width, "window or framebuffer width in pixels")->check(CLI::Range(64, 8192));
    app.add_option("--height", height, "window or framebuffer height in pixels")->check(CLI::Range(64, 8192));
    app.add_option("--demo", demoDir, "offscreen: a scripted player plays a few rounds; a screenshot of every stage into DIR");
    app.add_option("--demo-rounds", demoRounds, "demo: rounds to play")->check(CLI::Range(1, 50));
    app.add_option("--demo-hold", demoHold, "demo: the player stops at this stage of the first round and the game runs on until closed")
        ->check(CLI::IsMember({"home", "lobby", "betting"}));
    app.add_flag("--online", demoOnline, "demo: the multiplayer table, at a game server of its own (or --server)");
    app.add_option("--demo-docs", demoDocs, "demo: also small copies of the first round's screenshots into DIR");
    app.add_option("--autoplay", autoplay, "headless: a scripted player plays N single-player rounds")->check(CLI::NonNegativeNumber);
    app.add_option("--online-autoplay", onlineAutoplay,
                   "headless: a scripted player joins a room of the game server (--server) and plays N rounds")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--server", server, "online autoplay: the game server, ws://HOST:PORT");
    app.add_option("--room", room, "online autoplay: the room's place in the server's lobby (default 0)")->check(CLI::NonNegativeNumber);
    app.add_option("--game-speed", gameSpeed, "online autoplay: game time runs this much faster (tests)")->check(CLI::Range(0.25, 16.0));
    app.add_option("--drop-chance", dropChance, "online autoplay: chance per round of dropping the connection (tests)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--clear-chance", clearChance, "online autoplay: chance per round of taking a spot back (tests)")
        ->check(CLI::Range(0.0, 1.0));
    app.add_option("--table", table, "autoplay and demo: the single-player table, 0..10")->check(CLI::Range(0, 10));
    app.add_option("--seed", seed, "autoplay and demo: seed of the player's choices and the dice");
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
    if (onlineAutoplay > 0) {
        sicbo::scenes::OnlineAutoplayOptions options;
        options.rounds = onlineAutoplay;
        options.server = server;
        options.room = room;
        options.seed = seed;
        options.dataDir = dataDir;
        options.gameSpeed = gameSpeed;
        options.dropChance = dropChance;
        options.clearChance = clearChance;
        return sicbo::scenes::RunOnlineAutoplay(options, std::cout, std::cerr);
    }
    // From here on the game runs with its profile: SIGTERM and SIGINT end it cleanly, as the
    // window's close does (the autoplay above plays on a throw-away profile of its own).
    sicbo::app::InstallQuitSignals();
    if (headless) return RunHeadless(seconds);

    auto runDemo = [&](const std::string& dir) {
        sicbo::app::DemoOptions options;
        options.dir = dir;
        options.docsDir = demoDocs;
        options.rounds = demoRounds;
        options.holdAt = demoHold;
        options.table = table;
        options.seed = seed;
        options.width = width;
        options.height = height;
        options.server = server;
        const int result = demoOnline ? sicbo::app::RunOnlineDemo(options, std::cout) : sicbo::app::RunDemo(options, std::cout);
        std::cerr << "sicbo: demo screenshots are in " << dir << "\n";
        return sicbo::app::ExitCodeAfterQuit(result);
    };
    if (!demoDir.empty()) return runDemo(demoDir);

    sicbo::app::DesktopOptions options;
    options.offscreen = offscreen;
    options.width = width;
    options.height = height;
    options.screenshotDir = screenshotDir;
    options.screenshotEvery = screenshotEvery;
    options.seconds = secondsOption->count() > 0 ? seconds : 0.0;
    // With nowhere to show a window the demo plays instead, into a folder it names.
    auto demoInstead = [&](const char* why) {
        const std::string dir = sicbo::app::DefaultDemoDir();
        std::cerr << "sicbo: " << why << "; playing the demo offscreen into " << dir << " instead\n";
        return runDemo(dir);
    };
    if (!offscreen && !sicbo::app::DisplayAvailable())
        return demoInstead("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    const int result = sicbo::app::RunDesktop(options, std::cout);
    if (result == sicbo::app::kNoDisplay) return demoInstead("no window could be opened on this display");
    return sicbo::app::ExitCodeAfterQuit(result);
}
