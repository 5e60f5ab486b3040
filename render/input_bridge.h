#pragma once
// Window events into the engine: mouse and the first finger drive the primary pointer,
// Escape (and a phone's back key) the back key, typed text the focused input field; a
// resized drawable sets Screen's size; going to the background pauses the application; the
// window's close button asks the application to quit.
//
// Positions arrive in window coordinates (origin top left, y down, in window points) and
// reach the engine as screen pixels (origin lower left, y up), scaled for high-density
// displays where the drawable has more pixels than the window has points.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/input.h"

namespace render {

class RenderContext;

struct WindowEvent {
    enum class Kind {
        PointerDown,
        PointerUp,
        PointerMove,
        Scroll,
        FingerDown,
        FingerUp,
        FingerMove,
        KeyDown,
        KeyUp,
        Text,
        Resized,
        Background,
        Foreground,
        FocusGained,
        FocusLost,
        Quit
    };
    Kind kind = Kind::PointerMove;
    glm::vec2 position{0.0f};  // window points; fingers: 0..1 of the window
    int button = 0;            // 0 primary, 1 secondary, 2 middle
    int64_t finger = 0;
    float scroll = 0.0f;
    engine::KeyCode key = engine::KeyCode::None;
    std::string text;
    int width = 0, height = 0;  // Resized: the drawable in pixels
};

class InputBridge {
public:
    // Window size in points and drawable size in pixels.
    void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    void Apply(const WindowEvent& e);
    // Reads every waiting event of the window and applies it. False once quit was asked for.
    bool Pump(RenderContext& context);
    bool quitRequested() const { return quit_; }
    // F12 asks for a screenshot (the game itself never sees the key); true once per press.
    bool TakeScreenshotRequest() {
        const bool asked = screenshotAsked_;
        screenshotAsked_ = false;
        return asked;
    }

    // Anything the window reported since the last call (input, and window events: shown,
    // exposed, resized, focus): the next frame is drawn afresh, whatever it shows.
    bool TakeRedrawRequest() {
        const bool asked = redrawAsked_;
        redrawAsked_ = false;
        return asked;
    }

    // Window points (top-left origin) to engine screen pixels (bottom-left origin).
    glm::vec2 ToScreen(glm::vec2 windowPoint) const;

private:
    glm::vec2 window_{1280, 720};
    glm::vec2 drawable_{1280, 720};
    bool fingerDown_ = false;
    int64_t finger_ = 0;
    bool quit_ = false;
    bool textInput_ = true;
    bool screenshotAsked_ = false;
    bool redrawAsked_ = false;
};

// The engine's key for an SDL key code (SDL_Keycode as an int); None for keys the game
// does not read.
engine::KeyCode KeyFromSdl(int32_t sdlKey);

}  // namespace render
