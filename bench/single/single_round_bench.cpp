// CPU cost per frame of the engine running the single-player scene through whole rounds
// (from the roll request to the open table again) at 40 frames per second, beside the same
// number of frames of an empty scene (a camera and nothing else) measured in the same run.
// Prints mean and p99 frame times of both, their ratio, and whether the round stays under
// 1 ms of CPU per frame on average.
//
//   single_round_bench [rounds=30] [seed=1]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "bench/frame_stats.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "single/offline_sicbo_table_3d.h"

namespace {

constexpr double kFps = 40.0;

// Frame times in microseconds.
using Stats = sicbo::bench::FrameStats;
using sicbo::bench::Summarise;

double WallSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One timed frame of the engine: CPU time, and the wall time beside it as a cross-check.
double TimedFrame(engine::Harness& harness, double& wallTotal) {
    const double wall = WallSeconds();
    const double start = sicbo::bench::CpuSeconds();
    harness.Frame(1.0 / kFps);
    const double cpu = (sicbo::bench::CpuSeconds() - start) * 1e6;
    wallTotal += WallSeconds() - wall;
    return cpu;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("sicbo-single-bench-" + std::to_string(seed));
    fs::create_directories(folder);

    std::vector<double> tableFrames, emptyFrames;
    double tableWall = 0.0, emptyWall = 0.0;
    {
        engine::Harness harness;
        engine::Screen::SetResolution(1920, 1080);
        sicbo::scenes::PrepareFreshProfile((folder / "prefs.json").string(), 0, seed);
        sicbo::GameVar::IsLogActive = false;
        sicbo::scenes::RegisterHomeScene();
        sicbo::scenes::RegisterSinglePlayerScenes();
        engine::SceneManager::RegisterScene("EmptyScene", [] {
            engine::GameObject* cam = engine::GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->AddComponent<engine::Camera>();
        });
        engine::SceneManager::LoadScene(sicbo::scenes::kHomeScene);

        sicbo::scenes::ScriptedPlayer player(harness, seed, kFps);
        if (!player.EnterTable(0)) {
            std::fprintf(stderr, "could not enter the table: %s\n", player.lastError().c_str());
            return 2;
        }
        for (int r = 0; r < rounds; ++r) {
            sicbo::OfflineSicBoTable3D* table = sicbo::OfflineSicBoTable3D::instance;
            player.Click("chipMid");
            for (const char* spot : {"small", "total9", "comb34", "single5", "double2"}) player.TouchSpot(spot);
            player.WaitUntil([table] { return table->canRollDice; }, 5.0);
            const int before = table->roundsPlayed;
            // The roll request is the first measured frame; the open table the last.
            engine::UI::ClickButtonNamed("RollButton");
            while (!(table->roundsPlayed > before && table->canPlaceBets)) {
                tableFrames.push_back(TimedFrame(harness, tableWall));
                if (tableFrames.size() > static_cast<size_t>(rounds) * 40 * 120) {
                    std::fprintf(stderr, "a round did not end\n");
                    return 2;
                }
            }
            player.DismissDialogs();
        }

        engine::SceneManager::LoadScene("EmptyScene");
        harness.Frame(1.0 / kFps);
        harness.Frame(1.0 / kFps);
        for (size_t i = 0; i < tableFrames.size(); ++i) emptyFrames.push_back(TimedFrame(harness, emptyWall));
    }
    std::error_code ec;
    fs::remove_all(folder, ec);

    const Stats table = Summarise(tableFrames);
    const Stats empty = Summarise(emptyFrames);
    std::printf("single-player rounds: %d rounds, %zu frames at %.0f fps (%.1f s of game time)\n", rounds, table.frames,
                kFps, static_cast<double>(table.frames) / kFps);
    std::printf("%-22s %12s %12s %12s\n", "scene", "mean us", "p99 us", "max us");
    std::printf("%-22s %12.2f %12.2f %12.2f\n", "SinglePlayerScene3D", table.mean, table.p99, table.max);
    std::printf("%-22s %12.2f %12.2f %12.2f\n", "empty scene", empty.mean, empty.p99, empty.max);
    std::printf("wall-clock mean us: table %.2f, empty %.2f\n", 1e6 * tableWall / static_cast<double>(table.frames),
                1e6 * emptyWall / static_cast<double>(std::max<size_t>(1, empty.frames)));
    std::printf("ratio table / empty: mean %.1f, p99 %.1f\n", empty.mean > 0 ? table.mean / empty.mean : 0.0,
                empty.p99 > 0 ? table.p99 / empty.p99 : 0.0);
    const bool ok = table.mean < 1000.0;
    std::printf("budget 1000 us of CPU per frame on average: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
