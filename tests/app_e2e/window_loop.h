#pragma once
// The game's desktop frame loop under a test: offscreen on SDL's offscreen video driver, each
// frame is the one the game runs (sicbo::app::DesktopFrame: SDL's events pumped into the
// engine, the engine's tick, the drawing), and what a person does is pushed into SDL's own
// event queue as mouse motion, button and key events at window points (top-left origin, as
// SDL reports the mouse). The wall clock is a manual one moving 1/40 s a frame, so time-based
// game rules run the same on any machine.
//
//   WindowLoop loop;
//   if (!loop.ok()) GTEST_SKIP() << loop.why();
//   loop.UseFreshProfile(folder / "prefs.json");
//   loop.Start(sicbo::scenes::kHomeScene);
//   ASSERT_TRUE(loop.EnterTable(0)) << loop.lastError();
//   loop.Click(loop.ButtonPoint("BackButton"));
#include <SDL2/SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/engine_loop.h"
#include "render/front_end.h"
#include "render/image.h"

namespace sicbo::e2e {

class WindowLoop {
public:
    static constexpr double kFps = 40.0;

    explicit WindowLoop(int width = 1280, int height = 720);
    ~WindowLoop();
    WindowLoop(const WindowLoop&) = delete;
    WindowLoop& operator=(const WindowLoop&) = delete;

    // False (with the reason) when no offscreen OpenGL context could be made: skip the test.
    bool ok() const { return fe_ != nullptr; }
    const std::string& why() const { return why_; }

    // A fresh profile in the preference file at prefsPath that can sit at the given table.
    void UseFreshProfile(const std::string& prefsPath, int table = 0, uint64_t seed = 11);
    // Registers every scene the game loads (as the game does) and loads the first one:
    // "FirstScene" runs the real start-up, "HomeScene" starts at the home screen.
    void Start(const std::string& firstScene);

    // ---- Frames ----
    // One frame of the game's loop; false when the loop would end (window closed, game quit).
    bool Frame();
    void Frames(int count);
    // Frames until pred holds; false after maxSeconds of game time.
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

    // ---- What a person does (real SDL events, handled in the next frame) ----
    // Moves the mouse there, presses and releases the left button, then one frame: a quick
    // click, down and up landing in the same frame.
    void Click(glm::vec2 windowPoint);
    // The same click spread over frames: press, `heldFrames` frames, release, one frame.
    void SlowClick(glm::vec2 windowPoint, int heldFrames = 2);
    void MoveMouse(glm::vec2 windowPoint);
    void MouseButton(bool down, glm::vec2 windowPoint);
    // A key pressed for one frame and released (one more frame): SDLK_ESCAPE, SDLK_AC_BACK...
    void PressKey(SDL_Keycode key);
    void Key(bool down, SDL_Keycode key);

    // ---- Where things are on the window ----
    // Engine screen point (lower-left origin) to window point and back.
    glm::vec2 ToWindow(glm::vec2 screenPoint) const;
    // The centre of the active UI object with that name (a button, a panel); nullopt when
    // none is showing.
    std::optional<glm::vec2> ObjectPoint(const std::string& objectName) const;
    // ObjectPoint, with a test failure when it is not showing (the window centre then).
    glm::vec2 ButtonPoint(const std::string& objectName) const;
    // The centre of a bet spot of the single-player table where the camera shows it now.
    std::optional<glm::vec2> SpotPoint(const std::string& key) const;
    // The window point of a dialog's button ("Yes", "No", "Ok") in the front-most dialog.
    std::optional<glm::vec2> DialogButtonPoint(const std::string& button) const;

    // ---- Game states the tests read ----
    // The name of the active scene.
    std::string SceneName() const;
    // How many dialogs are open (each dialog's behaviour, alive and active).
    int OpenDialogs() const;
    // From the home screen through the lobby to table `table`, by clicks on the window,
    // until the table takes bets. False with lastError() when a step did not happen.
    bool EnterTable(int table);
    // The table takes bets, the chips have landed and the camera rests on the felt.
    bool TableReady() const;
    const std::string& lastError() const { return error_; }

    render::Image Screenshot() { return fe_->Screenshot(); }
    render::FrontEnd& frontEnd() { return *fe_; }
    engine::Harness& harness() { return *harness_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<render::FrontEnd> fe_;
    std::string why_;
    std::string error_;
    glm::vec2 mouse_{0.0f};
};

}  // namespace sicbo::e2e
