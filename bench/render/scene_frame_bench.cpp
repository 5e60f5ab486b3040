// Frame time of the real single-player scene at 1280 x 720, offscreen: the betting view with
// chips down on many spots, and the dice view with the dice in the air, against an empty
// frame (clear and finish) measured in the same run and the same context; the betting view
// also with the felt's overlays on 20 spots, and with four-sample multisampling (the
// anti-aliasing's own cost: the multisampled target and its resolve blit). A measured frame
// is a whole engine frame (every behaviour's update, the UI layout) with its drawing,
// waited for to the end (glFinish), the game held still so each view stays what it is.
//
// On a software rasteriser the game keeps its plain look (render_context.h); with "full" the
// bench draws the full look there too (the room, the panels' look), without multisampling.
//
//   LP_NUM_THREADS=2 taskset -c 0,1 render_scene_bench [frames] [shots-dir] [full]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "bench/frame_stats.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/scene.h"
#include "player/game_var.h"
#include "render/front_end.h"
#include "rules/bet_key.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "tablegui/table_gui.h"

namespace {

using Stats = sicbo::bench::FrameStats;
using sicbo::bench::MeasureMs;

void Print(const char* name, const Stats& s, const Stats& empty) { sicbo::bench::PrintMs(name, s, empty); }

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
    const std::string shots = argc > 2 ? argv[2] : "";
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("sicbo-scene-bench-" + std::to_string(::getpid()));

    engine::Harness harness;
    std::string why;
    const bool full = argc > 3 && std::string(argv[3]) == "full";
    auto fe = sicbo::app::CreateOffscreenFrontEnd(1280, 720, &why, full);
    if (!fe) {
        std::fprintf(stderr, "no OpenGL context: %s\n", why.c_str());
        return 1;
    }
    const bool look = fe->context().fullLook();
    if (full) fe->context().SetSamples(0);  // the look's own cost; multisampling is measured apart
    sicbo::scenes::PrepareFreshProfile((folder / "prefs.json").string(), 0, 3);
    sicbo::GameVar::IsLogActive = false;
    sicbo::scenes::RegisterHomeScene();
    sicbo::scenes::RegisterSinglePlayerScenes();
    bool draw = false;  // the way to the table is not measured, and not drawn
    engine::Engine::SetRenderCallback([&] {
        if (draw) fe->DrawFrame();
    });
    engine::SceneManager::LoadScene(sicbo::scenes::kHomeScene);

    sicbo::scenes::ScriptedPlayer player(harness, 3, 40.0);
    if (!player.EnterTable(0)) {
        std::fprintf(stderr, "the table did not open: %s\n", player.lastError().c_str());
        return 1;
    }
    auto* table = sicbo::OfflineSicBoTable3D::instance;
    // Chips down: two chips of 50 on each of 30 spots, and their stake labels.
    player.Click("chipHigh");
    int spots = 0;
    for (size_t i = 0; i < sicbo::rules::kBetCount && spots < 30; i += 1) {
        const std::string key(sicbo::rules::kBetKeys[(i * 7) % sicbo::rules::kBetCount]);
        if (table->GetBetValue(key) > 0) continue;
        if (!player.TouchSpot(key) || !player.TouchSpot(key)) break;
        ++spots;
    }
    player.WaitUntil([&] { return !table->chipsInFlight(); }, 20.0);
    player.Frames(80);  // the bet bubbles fade

    int meshes = 0;
    for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>())
        if (r->isActiveAndEnabled()) ++meshes;

    draw = true;
    auto frame = [&] {
        fe->BeginFrame();
        harness.Frame(0.0);  // a whole engine frame, the game held still
        fe->EndFrame();      // waits for the drawing to finish
    };
    auto save = [&](const std::string& name) {
        if (shots.empty()) return;
        fs::create_directories(shots);
        fe->Screenshot().WritePng((fs::path(shots) / name).string());
    };
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf(
        "render_scene_bench: %s, 1280x720, %s look, %d samples, %d frames, LP_NUM_THREADS=%s, %lld staked on %d "
        "spots, %d "
        "meshes drawn\n",
        fe->context().description().c_str(), look ? "full" : "plain", fe->context().samples(), frames,
        threads ? threads : "(all cores)", static_cast<long long>(table->totalbetvalue), spots, meshes);

    const Stats empty = MeasureMs(frames, [&] {
        fe->BeginFrame();
        fe->renderer3d().Clear({0, 0, 0, 1});
        fe->EndFrame();
    });
    const Stats betting = MeasureMs(frames, frame);
    save("bench-betting.png");
    // The anti-aliasing's own cost: the same view with four samples of multisampling (as the
    // demo's pictures and a window on a graphics card are drawn).
    const int samples = fe->context().samples();
    const bool multisampled = fe->context().SetSamples(4);
    const Stats bettingMsaa = MeasureMs(frames, frame);
    save("bench-betting-msaa.png");
    fe->context().SetSamples(samples);
    // The panels' and buttons' look (rounded, shadowed, rimmed) against plain rectangles.
    fe->canvases().SetPanelLook(false);
    const Stats bettingFlat = MeasureMs(frames, frame);
    fe->canvases().SetPanelLook(look);
    // Where the look goes, frame by frame in turns (so a machine busy with other work weighs
    // on each the same): the whole look, without the carpet, without the table's wood and
    // padded rail, with plain rectangles for panels.
    auto hide = [](std::initializer_list<const char*> names, bool shown) {
        for (engine::MeshRenderer* r : engine::FindObjectsOfType<engine::MeshRenderer>())
            for (const char* name : names)
                if (r->gameObject()->name == name) r->SetEnabled(shown);
    };
    const std::vector<std::function<void(bool)>> pieces = {[](bool) {}, [&](bool on) { hide({"Floor"}, !on); },
                                                           [&](bool on) {
                                                               hide({"Body", "Rail"}, !on);
                                                           },
                                                           [&](bool on) { fe->canvases().SetPanelLook(!on && look); }};
    std::vector<std::vector<double>> turns(pieces.size());
    for (int i = 0; i < frames + 5; ++i)
        for (size_t k = 0; k < pieces.size(); ++k) {
            pieces[k](true);
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            const double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            pieces[k](false);
            if (i >= 5) turns[k].push_back(t);
        }
    frame();
    const int calls2dLook = fe->batch().drawCalls();
    fe->canvases().SetPanelLook(false);
    frame();
    const int calls2dFlat = fe->batch().drawCalls();
    fe->canvases().SetPanelLook(look);
    const Stats inTurnsWhole = sicbo::bench::Summarise(turns[0]);
    const Stats bettingNoFloor = sicbo::bench::Summarise(turns[1]);
    const Stats bettingNoWood = sicbo::bench::Summarise(turns[2]);
    const Stats bettingFlatInTurns = sicbo::bench::Summarise(turns[3]);

    // The same with the felt's overlays on 20 spots: 10 lit in the win blink's colour, 10
    // switched off under their Disabled colour.
    const engine::Color blink(1.0f, 0.85f, 0.2f, 0.6f);
    std::vector<std::pair<std::string, engine::Color>> lit;
    for (size_t i = 0; i < 20; ++i) {
        const std::string key(sicbo::rules::kBetKeys[(i * 3) % sicbo::rules::kBetCount]);
        if (i % 2 == 0) {
            lit.emplace_back(key, table->GetLineColor(key));
            table->SetLineColor(key, blink);
        } else if (auto spot = table->tableGUI->GetLinesButtonLayerByName(key)) {
            spot->Interactable(false);
        }
    }
    const Stats overlays = MeasureMs(frames, frame);
    save("bench-overlays.png");
    for (const auto& [key, colour] : lit) table->SetLineColor(key, colour);
    for (size_t i = 1; i < 20; i += 2)
        if (auto spot = table->tableGUI->GetLinesButtonLayerByName(
                std::string(sicbo::rules::kBetKeys[(i * 3) % sicbo::rules::kBetCount])))
            spot->Interactable(true);

    // The roll: to the dice view, until the dice are in the air over the felt.
    draw = false;
    player.Click("RollButton");
    const auto* ui = sicbo::OfflineSceneUI3D::instance;
    const auto* manager = sicbo::OfflineSceneManager3D::instance;
    const bool inAir = player.WaitUntil(
        [&] {
            if (!ui || ui->currentView != "dice" || !manager) return false;
            for (const engine::Animator* die : manager->diceAnimators)
                if (!die || die->currentState() != "Air") return false;
            return glm::distance(ui->camera()->transform()->position(), ui->diceViewPos) < 1e-3f;
        },
        20.0);
    if (!inAir) {
        std::fprintf(stderr, "the dice never took off in the dice view\n");
        return 1;
    }
    player.Frames(10);  // mid-tumble
    draw = true;
    const Stats dice = MeasureMs(frames, frame);
    save("bench-dice.png");
    // Where the dice view's frame goes: the 3D pass alone, the screen UI alone.
    const Stats worldOnly = MeasureMs(frames, [&] {
        fe->BeginFrame();
        fe->world().Draw(1280, 720);
        fe->EndFrame();
    });
    const int calls3d = fe->renderer3d().drawCalls();
    const Stats canvasOnly = MeasureMs(frames, [&] {
        fe->BeginFrame();
        fe->renderer3d().Clear({0, 0, 0, 1});
        fe->canvases().Draw(fe->batch(), 1280, 720, 0.0);
        fe->EndFrame();
    });

    Print("empty frame", empty, empty);
    Print("betting view (chips)", betting, empty);
    Print(multisampled ? "  with 4x multisampling" : "  (no multisampling here)", bettingMsaa, empty);
    Print("  flat panels", bettingFlat, empty);
    Print("  in turns: the whole look", inTurnsWhole, empty);
    Print("  in turns: no carpet", bettingNoFloor, empty);
    Print("  in turns: no wood, rail", bettingNoWood, empty);
    Print("  in turns: flat panels", bettingFlatInTurns, empty);
    Print("  with 20 overlays", overlays, empty);
    Print("dice view (rolling)", dice, empty);
    Print("  of it: 3D pass", worldOnly, empty);
    Print("  of it: screen UI", canvasOnly, empty);
    std::printf("2D draw calls in the betting view: %d, with flat panels %d\n", calls2dLook, calls2dFlat);
    std::printf("draw calls in the dice view: 3D %d, 2D %d\n", calls3d, fe->batch().drawCalls());
    std::error_code ec;
    fs::remove_all(folder, ec);
    fe.reset();
    return 0;
}
