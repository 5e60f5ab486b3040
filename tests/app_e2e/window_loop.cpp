/*
 * Runs the game's desktop loop inside a test, feeding it SDL input and reading results back from
 * live engine objects. Mouse and key calls only queue events, which take effect in the next
 * Frame(). Point lookups flip the engine's coordinates into window points, so their results can go
 * straight into Click. RunUntil joins the two sides by stepping frames until a condition holds,
 * and EnterTable chains such waits and clicks. Frame() dereferences the front end, so ok() has to
 * be checked before Start.
 */
#include "tests/app_e2e/window_loop.h"

#include <gtest/gtest.h>

#include "app/desktop_internal.h"
#include "app/first_scene.h"
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "shell/exit_dialog.h"
#include "single/offline_sicbo_table_3d.h"
#include "tablegui/table_gui.h"
#include "tests/app_e2e/window_fixture.h"

namespace sicbo::e2e {

WindowLoop::WindowLoop(int width, int height) : width_(width), height_(height) {
    harness_ = std::make_unique<engine::Harness>();
    fe_ = app::CreateOffscreenFrontEnd(width, height, &why_);
    // Leaving here keeps the render callback uninstalled, as its lambda dereferences fe_.
    if (!fe_) return;
    // The game's own drawing: the render callback of RunDesktop, drawing only frames that
    // changed.
    fe_->DrawOnlyChanges(true);
    // The lambda holds a raw this, so it must be detached before this object goes away.
    engine::Engine::SetRenderCallback([this] { fe_->DrawFrame(); });
    // Nothing left over from another test in SDL's queue.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

WindowLoop::~WindowLoop() {
    // Detached first, so nothing during the reset below can draw through a front end being torn
    // down.
    engine::Engine::SetRenderCallback(nullptr);
    // Objects go before the front end whose textures they may hold; the harness resets the engine.
    engine::Engine::Reset();
    fe_.reset();
    harness_.reset();
}

void WindowLoop::UseFreshProfile(const std::string& prefsPath, int table, uint64_t seed) {
    e2e::UseFreshProfile(prefsPath, table, seed);
}

void WindowLoop::Start(const std::string& firstScene) {
    app::RegisterGameScenes();
    engine::SceneManager::LoadScene(firstScene);
    Frame();
}

bool WindowLoop::Frame() {
    const double dt = 1.0 / kFps;
    // The clock moves by the same step the frame gets, so wall-clock rules and per-frame movement
    // stay in agreement.
    harness_->clock().Advance(dt);
    return app::DesktopFrame(*fe_, dt);
}

void WindowLoop::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

bool WindowLoop::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
    // The condition is tested before the time limit, so one that already holds costs no frame and
    // one met by the last frame still counts. A limit of 2.0 s allows about 80 frames.
    for (double t = 0.0; !pred(); t += 1.0 / kFps) {
        if (t >= maxSeconds) return false;
        Frame();
    }
    return true;
}

void WindowLoop::MoveMouse(glm::vec2 p) {
    // SDL motion events also carry relative movement: going from (100, 50) to (130, 40) reports
    // (30, -10).
    const glm::vec2 moved = p - mouse_;
    mouse_ = p;
    PushMouseMotion(p, moved);
}

void WindowLoop::MouseButton(bool down, glm::vec2 p) {
    // No motion event is sent here, but the position is kept so that the next MoveMouse measures
    // from it.
    mouse_ = p;
    PushMouseButton(down, p);
}

void WindowLoop::Click(glm::vec2 p) {
    MoveMouse(p);
    MouseButton(true, p);
    MouseButton(false, p);
    Frame();
}

void WindowLoop::SlowClick(glm::vec2 p, int heldFrames) {
    MoveMouse(p);
    MouseButton(true, p);
    Frames(heldFrames);
    MouseButton(false, p);
    Frame();
}

void WindowLoop::Key(bool down, SDL_Keycode key) { PushKey(down, key); }

void WindowLoop::PressKey(SDL_Keycode key) {
    Key(true, key);
    Frame();
    Key(false, key);
    Frame();
}

// Only y flips: in a 720-high screen, y = 700 becomes 20. Applying it twice gives the first point
// back, so it serves both directions.
glm::vec2 WindowLoop::ToWindow(glm::vec2 s) const { return {s.x, static_cast<float>(engine::Screen::height) - s.y}; }

std::optional<glm::vec2> WindowLoop::ObjectPoint(const std::string& objectName) const {
    engine::GameObject* go = engine::GameObject::Find(objectName);
    if (!go || !go->activeInHierarchy() || !go->rectTransform()) return std::nullopt;
    return ToWindow(go->rectTransform()->ScreenCenter());
}

glm::vec2 WindowLoop::ButtonPoint(const std::string& objectName) const {
    const auto p = ObjectPoint(objectName);
    EXPECT_TRUE(p.has_value()) << "\"" << objectName << "\" is not on the window";
    // The failure above is not fatal, so callers still need a usable point.
    return p.value_or(glm::vec2(width_ / 2.0f, height_ / 2.0f));
}

std::optional<glm::vec2> WindowLoop::SpotPoint(const std::string& key) const {
    const OfflineSicBoTable3D* table = OfflineSicBoTable3D::instance;
    const engine::Camera* cam = engine::Camera::main();
    if (!table || !table->tableGUI || !cam) return std::nullopt;
    const auto p = table->tableGUI->ScreenPointOfSpot(key, *cam);
    if (!p) return std::nullopt;
    return ToWindow(*p);
}

std::optional<glm::vec2> WindowLoop::DialogButtonPoint(const std::string& button) const {
    engine::Modal* front = engine::Modal::front();
    if (!front) return std::nullopt;
    engine::Transform* t = front->transform()->Find(button);
    if (!t || !t->gameObject()->activeInHierarchy() || !t->rectTransform()) return std::nullopt;
    return ToWindow(t->rectTransform()->ScreenCenter());
}

std::string WindowLoop::SceneName() const { return engine::SceneManager::GetActiveScene().name; }

int WindowLoop::OpenDialogs() const {
    int n = 0;
    for (const ExitDialog* d : engine::FindObjectsOfType<ExitDialog>())
        if (d->gameObject()->alive() && d->isActiveAndEnabled()) ++n;
    return n;
}

bool WindowLoop::TableReady() const {
    // The scripted player's own test of a table ready for bets (it reads, it does not play).
    scenes::ScriptedPlayer reader(*harness_, 0, kFps);
    return reader.TableReady();
}

bool WindowLoop::EnterTable(int table) {
    if (!RunUntil([this] { return SceneName() == scenes::kHomeScene && ObjectPoint("OfflineButton"); }, 30.0)) {
        error_ = "the home screen did not open";
        return false;
    }
    Frames(2);
    Click(*ObjectPoint("OfflineButton"));
    const std::string entry = "table" + std::to_string(table);
    if (!RunUntil([&] { return ObjectPoint(entry).has_value(); }, 2.0)) {
        error_ = "the lobby did not open";
        return false;
    }
    // The wait above has just seen this entry and no frame has run since, so the optional holds a
    // value.
    Click(*ObjectPoint(entry));
    if (!RunUntil([this] { return SceneName() == scenes::kSinglePlayerScene && OfflineSicBoTable3D::instance; },
                  30.0)) {
        error_ = "the lobby did not open table " + std::to_string(table);
        return false;
    }
    if (!RunUntil([this] { return TableReady(); }, 30.0)) {
        error_ = "the table did not open for bets";
        return false;
    }
    return true;
}

}  // namespace sicbo::e2e
