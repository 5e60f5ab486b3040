// sicbo: the game client.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop.h"
#include "app/drive.h"
#include "app/first_scene.h"
#include "app/quit_signals.h"
#include "app/services.h"
#include "common/command_line.h"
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
#include "shell/desktop_notifier.h"

namespace {

// Runs the game without a window for `seconds` of real time, at the frame rate the game asks
// for, and reports what happened.
int RunHeadless(double seconds) {
    using Clock = std::chrono::steady_clock;
    // The scenes must be registered before LoadScene, which finds them by name.
    sicbo::app::RegisterGameScenes();
    engine::SceneManager::LoadScene(sicbo::app::kFirstScene);

    const auto start = Clock::now();
    auto last = start;
    std::string lastScene;
    int lastSplash = -1;
    // HonourQuitSignal comes first because it does more than test: it turns a noted signal into
    // Application::Quit. The second test catches a quit the game asked for itself.
    while (!sicbo::app::HonourQuitSignal() && !engine::Application::quitRequested()) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start).count();
        if (elapsed >= seconds) break;
        // Each tick gets the real time since the previous one began, so a slow frame is followed
        // by a longer step and game time keeps up with the clock. The first step is close to zero
        // because last starts equal to start.
        engine::Engine::Tick(std::chrono::duration<double>(now - last).count());
        last = now;
        const std::string scene = engine::SceneManager::GetActiveScene().name;
        if (scene != lastScene) {
            std::cout << "[" << std::fixed << std::setprecision(2) << elapsed << " s] scene " << scene << std::endl;
            lastScene = scene;
        }
        // Prints a splash figure once, and only for multiples of 5: from -1, a value of 0 is
        // reported, 3 is passed over, 5 is reported. If the figure jumps from 4 to 6, no line
        // appears for 5.
        if (sicbo::GameVar::SplashText != lastSplash && sicbo::GameVar::SplashText % 5 == 0) {
            lastSplash = sicbo::GameVar::SplashText;
            std::cout << "[" << std::fixed << std::setprecision(2) << elapsed << " s] splash " << lastSplash << " %"
                      << std::endl;
        }
        // A target of zero or less falls back to 40 frames a second, which is 25 ms a frame. The
        // wake-up time counts from the frame's start, so a 10 ms tick leaves about 15 ms of sleep,
        // and a tick longer than the frame leaves none.
        const int fps = engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 40;
        std::this_thread::sleep_until(
            now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)));
    }
    // The order matters from here on. Quit runs the quit handlers at once, being outside a frame,
    // and one of them starts the session upload; FinishSessionUploads then ticks the engine until
    // no upload is in flight or two seconds have gone by. Reversed, the wait would come before
    // that upload had begun.
    engine::Application::Quit();
    sicbo::app::FinishSessionUploads(2.0);
    engine::Engine::Tick(0.0);
    // The profile is printed before Shutdown, while the engine is still up.
    std::cout << "profile: " << sicbo::LocalPlayer::name << ", balance " << sicbo::LocalPlayer::balance.value()
              << ", level " << sicbo::LocalPlayer::level.value() << ", start-ups " << sicbo::LocalPlayer::logincount
              << "\nsaved to " << engine::PlayerPrefs::StoragePath() << std::endl;
    engine::Engine::Shutdown();
    // Gives 0 after a normal end, 143 after SIGTERM (128 + 15) and 130 after SIGINT (128 + 2).
    return sicbo::app::ExitCodeAfterQuit(0);
}

// What the command line asks for.
struct Options {
    bool headless = false;
    bool offscreen = false;
    bool alwaysRedraw = false;
    // The 8 seconds apply to the headless mode; the desktop mode uses this value only when
    // secondsGiven is set.
    double seconds = 8.0;
    bool secondsGiven = false;  // --seconds was on the command line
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
    std::string driveFile;
    int width = 1280;
    int height = 720;
    bool demoOnline = false;
    int onlineAutoplay = 0;
    std::string server;
    int room = 0;
    float gameSpeed = 1.0f;
    double dropChance = 0.0;
    double clearChance = 0.3;
    std::string serverId, ticket;
    // Empty unless --notify was given; a non-empty list is what selects the notify mode.
    std::vector<std::string> notify;  // --notify TITLE TEXT
};

// Fills `o` from the command line. Returns the exit status when the program ends here
// (--help, or an option it refuses, with its message).
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    // Each option is bound by reference to a field of o, so a field whose option is absent keeps
    // the default written in Options. Range limits are declared here and not checked again by the
    // functions that use the values.
    sicbo::CommandLine app{"Sic Bo: the three-dice casino game."};
    app.Flag("--headless", o.headless, "run without a window (the log tells what happens)");
    app.Flag("--offscreen", o.offscreen, "the real game loop into an offscreen framebuffer (no window)");
    app.Flag("--always-redraw", o.alwaysRedraw,
             "draw every frame, even one that shows what the last showed (also SICBO_ALWAYS_REDRAW=1)");
    // The handle is kept so that Given can be asked after Parse. The value alone could not tell a
    // typed "--seconds 8" from the default of 8.
    auto secondsOption =
        app.Add("--seconds", o.seconds, "headless or offscreen: how long to run, in real seconds").Positive();
    app.Add("--screenshot-dir", o.screenshotDir, "where F12 and --screenshot-every write PNG files (default: here)");
    app.Add("--screenshot-every", o.screenshotEvery, "also a screenshot every so many real seconds").Positive();
    app.Add("--width", o.width, "window or framebuffer width in pixels").Range(64, 8192);
    app.Add("--height", o.height, "window or framebuffer height in pixels").Range(64, 8192);
    app.Add("--demo", o.demoDir,
            "offscreen: a scripted player plays a few rounds; a screenshot of every stage into DIR");
    app.Add("--demo-rounds", o.demoRounds, "demo: rounds to play").Range(1, 50);
    app.Add("--demo-hold", o.demoHold,
            "demo: the player stops at this stage of the first round and the game runs on until closed")
        .OneOf({"home", "lobby", "betting"});
    app.Flag("--online", o.demoOnline, "demo: the multiplayer table, at a game server of its own (or --server)");
    app.Add("--demo-docs", o.demoDocs, "demo: also small copies of the first round's screenshots into DIR");
    app.Add("--drive", o.driveFile, "headless: run the commands of FILE (\"-\": standard input), one JSON line each");
    app.Add("--autoplay", o.autoplay, "headless: a scripted player plays N single-player rounds").NonNegative();
    app.Add("--online-autoplay", o.onlineAutoplay,
            "headless: a scripted player joins a room of the game server (--server) and plays N rounds")
        .NonNegative();
    app.Add("--server", o.server, "online autoplay and online demo: the game server, ws://HOST:PORT");
    app.Add("--room", o.room, "online autoplay: the room's place in the server's lobby (default 0)").NonNegative();
    app.Add("--game-speed", o.gameSpeed, "online autoplay: game time runs this much faster (tests)").Range(0.25, 16.0);
    app.Add("--drop-chance", o.dropChance, "online autoplay: chance per round of dropping the connection (tests)")
        .Range(0.0, 1.0);
    app.Add("--server-id", o.serverId, "online autoplay: the player's server id (default: made up)");
    app.Add("--ticket", o.ticket, "online autoplay: the game ticket for --server-id (tests)");
    app.Add("--clear-chance", o.clearChance, "online autoplay: chance per round of taking a spot back (tests)")
        .Range(0.0, 1.0);
    app.Add("--table", o.table, "autoplay and demo: the single-player table, 0..10").Range(0, 10);
    app.Add("--seed", o.seed, "autoplay and demo: seed of the player's choices and the dice");
    app.Add("--notify", o.notify,
            "show the desktop notification TITLE TEXT now and end (the reminders' timers run this)")
        .Expected(2);
    app.Add("--data", o.dataDir, "the folder of the player's profile (default: the user's data folder)");
    app.Add("--settings", o.settingsPath, "settings file (default: config/sicbo.json)");
    if (auto exit = app.Parse(argc, argv)) return exit;
    o.secondsGiven = secondsOption.Given();
    return std::nullopt;
}

// The settings file and the profile folder, before any mode starts. False (with a message)
// when the settings file cannot be read.
bool ApplySettingsAndData(const Options& o) {
    // Without --settings nothing is loaded here and the program goes on; only a named file that
    // fails to load stops it.
    if (!o.settingsPath.empty() && !sicbo::Settings::Global().Load(o.settingsPath)) {
        std::cerr << "sicbo: cannot read settings " << o.settingsPath << "\n";
        return false;
    }
    // This follows the settings file on purpose: Set then replaces any client.dataDir the file
    // holds, so the command line wins. The profile's prefs.json is moved to the same folder, and
    // that has to happen before a mode starts using the profile.
    if (!o.dataDir.empty()) {
        std::error_code ec;
        // The error_code form does not throw, and a folder that already exists is not an error.
        std::filesystem::create_directories(o.dataDir, ec);
        sicbo::Settings::Global().Set("client.dataDir", o.dataDir);
        engine::PlayerPrefs::SetStoragePath((std::filesystem::path(o.dataDir) / "prefs.json").string());
    }
    return true;
}

// The ways the program runs, in the order the options choose them.
enum class Mode { Notify, Autoplay, OnlineAutoplay, Drive, Headless, Demo, Desktop };

// The first match wins, so the order of the tests is the precedence between options. For example,
// "--headless --autoplay 5" gives Autoplay, and "--headless --demo DIR" gives Headless. Neither
// --offscreen nor --online selects a mode: the first is read by the drive and desktop modes, the
// second by the demo.
Mode ModeOf(const Options& o) {
    if (!o.notify.empty()) return Mode::Notify;
    if (o.autoplay > 0) return Mode::Autoplay;
    if (o.onlineAutoplay > 0) return Mode::OnlineAutoplay;
    if (!o.driveFile.empty()) return Mode::Drive;
    if (o.headless) return Mode::Headless;
    if (!o.demoDir.empty()) return Mode::Demo;
    return Mode::Desktop;
}

int RunNotifyMode(const Options& o) {
    // Both at calls rely on --notify being declared with Expected(2): a list that is not empty
    // holds a title and a text.
    const auto shown = sicbo::desktop_notifier::Show(o.notify.at(0), o.notify.at(1), "sicbo_1", "sicbo_2",
                                                     sicbo::desktop_notifier::Urgency::Normal);
    if (!shown.ok) std::cerr << "sicbo: the notification was not shown: " << shown.error << "\n";
    return shown.ok ? 0 : 1;
}

// The result goes back as it is, without ExitCodeAfterQuit, because main installs no quit handlers
// for this mode.
int RunAutoplayMode(const Options& o) {
    sicbo::scenes::AutoplayOptions options;
    options.rounds = o.autoplay;
    options.table = o.table;
    options.seed = o.seed;
    options.dataDir = o.dataDir;
    return sicbo::scenes::RunAutoplay(options, std::cout);
}

int RunDriveMode(const Options& o) {
    // The values are matched to DriveOptions by position, so the order here must follow the order
    // of its fields. An empty screenshot folder becomes the current one.
    sicbo::app::DriveOptions drive{o.driveFile, o.offscreen, o.width, o.height,
                                   o.screenshotDir.empty() ? "." : o.screenshotDir};
    return sicbo::app::ExitCodeAfterQuit(sicbo::app::RunDrive(drive, std::cout));
}

int RunOnlineAutoplayMode(const Options& o) {
    // Fields not assigned below, such as balance, keep the defaults of OnlineAutoplayOptions.
    sicbo::scenes::OnlineAutoplayOptions options;
    options.rounds = o.onlineAutoplay;
    options.server = o.server;
    options.room = o.room;
    options.seed = o.seed;
    options.dataDir = o.dataDir;
    options.gameSpeed = o.gameSpeed;
    options.dropChance = o.dropChance;
    options.clearChance = o.clearChance;
    options.serverId = o.serverId;
    options.ticket = o.ticket;
    return sicbo::scenes::RunOnlineAutoplay(options, std::cout, std::cerr);
}

// The folder is a parameter and not read from o.demoDir, because RunDemoInstead passes a folder of
// its own while --demo is empty.
int RunDemoInto(const Options& o, const std::string& dir) {
    sicbo::app::DemoOptions options;
    options.dir = dir;
    options.docsDir = o.demoDocs;
    options.rounds = o.demoRounds;
    options.holdAt = o.demoHold;
    options.table = o.table;
    options.seed = o.seed;
    options.width = o.width;
    options.height = o.height;
    options.server = o.server;
    const int result =
        o.demoOnline ? sicbo::app::RunOnlineDemo(options, std::cout) : sicbo::app::RunDemo(options, std::cout);
    // This goes to stderr, which keeps stdout for what the demo itself writes. It is printed
    // whatever the result was.
    std::cerr << "sicbo: demo screenshots are in " << dir << "\n";
    return sicbo::app::ExitCodeAfterQuit(result);
}

// With nowhere to show a window the demo plays instead, into a folder it names.
int RunDemoInstead(const Options& o, const char* why) {
    // Only the folder is chosen here. The other demo options still count, so "--online" or
    // "--demo-rounds 5" shape this fallback run too.
    const std::string dir = sicbo::app::DefaultDemoDir();
    std::cerr << "sicbo: " << why << "; playing the demo offscreen into " << dir << " instead\n";
    return RunDemoInto(o, dir);
}

int RunDesktopMode(const Options& o) {
    sicbo::app::DesktopOptions options;
    options.offscreen = o.offscreen;
    options.width = o.width;
    options.height = o.height;
    options.screenshotDir = o.screenshotDir;
    options.screenshotEvery = o.screenshotEvery;
    // The default of 8 seconds must not reach a window the player opened, so 0.0 is passed unless
    // --seconds was typed.
    options.seconds = o.secondsGiven ? o.seconds : 0.0;
    const char* alwaysRedraw = std::getenv("SICBO_ALWAYS_REDRAW");
    // Unset, empty and "0" leave the variable off; any other text turns it on, so "1" does and so
    // does "no". The pointer is tested first because getenv returns null for an unset variable.
    options.alwaysRedraw = o.alwaysRedraw || (alwaysRedraw && *alwaysRedraw && std::string(alwaysRedraw) != "0");
    // Offscreen runs skip this test, since they need no display.
    if (!o.offscreen && !sicbo::app::DisplayAvailable())
        return RunDemoInstead(o, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    const int result = sicbo::app::RunDesktop(options, std::cout);
    // A display can be named in the environment and still refuse a window, which shows only once
    // RunDesktop has tried. The test uses the raw result, before ExitCodeAfterQuit can replace it
    // with a signal's code.
    if (result == sicbo::app::kNoDisplay) return RunDemoInstead(o, "no window could be opened on this display");
    return sicbo::app::ExitCodeAfterQuit(result);
}

}  // namespace

// Options come first, then settings and data folder, then the mode, since each step depends on the
// one before. The exit status is the parser's when it ends the program, 2 when the settings file
// cannot be read, and otherwise the chosen mode's.
int main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> status = ParseOptions(argc, argv, options)) return *status;
    if (!ApplySettingsAndData(options)) return 2;

    const Mode mode = ModeOf(options);
    // Past the autoplays the game runs with its profile: SIGTERM and SIGINT end it cleanly, as
    // the window's close does (the autoplays play on throw-away profiles of their own).
    if (mode != Mode::Notify && mode != Mode::Autoplay && mode != Mode::OnlineAutoplay)
        sicbo::app::InstallQuitSignals();
    // The handlers are in place by now, so a signal during a long start-up is noted and honoured
    // at the loop's next turn. Desktop leaves the switch and returns below, which gives the
    // function a return on its last line.
    switch (mode) {
        case Mode::Notify: return RunNotifyMode(options);
        case Mode::Autoplay: return RunAutoplayMode(options);
        case Mode::OnlineAutoplay: return RunOnlineAutoplayMode(options);
        case Mode::Drive: return RunDriveMode(options);
        case Mode::Headless: return RunHeadless(options.seconds);
        case Mode::Demo: return RunDemoInto(options, options.demoDir);
        case Mode::Desktop: break;
    }
    return RunDesktopMode(options);
}
