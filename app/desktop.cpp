#include "app/desktop.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <thread>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "app/quit_signals.h"
#include "app/services.h"
#include "engine/application.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "render/front_end.h"
#include "render/image.h"
#include "render/painted_assets.h"
#include "scenes/single_player_assets.h"
#include "shell/ad_sdk.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_views.h"
#include "webapi/ad_records.h"

namespace sicbo::app {

namespace fs = std::filesystem;

bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string DefaultDemoDir() {
    // Beside the profile: the data folder of the settings or --data, else the XDG one.
    return (fs::path(engine::PlayerPrefs::DefaultStoragePath()).parent_path() / "demo").string();
}

namespace {
void RegisterFrontEndAssets(bool room) {
    render::RegisterPaintedAssets(room);
    // The house ads' pictures, bounded before they are unpacked.
    ads::SetPictureDecoder([](const std::vector<uint8_t>& bytes) -> std::shared_ptr<engine::Texture2D> {
        render::Image image = render::Image::Decode(bytes.data(), bytes.size(), webapi::kMaxAdPictureSide);
        return image.empty() ? nullptr : image.ToTexture("ad picture");
    });
    // The felt of every shipped layout, painted from the same file the hit test reads.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Zarnix::Scripts::DefaultLayoutsDir(), ec)) {
        const fs::path& path = entry.path();
        if (path.extension() != ".json" || path.filename() == "database.json") continue;
        render::RegisterFeltAsset(scenes::refs::Felt(path.filename().string()), path.string());
    }
}
}  // namespace

std::unique_ptr<render::FrontEnd> CreateFrontEnd(const render::FrontEndOptions& options, std::string* why) {
    auto fe = render::FrontEnd::Create(options, why);
    if (!fe) return nullptr;
    RegisterFrontEndAssets(fe->context().fullLook());
    engine::SetPictureDecoder([](const uint8_t* bytes, size_t size, int maxSide) -> std::shared_ptr<engine::Texture2D> {
        auto image = render::Image::Decode(bytes, size, maxSide);
        return image.empty() ? nullptr : image.ToTexture("downloaded picture");
    });
    // Chips and dice cast onto the felt (the table's own top never rises above it).
    fe->world().lighting.shadowPlaneY = Zarnix::Scripts::kFeltHeight;
    return fe;
}

std::unique_ptr<render::FrontEnd> CreateOffscreenFrontEnd(int width, int height, std::string* why, bool pictures) {
    render::FrontEndOptions options;
    options.context.offscreen = true;
    options.context.fullLookOnSoftware = pictures;
    options.context.width = width;
    options.context.height = height;
    options.sound = false;
    return CreateFrontEnd(options, why);
}

int TargetFps() { return engine::Application::targetFrameRate > 0 ? engine::Application::targetFrameRate : 60; }

bool SaveScreenshot(const render::Image& image, const std::string& path, std::ostream& log) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (!image.WritePng(path)) {
        log << "sicbo: cannot write screenshot " << path << std::endl;
        return false;
    }
    log << "sicbo: screenshot " << path << std::endl;
    return true;
}

// How long the game's end waits for its session upload.
constexpr double kQuitUploadSeconds = 2.0;

bool KeepRunning(render::FrontEnd& fe) {
    const bool windowOpen = fe.PumpEvents();
    HonourQuitSignal();
    return windowOpen && !engine::Application::quitRequested();
}

bool DesktopFrame(render::FrontEnd& fe, double dt, bool wantShot, render::Image* shot) {
    if (!KeepRunning(fe)) return false;
    const bool f12 = fe.input().TakeScreenshotRequest();
    // A window's picture is read from the frame being drawn: this one must be.
    if (shot && (wantShot || f12)) fe.RequestRedraw();
    fe.BeginFrame();
    engine::Engine::Tick(dt);
    if (shot && (wantShot || f12)) *shot = fe.Screenshot();
    fe.EndFrame();
    return true;
}

int RunDesktop(const DesktopOptions& options, std::ostream& log) {
    using Clock = std::chrono::steady_clock;
    render::FrontEndOptions feOptions;
    feOptions.context.offscreen = options.offscreen;
    feOptions.context.fallbackToOffscreen = false;
    feOptions.context.width = options.width;
    feOptions.context.height = options.height;
    // The loop paces itself to the game's frame rate; waiting for the display's refresh too
    // would round 40 frames a second down to 30 on a 60 Hz screen.
    feOptions.context.vsync = false;
    std::string why;
    auto fe = CreateFrontEnd(feOptions, &why);
    if (!fe) {
        if (!options.offscreen) return kNoDisplay;
        log << "sicbo: no offscreen OpenGL context: " << why << std::endl;
        return 1;
    }
    log << "sicbo: " << fe->context().description() << (fe->context().offscreen() ? " (offscreen)" : "") << std::endl;
    RegisterGameScenes();
    fe->DrawOnlyChanges(!options.alwaysRedraw);
    engine::Engine::SetRenderCallback([&fe] { fe->DrawFrame(); });
    engine::SceneManager::LoadScene(kFirstScene);

    const fs::path shotDir = options.screenshotDir.empty() ? fs::current_path() : fs::path(options.screenshotDir);
    int shots = 0;
    auto shotPath = [&] {
        char name[32];
        std::snprintf(name, sizeof name, "sicbo-%04d.png", ++shots);
        return (shotDir / name).string();
    };

    const auto start = Clock::now();
    auto last = start;
    double nextTimedShot = options.screenshotEvery > 0.0 ? options.screenshotEvery : -1.0;
    for (;;) {
        const auto frameStart = Clock::now();
        const double elapsed = std::chrono::duration<double>(frameStart - start).count();
        if (options.seconds > 0.0 && elapsed >= options.seconds) break;
        bool timedShot = false;
        if (nextTimedShot > 0.0 && elapsed >= nextTimedShot) {
            timedShot = true;
            nextTimedShot += options.screenshotEvery;
        }
        render::Image shot;
        if (!DesktopFrame(*fe, std::chrono::duration<double>(frameStart - last).count(), timedShot, &shot)) break;
        last = frameStart;
        if (!shot.empty()) SaveScreenshot(shot, shotPath(), log);
        const auto deadline =
            frameStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / TargetFps()));
        std::this_thread::sleep_until(deadline);
    }
    if (options.offscreen && options.seconds > 0.0)
        SaveScreenshot(fe->Screenshot(), (shotDir / "final.png").string(), log);
    // A loop ended by --seconds has not quit yet: the quit handlers run now, and the account
    // gets its last upload.
    engine::Application::Quit();
    FinishSessionUploads(kQuitUploadSeconds);
    engine::Engine::Shutdown();
    fe.reset();
    return 0;
}

}  // namespace sicbo::app
