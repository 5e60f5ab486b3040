#pragma once
// The desktop game in a test: the offscreen front end (Mesa), a fresh profile able to sit at
// the first table, the home and single-player scenes registered and the home scene loaded,
// every engine frame drawn, and the player's mouse and keys pushed into SDL's queue as the window's
// own events. Skips where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/screen.h"
#include "engine/scene.h"
#include "render/front_end.h"
#include "scenes/autoplay.h"
#include "scenes/scene_builders.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"
#include "tests/app_e2e/window_fixture.h"

namespace sicbo::e2e {

class WindowGame : public ::testing::Test {
protected:
    static constexpr int kWidth = 1280, kHeight = 720;

    // `name` tells the profile folders of the test files apart; `seed` makes the profile;
    // the window opens at width x height.
    explicit WindowGame(std::string name, uint64_t seed = 11, int width = kWidth, int height = kHeight)
        : name_(std::move(name)), seed_(seed), width_(width), height_(height) {}

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("sicbo-e2e-" + name_ + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        harness_ = std::make_unique<engine::Harness>();
        std::string why;
        fe_ = sicbo::app::CreateOffscreenFrontEnd(width_, height_, &why);
        if (!fe_) GTEST_SKIP() << "no OpenGL context: " << why;
        UseFreshProfile((folder_ / "prefs.json").string(), 0, seed_);
        sicbo::scenes::RegisterHomeScene();
        sicbo::scenes::RegisterSinglePlayerScenes();
        DrawEveryEngineFrame(*fe_);
        engine::SceneManager::LoadScene(sicbo::scenes::kHomeScene);
    }
    void TearDown() override {
        if (harness_) engine::Engine::SetRenderCallback(nullptr);
        player_.reset();
        fe_.reset();
        harness_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // One frame: the window's events first, as the desktop loop does, then the engine drawing.
    void Frame() {
        fe_->PumpEvents();
        harness_->Frame(1.0 / 40.0);
    }

    // A left-button press or release at a window point (top-left origin, as SDL reports it).
    static void PushButton(Uint32 type, glm::vec2 windowPoint) {
        PushMouseButton(type == SDL_MOUSEBUTTONDOWN, windowPoint);
    }

    // Where a point of a layout file (reference size `reference`) on the felt at `pose` appears
    // in the window through camera (top-left origin, as SDL reports the mouse).
    static glm::vec2 WindowPointOf(glm::vec2 file, glm::vec2 reference, const Zarnix::Scripts::FeltPose& pose,
                                   const engine::Camera& camera) {
        const glm::vec3 world = pose.LocalToWorld(Zarnix::Scripts::FileToLocal(file, reference));
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        EXPECT_GT(screen.z, 0.0f);
        return glm::vec2(screen.x, static_cast<float>(engine::Screen::height) - screen.y);
    }

    // A key pressed and released.
    static void PushKey(SDL_Keycode key) { PushKeyPress(key); }

    std::string name_;
    uint64_t seed_;
    int width_, height_;
    std::filesystem::path folder_;
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<render::FrontEnd> fe_;
    std::unique_ptr<sicbo::scenes::ScriptedPlayer> player_;
};

}  // namespace sicbo::e2e
