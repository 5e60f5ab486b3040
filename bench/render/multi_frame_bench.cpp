// Frame time of the real multiplayer scene at 1280 x 720, offscreen, in its busiest view: the
// betting view late in the window with four occupied seats holding chips on many spots (the
// scripted player and three bots that stake every second, at a game server on loopback in
// this process), against an empty frame (clear and finish) measured in the same run and the
// same context. A measured frame is a whole engine frame with its drawing, waited for to the
// end; game time is held still (the server's messages still arrive and are handled).
//
//   LP_NUM_THREADS=2 taskset -c 0,1 render_multi_bench [frames] [shots-dir]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/desktop_internal.h"
#include "bench/busy_game_server.h"
#include "bench/frame_stats.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "render/front_end.h"
#include "scenes/online_autoplay.h"
#include "server/game/game_server.h"

namespace {

using Stats = sicbo::bench::FrameStats;
using sicbo::bench::MeasureMs;
using sicbo::bench::PrintMs;

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    const std::string shots = argc > 2 ? argv[2] : "";
    namespace fs = std::filesystem;

    auto settings = sicbo::bench::BusyGameServerSettings(60);
    sicbo::server::game::GameServer server(settings);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "game server: %s\n", error.c_str());
        return 1;
    }

    engine::Harness harness;
    std::string why;
    auto fe = sicbo::app::CreateOffscreenFrontEnd(1280, 720, &why);
    if (!fe) {
        std::fprintf(stderr, "no OpenGL context: %s\n", why.c_str());
        return 1;
    }
    bool draw = false;  // the way to the table is not measured, and not drawn
    engine::Engine::SetRenderCallback([&] {
        if (draw) fe->DrawFrame();
    });
    sicbo::scenes::OnlineAutoplayOptions options;
    options.server = "ws://127.0.0.1:" + std::to_string(server.port());
    options.seed = 3;
    options.serverId = "bench-3";
    options.ticket = sicbo::bench::BenchTicket(settings, options.serverId);
    options.screenWidth = options.screenHeight = 0;
    int result = 0;
    {
        sicbo::scenes::OnlineClient client(harness, options);
        if (!client.Join()) {
            std::fprintf(stderr, "could not join: %s\n", client.error().c_str());
            return 1;
        }
        auto* room = sicbo::MultiplayerSceneManager3D::instance;
        auto* table = sicbo::MultiplayerSceneTable3D::instance;
        auto* ui = sicbo::MultiplayerSceneUIHandler3D::instance;
        const int starts = room->roundStarts;
        client.Until([&] { return room->roundStarts > starts && client.WindowOpen(); }, 90.0);
        for (int i = 0; i < 12 && client.WindowOpen(); ++i) client.PlaceChip();
        // The bots keep staking: measured once every seat holds chips on several spots.
        auto busy = [&] {
            int places = 0;
            for (const auto* seat : room->roomPlayers) {
                if (!seat || !seat->occupied()) return false;
                for (const auto& [place, amount] : seat->betValue) places += amount > 0;
            }
            return places >= 24;
        };
        client.Until([&] { return busy() || ui->clock < 20.0f; }, 60.0);
        for (int i = 0; i < 40; ++i) client.Frame();  // the chips land
        int placesWithChips = 0, chipsDrawn = 0;
        for (const auto& [name, place] : table->tableBets) {
            placesWithChips += !place.chips.empty();
            chipsDrawn += static_cast<int>(place.chips.size());
        }
        int meshes = 0;
        for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>())
            if (r->isActiveAndEnabled()) ++meshes;

        draw = true;
        auto frame = [&] {
            fe->BeginFrame();
            harness.Frame(0.0);
            fe->EndFrame();
        };
        const char* threads = std::getenv("LP_NUM_THREADS");
        std::printf(
            "render_multi_bench: %s, 1280x720, %d frames, LP_NUM_THREADS=%s, view %s, %d places with chips, %d chips "
            "drawn, %d meshes drawn\n",
            fe->context().description().c_str(), frames, threads ? threads : "(all cores)", ui->currentView.c_str(),
            placesWithChips, chipsDrawn, meshes);
        const Stats empty = MeasureMs(frames, [&] {
            fe->BeginFrame();
            fe->renderer3d().Clear({0, 0, 0, 1});
            fe->EndFrame();
        });
        const Stats betting = MeasureMs(frames, frame);
        if (!shots.empty()) {
            fs::create_directories(shots);
            fe->Screenshot().WritePng((fs::path(shots) / "bench-mp-betting.png").string());
        }
        PrintMs("empty frame", empty, empty);
        PrintMs("multiplayer betting view", betting, empty);
        result = betting.median < 25.0 ? 0 : 1;
        std::printf("target median under 25 ms: %s\n", result == 0 ? "met" : "NOT met");
        draw = false;
    }
    engine::Engine::SetRenderCallback(nullptr);
    fe.reset();
    server.Stop();
    return result;
}
