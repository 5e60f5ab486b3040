// The demo: the scripted player plays a few rounds offscreen while every stage is kept as a
// screenshot, with a JSON line per screenshot telling what it shows (the dice on the felt and
// where their top faces are, the balance in the header and where it is drawn).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <thread>

#include "app/desktop.h"
#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "app/quit_signals.h"
#include "common/json_record.h"
#include "common/settings.h"
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "render/front_end.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"

namespace sicbo::app {
namespace {

namespace fs = std::filesystem;
constexpr double kFps = 40.0;

// Engine screen point (origin lower left) to picture pixels (origin top left).
json::Json PicturePoint(glm::vec2 screen) {
    return {std::round(screen.x * 100.0f) / 100.0f,
            std::round((static_cast<float>(engine::Screen::height) - screen.y) * 100.0f) / 100.0f};
}

// The corners of the side of a die that faces up, on the picture, in the mesh's order
// (one after the other round the face).
json::Json TopFaceQuad(const engine::MeshRenderer& die, const engine::Camera& camera) {
    const engine::Mesh& mesh = *die.mesh;
    const glm::mat4 model = die.transform()->localToWorldMatrix();
    size_t best = 0;
    float bestUp = -2.0f;
    for (size_t side = 0; side * 4 + 3 < mesh.vertices.size(); ++side) {
        const glm::vec3 n = glm::normalize(glm::vec3(model * glm::vec4(mesh.normals[side * 4], 0.0f)));
        if (n.y > bestUp) {
            bestUp = n.y;
            best = side;
        }
    }
    json::Json quad = json::Json::array();
    for (size_t k = 0; k < 4; ++k) {
        const glm::vec3 world = glm::vec3(model * glm::vec4(mesh.vertices[best * 4 + k], 1.0f));
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        quad.push_back(PicturePoint({screen.x, screen.y}));
    }
    return quad;
}

// Where a screen text sits on the picture and at which pixel size it is drawn.
json::Json TextPlace(const engine::Text& text) {
    json::Json j = json::Json::object();
    j["text"] = text.text;
    const engine::RectTransform* rt = text.gameObject()->rectTransform();
    if (!rt) return j;
    const engine::Rect r = rt->ScreenRect();
    const float unitsHigh = rt->rect().height;
    j["rect"] = {std::round(r.x), std::round(static_cast<float>(engine::Screen::height) - (r.y + r.height)),
                 std::round(r.width), std::round(r.height)};
    j["font_px"] = unitsHigh > 0.0f ? std::round(static_cast<float>(text.fontSize) * r.height / unitsHigh) : 0.0f;
    return j;
}

bool DiceLanded() {
    const OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
    const OfflineSceneManager3D* manager = OfflineSceneManager3D::instance;
    if (!ui || !manager || ui->currentView != "dice" || !ui->UpperLeftDiceParentObject ||
        !ui->UpperLeftDiceParentObject->activeSelf())
        return false;
    for (const engine::Animator* die : manager->diceAnimators) {
        if (!die) return false;
        const auto info = die->GetCurrentAnimatorStateInfo(0);
        if (die->currentState().rfind("Result", 0) != 0 || info.normalizedTime < 1.0f) return false;
    }
    return true;
}

bool PaidOut() {
    const OfflineSceneDealer3D* dealer = OfflineSceneDealer3D::instance;
    return dealer && dealer->netGain && dealer->netGain->activeSelf();
}

class Demo {
public:
    Demo(const DemoOptions& options, std::ostream& out) : options_(options), out_(out) {}

    int Run() {
        std::error_code ec;
        const fs::path dir(options_.dir);
        fs::create_directories(dir, ec);
        if (!options_.docsDir.empty()) fs::create_directories(options_.docsDir, ec);

        engine::Harness harness;  // a clock of its own: the visit replays the same way from a seed
        std::string why;
        fe_ = CreateOffscreenFrontEnd(options_.width, options_.height, &why, true);
        if (!fe_) {
            out_ << "{\"error\":" << json::Json(std::string("no offscreen OpenGL context: ") + why).dump() << "}\n";
            return 1;
        }
        scenes::PrepareFreshProfile((dir / "profile" / "prefs.json").string(), options_.table, options_.seed);
        // The demo is a diagnostic run: its log (standard error) keeps every line, whatever the
        // shipped settings say.
        Settings::Global().Set("client.logActive", true);
        const int64_t balanceStart = LocalPlayer::balance;
        RegisterGameScenes();
        // Nobody watches the frames between the screenshots: only those are drawn.
        engine::Engine::SetRenderCallback([this] { Watch(); });
        engine::SceneManager::LoadScene(kFirstScene);

        scenes::ScriptedPlayer player(harness, options_.seed, kFps);
        // The first splash, its bar part-way.
        player.WaitUntil([] { return engine::SceneManager::GetActiveScene().name == kFirstScene; }, 5.0);
        player.WaitUntil(
            [] { return GameVar::SplashText >= 12 || engine::SceneManager::GetActiveScene().name != kFirstScene; },
            20.0);
        Shot("splash");
        player.onStage = [&](const std::string& stage) {
            player.Frames(stage == "chips_down" ? 2 : 6);  // let the screen settle
            const std::string shot = stage == "chips_down" ? "betting" : stage;
            Shot(shot);
            if (shot == options_.holdAt && round_ <= 1) Hold(harness);
        };

        int played = 0;
        std::string stopped;
        if (!player.EnterTable(options_.table)) {
            stopped = player.lastError();
        } else {
            for (int i = 1; i <= options_.rounds && !engine::Application::quitRequested(); ++i) {
                round_ = i;
                diceShot_ = payoutShot_ = false;
                settle_ = 0;
                auto record = player.PlayRound(i);
                if (!record) {
                    stopped = "round " + std::to_string(i) + ": " + player.lastError();
                    break;
                }
                ++played;
                out_ << scenes::RoundJson(*record) << '\n';
                out_.flush();
            }
            // A game closed at the table has settled it already; nobody is left to leave it.
            if (!engine::Application::quitRequested() && !player.Leave() && stopped.empty())
                stopped = player.lastError();
        }
        if (engine::Application::quitRequested() && stopped.empty()) stopped = "the game was closed";
        json::Json summary = json::Json::object();
        summary["rounds"] = played;
        summary["rounds_asked"] = options_.rounds;
        summary["balance_start"] = balanceStart;
        summary["balance_end"] = static_cast<int64_t>(LocalPlayer::balance);
        summary["screenshots"] = shots_;
        summary["dir"] = dir.string();
        summary["stopped"] = stopped;
        json::Json wrapper = json::Json::object();
        wrapper["summary"] = summary;
        out_ << wrapper.dump() << '\n';
        out_.flush();
        engine::Engine::SetRenderCallback(nullptr);
        fe_.reset();
        return played == options_.rounds && stopped.empty() ? 0 : 1;
    }

private:
    // The player stops; the game runs on in real time until it is closed.
    void Hold(engine::Harness& harness) {
        using Clock = std::chrono::steady_clock;
        while (!engine::Application::quitRequested()) {
            const auto start = Clock::now();
            harness.Frame(1.0 / kFps);
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFps)));
        }
    }

    // After every frame: a quit signal asks the game to end; the round's dice once they rest,
    // the payout once it shows.
    void Watch() {
        HonourQuitSignal();
        if (round_ == 0) return;
        if (!diceShot_ && DiceLanded()) {
            if (++settle_ >= 4) {
                diceShot_ = true;
                settle_ = 0;
                Shot("dice");
            }
        } else if (diceShot_ && !payoutShot_ && PaidOut()) {
            if (++settle_ >= static_cast<int>(kFps * 0.8)) {
                payoutShot_ = true;
                Shot("payout");
            }
        }
    }

    void Shot(const std::string& stage) {
        const std::string file = round_ <= 1 ? stage + ".png" : stage + "-" + std::to_string(round_) + ".png";
        // What a player sees at this moment of the frame.
        fe_->BeginFrame();
        fe_->DrawFrame();
        fe_->EndFrame();
        const render::Image picture = fe_->Screenshot();
        const fs::path path = fs::path(options_.dir) / file;
        if (!picture.WritePng(path.string())) return;
        json::Json j = json::Json::object();
        j["shot"] = stage;
        j["round"] = round_;
        j["file"] = path.string();
        j["scene"] = engine::SceneManager::GetActiveScene().name;
        j["width"] = picture.width();
        j["height"] = picture.height();
        j["balance"] = static_cast<int64_t>(LocalPlayer::balance);
        if (const OfflineSicBoTable3D* table = OfflineSicBoTable3D::instance) j["table_stakes"] = table->totalbetvalue;
        if (const OfflineSceneUI3D* ui = OfflineSceneUI3D::instance) {
            j["view"] = ui->currentView;
            if (ui->playerMoneyText) j["header"] = TextPlace(*ui->playerMoneyText);
        }
        if (stage == "dice") AddDice(j);
        out_ << j.dump() << '\n';
        out_.flush();
        ++shots_;
        if (!options_.docsDir.empty() && round_ <= 1) {
            const int w = options_.docsWidth;
            const int h = picture.width() > 0 ? w * picture.height() / picture.width() : w;
            picture.Resized(w, h).WritePng((fs::path(options_.docsDir) / file).string());
        }
    }

    void AddDice(json::Json& j) const {
        const OfflineSceneManager3D* manager = OfflineSceneManager3D::instance;
        const engine::Camera* camera = engine::Camera::main();
        if (!manager || !camera) return;
        json::Json faces = json::Json::array();
        for (const engine::Animator* die : manager->diceAnimators) {
            const auto* renderer = die ? die->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
            if (!renderer || !renderer->mesh) continue;
            faces.push_back(TopFaceQuad(*renderer, *camera));
        }
        j["die_top_faces"] = faces;
    }

    const DemoOptions& options_;
    std::ostream& out_;
    std::unique_ptr<render::FrontEnd> fe_;
    int round_ = 0;
    bool diceShot_ = false, payoutShot_ = false;
    int settle_ = 0;
    int shots_ = 0;
};

}  // namespace

int RunDemo(const DemoOptions& options, std::ostream& out) {
    engine::LogSink previous = engine::SetLogSink([](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    const int result = Demo(options, out).Run();
    engine::SetLogSink(previous);
    return result;
}

}  // namespace sicbo::app
