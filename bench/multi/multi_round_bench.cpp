// CPU cost per frame of the main thread running the multiplayer scene through whole rounds
// with four busy seats (the scripted player and three bots that stake several chips a second,
// at a game server on loopback in this process), beside the same number of frames of an
// empty scene (a camera and nothing else) measured in the same run. Only the main thread's
// CPU time counts: the server's threads and the link's workers run beside it. Prints mean
// and p99 of both, their ratio, and whether the table stays under 1 ms of CPU per frame.
//
//   multi_round_bench [rounds=4] [seed=1]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "bench/busy_game_server.h"
#include "bench/frame_stats.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "scenes/online_autoplay.h"
#include "server/game/game_server.h"

namespace {

constexpr double kFps = 40.0;

double ThreadCpuSeconds() { return sicbo::bench::CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Frame times in microseconds.
using Stats = sicbo::bench::FrameStats;
using sicbo::bench::Summarise;

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;

    auto settings = sicbo::bench::BusyGameServerSettings(12);
    settings.bots.chatChance = 1.0;
    sicbo::server::game::GameServer server(settings);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "game server: %s\n", error.c_str());
        return 2;
    }

    std::vector<double> tableFrames, emptyFrames;
    bool measuring = false;
    {
        engine::Harness harness;
        sicbo::scenes::OnlineAutoplayOptions options;
        options.server = "ws://127.0.0.1:" + std::to_string(server.port());
        options.seed = seed;
        options.serverId = "bench-" + std::to_string(seed);
        options.ticket = sicbo::bench::BenchTicket(settings, options.serverId);
        options.fps = kFps;
        options.gameSpeed = 6.0f;
        options.onFrame = [&](double cpu) {
            if (measuring) tableFrames.push_back(cpu * 1e6);
        };
        sicbo::scenes::OnlineClient client(harness, options);
        if (!client.Join()) {
            std::fprintf(stderr, "could not join: %s\n", client.error().c_str());
            return 2;
        }
        measuring = true;
        for (int r = 1; r <= rounds; ++r)
            if (!client.PlayRound(r)) {
                std::fprintf(stderr, "round %d: %s\n", r, client.error().c_str());
                return 2;
            }
        measuring = false;

        engine::SceneManager::RegisterScene("EmptyScene", [] {
            engine::GameObject* cam = engine::GameObject::Create("Main Camera");
            cam->tag = "MainCamera";
            cam->AddComponent<engine::Camera>();
        });
        engine::SceneManager::LoadScene("EmptyScene");
        harness.Frame(1.0 / kFps);
        harness.Frame(1.0 / kFps);
        for (size_t i = 0; i < tableFrames.size(); ++i) {
            const double start = ThreadCpuSeconds();
            harness.Frame(1.0 / kFps);
            emptyFrames.push_back((ThreadCpuSeconds() - start) * 1e6);
        }
    }
    server.Stop();

    const Stats table = Summarise(tableFrames);
    const Stats empty = Summarise(emptyFrames);
    std::printf("multiplayer rounds: %d rounds, %zu frames at %.0f fps, four seats\n", rounds, table.frames, kFps);
    std::printf("%-22s %12s %12s %12s\n", "scene", "mean us", "p99 us", "max us");
    std::printf("%-22s %12.2f %12.2f %12.2f\n", "MultiplayerScene3D", table.mean, table.p99, table.max);
    std::printf("%-22s %12.2f %12.2f %12.2f\n", "empty scene", empty.mean, empty.p99, empty.max);
    std::printf("ratio table / empty: mean %.1f, p99 %.1f\n", empty.mean > 0 ? table.mean / empty.mean : 0.0,
                empty.p99 > 0 ? table.p99 / empty.p99 : 0.0);
    const bool ok = table.mean < 1000.0;
    std::printf("budget 1000 us of CPU per frame on average: %s\n", ok ? "met" : "NOT met");
    return ok ? 0 : 1;
}
