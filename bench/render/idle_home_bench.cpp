// The CPU the game costs at rest: the home screen left alone, run by the desktop loop's own
// frame (app's DesktopFrame: the window's events, the engine's tick, the drawing, the frame
// shown) paced to the game's frame rate in real time, as `sicbo` runs it. Measured in turns
// of `seconds` each, alternating between drawing every frame (the baseline, `sicbo
// --always-redraw`) and drawing only frames that changed (the game's default), in the same
// process and window: the process's CPU (getrusage, every thread: Mesa's rasteriser
// included) over wall time, and the frames drawn. With a display (DISPLAY, e.g. Xvfb) it
// draws into a window, else offscreen; `--xserver PID` also reads the X server's CPU from
// /proc (what the swapped frames cost it).
//
//   DISPLAY=:N taskset -c 4,5 render_idle_bench [seconds] [turns] [--xserver PID]
//   bash bench/render/run_idle_bench.sh     (starts Xvfb itself and passes its pid)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/desktop.h"
#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "render/front_end.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

// User and system CPU seconds of another process (0 when it cannot be read).
double OtherProcessCpuSeconds(long pid) {
    if (pid <= 0) return 0.0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0.0;
    // Fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0.0;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::atof(field.c_str());
        if (i == 15) stime = std::atof(field.c_str());
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Runs the desktop loop's frames for `seconds` of real time at the game's frame rate; false
// when the loop ended (window closed).
bool RunPaced(render::FrontEnd& fe, double seconds) {
    const auto start = Clock::now();
    auto last = start;
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        const auto frameStart = Clock::now();
        if (!sicbo::app::DesktopFrame(fe, std::chrono::duration<double>(frameStart - last).count())) return false;
        last = frameStart;
        std::this_thread::sleep_until(frameStart + std::chrono::duration_cast<Clock::duration>(
                                                       std::chrono::duration<double>(1.0 / sicbo::app::TargetFps())));
    }
    return true;
}

struct Turn {
    double cpu = 0, xserverCpu = 0, wall = 0;
    uint64_t frames = 0, drawn = 0;
};

Turn Measure(render::FrontEnd& fe, bool drawOnlyChanges, double seconds, long xserver) {
    fe.DrawOnlyChanges(drawOnlyChanges);
    Turn t;
    const uint64_t drawn0 = fe.framesDrawn(), kept0 = fe.framesKept();
    const double cpu0 = ProcessCpuSeconds(), x0 = OtherProcessCpuSeconds(xserver);
    const auto wall0 = Clock::now();
    RunPaced(fe, seconds);
    t.wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    t.cpu = ProcessCpuSeconds() - cpu0;
    t.xserverCpu = OtherProcessCpuSeconds(xserver) - x0;
    t.drawn = fe.framesDrawn() - drawn0;
    t.frames = t.drawn + fe.framesKept() - kept0;
    return t;
}

void Add(Turn& sum, const Turn& t) {
    sum.cpu += t.cpu;
    sum.xserverCpu += t.xserverCpu;
    sum.wall += t.wall;
    sum.frames += t.frames;
    sum.drawn += t.drawn;
}

void Print(const char* name, const Turn& t, bool xserver) {
    std::printf("%-34s %6.2f %% of a core", name, 100.0 * t.cpu / t.wall);
    if (xserver) std::printf("  (X server %5.2f %%)", 100.0 * t.xserverCpu / t.wall);
    std::printf("  %6.1f frames/s, %6.1f drawn/s\n", static_cast<double>(t.frames) / t.wall,
                static_cast<double>(t.drawn) / t.wall);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    int turns = 3;
    long xserver = 0;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--xserver" && i + 1 < argc)
            xserver = std::atol(argv[++i]);
        else if (positional++ == 0)
            seconds = std::max(1.0, std::atof(argv[i]));
        else
            turns = std::max(1, std::atoi(argv[i]));
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("sicbo-idle-bench-" + std::to_string(::getpid()));

    render::FrontEndOptions options;
    options.context.offscreen = !sicbo::app::DisplayAvailable();
    options.context.vsync = false;  // as the game's loop: paced by its own deadline
    options.sound = false;
    std::string why;
    auto fe = sicbo::app::CreateFrontEnd(options, &why);
    if (!fe) {
        std::fprintf(stderr, "no OpenGL context: %s\n", why.c_str());
        return 1;
    }
    sicbo::scenes::PrepareFreshProfile((folder / "prefs.json").string(), 0, 5);
    sicbo::GameVar::IsLogActive = false;
    sicbo::app::RegisterGameScenes();
    engine::Engine::SetRenderCallback([&fe] { fe->DrawFrame(); });
    engine::SceneManager::LoadScene(sicbo::app::kFirstScene);

    // The start-up and the home screen's first moments are not measured.
    fe->DrawOnlyChanges(false);
    const auto startUp = Clock::now();
    while (engine::SceneManager::GetActiveScene().name != sicbo::scenes::kHomeScene) {
        if (std::chrono::duration<double>(Clock::now() - startUp).count() > 60.0) {
            std::fprintf(stderr, "the home screen did not open\n");
            return 1;
        }
        RunPaced(*fe, 0.1);
    }
    // At rest: no frame drawn for three seconds (the home splash's bar creeps up to 90 % and
    // stops there while the casino does not answer), or a minute and a half at most.
    fe->DrawOnlyChanges(true);
    double still = 0.0, settle = 0.0;
    while (still < 3.0 && settle < 90.0) {
        const uint64_t drawn = fe->framesDrawn();
        RunPaced(*fe, 0.5);
        settle += 0.5;
        still = fe->framesDrawn() == drawn ? still + 0.5 : 0.0;
    }

    std::printf("home screen at rest (%.1f s after it opened), %s, %s, %d turns of %.0f s each, %d frames/s wanted\n",
                settle, fe->context().offscreen() ? "offscreen" : "in a window", fe->context().description().c_str(),
                turns, seconds, sicbo::app::TargetFps());
    Turn always, changes;
    for (int i = 0; i < turns; ++i) {
        Add(always, Measure(*fe, false, seconds, xserver));
        Add(changes, Measure(*fe, true, seconds, xserver));
    }
    Print("every frame drawn (baseline)", always, xserver > 0);
    Print("only changed frames drawn", changes, xserver > 0);
    const double ratio = changes.cpu > 0 ? always.cpu / changes.cpu : 0.0;
    std::printf("CPU at rest: %.1fx less than drawing every frame\n", ratio);

    engine::Engine::Shutdown();
    fe.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
