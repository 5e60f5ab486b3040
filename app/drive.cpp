/*
 * Plays the game from a script of commands, each frame held back to real time. RunDrive opens the
 * script, starts the engine at the first scene and gives ScriptDriver a DriveHost whose callbacks
 * step a frame, move the clock, save a picture or complete a login page. Those callbacks capture
 * RunDrive's locals by reference, so they are good only until it returns.
 */
#include "app/drive.h"

#include <chrono>
#include <utility>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/desktop_internal.h"
#include "app/drive_browser.h"
#include "app/first_scene.h"
#include "app/services.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "render/front_end.h"
#include "render/image.h"
#include "scenes/driver.h"

namespace sicbo::app {
namespace {

// A script larger than this is refused before it is read.
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;

}  // namespace

int RunDrive(const DriveOptions& options, std::ostream& out) {
    namespace fs = std::filesystem;
    std::ifstream file;
    std::istream* in = &std::cin;
    if (options.file != "-") {
        std::error_code ec;
        const auto size = fs::file_size(options.file, ec);
        // A missing file sets ec and leaves size meaningless, so the error is tested first.
        // Exactly 1048576 bytes still passes.
        if (ec || size > kMaxScriptBytes) {
            std::cerr << "sicbo: cannot read the script " << options.file << (ec ? "" : " (larger than 1 MiB)") << "\n";
            return 2;
        }
        file.open(options.file);
        if (!file) {
            std::cerr << "sicbo: cannot read the script " << options.file << "\n";
            return 2;
        }
        in = &file;
    }

    // Made before the front end, whose asset registrations have to follow the engine reset a
    // harness brings.
    engine::Harness harness(engine::Clock::SystemNow());
    std::unique_ptr<render::FrontEnd> fe;
    if (options.offscreen) {
        std::string why;
        fe = CreateOffscreenFrontEnd(options.width, options.height, &why);
        if (!fe) {
            std::cerr << "sicbo: no offscreen OpenGL context: " << why << "\n";
            return 2;
        }
    }
    RegisterGameScenes();
    engine::SceneManager::LoadScene(kFirstScene);

    using Clock = std::chrono::steady_clock;
    scenes::DriveHost host;
    const auto start = Clock::now();
    double played = 0.0;
    host.frame = [&] {
        if (engine::Application::quitRequested()) return;
        harness.Frame(host.frameSeconds);
        played += host.frameSeconds;
        // The deadline counts from the start, not from the last frame, so the frames after a slow
        // one catch up: at 0.025 seconds a frame, the 40th waits until one second after start.
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(played)));
    };
    // Leaves played alone, so a jump of the clock costs no real waiting.
    host.advanceClock = [&](double seconds) { harness.clock().Advance(seconds); };
    if (fe) {
        host.shot = [&](const std::string& name, std::string* why) {
            fe->DrawFrame();
            const std::string path = (fs::path(options.shotDir) / (name + ".png")).string();
            if (SaveScreenshot(fe->Screenshot(), path, std::cerr)) return true;
            *why = "cannot write " + path;
            return false;
        };
    }
    DriveBrowser browser(host.frame);
    host.browse = [&browser](const std::string& action, const std::string& password, const std::string& name,
                             std::string* why) { return browser.Browse(action, password, name, why); };
    scenes::ScriptDriver driver(host);
    const int result = driver.Run(*in, out);

    engine::Application::Quit();
    FinishSessionUploads(2.0);
    engine::Engine::Tick(0.0);
    return result;
}

}  // namespace sicbo::app
