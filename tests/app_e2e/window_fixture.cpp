/*
 * Turns window points, keys and text into SDL events on the queue. Each event starts zeroed, so a
 * field left unset, such as a click's window ID, goes in as 0. The press-and-release helpers queue
 * down before up.
 */
#include "tests/app_e2e/window_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine_loop.h"
#include "player/game_var.h"
#include "scenes/autoplay.h"

namespace sicbo::e2e {
namespace {

// SDL returns 0 for a filtered event and a negative number on error; the assertion returns from
// Push alone, so its caller runs on.
void Push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Halves round away from zero: 10.5 becomes 11, where a plain cast gives 10.
int Pixel(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

void UseFreshProfile(const std::string& prefsPath, int table, uint64_t seed) {
    scenes::PrepareFreshProfile(prefsPath, table, seed);
    GameVar::IsLogActive = false;
}

void DrawEveryEngineFrame(render::FrontEnd& fe) {
    // The callback keeps a reference to fe, so it has to be cleared before fe is destroyed.
    engine::Engine::SetRenderCallback([&fe] {
        fe.BeginFrame();
        fe.DrawFrame();
        fe.EndFrame();
    });
}

void PushMouseMotion(glm::vec2 p, glm::vec2 moved) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = 0;  // a mouse, not a touch
    e.motion.x = Pixel(p.x);
    e.motion.y = Pixel(p.y);
    e.motion.xrel = Pixel(moved.x);
    e.motion.yrel = Pixel(moved.y);
    Push(e);
}

void PushMouseButton(bool down, glm::vec2 p) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = 0;  // a mouse, not a touch
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = Pixel(p.x);
    e.button.y = Pixel(p.y);
    Push(e);
}

void PushClick(glm::vec2 p) {
    PushMouseButton(true, p);
    PushMouseButton(false, p);
}

void PushKey(bool down, SDL_Keycode key) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    Push(e);
}

void PushKeyPress(SDL_Keycode key) {
    PushKey(true, key);
    PushKey(false, key);
}

void PushText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The limit counts bytes, not characters, and is strict because copy writes no terminator: the
    // zeroed byte after the text ends it.
    ASSERT_LT(utf8.size(), sizeof(e.text.text));
    utf8.copy(e.text.text, utf8.size());
    Push(e);
}

void PushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
}

void PushWindowClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = 1;
    Push(e);
}

}  // namespace sicbo::e2e
