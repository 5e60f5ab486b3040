/*
 * Turns the window's SDL events into calls on the engine's input, screen and application classes.
 * Pump runs the path: it refreshes the window and drawable sizes, switches text input on or off,
 * then translates each queued SDL event into a WindowEvent and hands it to Apply, which does the
 * injecting. The sizes must be current before events are applied, because ToScreen scales pointer
 * positions by them. Requests for a redraw, a screenshot or quitting are kept as flags that the
 * caller reads afterwards.
 */
#include "render/input_bridge.h"

#include <SDL2/SDL.h>

#include "engine/application.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "render/render_context.h"

namespace render {

using engine::KeyCode;

// Letters and digits are mapped by their offset in a range, the other keys one by one. A key
// without a mapping becomes None, which Apply drops.
engine::KeyCode KeyFromSdl(int32_t k) {
    // Needs KeyCode's letters to be consecutive, as SDL's are: SDLK_c is SDLK_a + 2 and so becomes
    // A + 2.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    switch (k) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return KeyCode::Escape;  // a phone's back key is the game's back key
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// Sizes are held at 1 or more, so a window reported as 0 × 0 can't make ToScreen divide by zero.
void InputBridge::SetWindowSize(int ww, int wh, int dw, int dh) {
    window_ = {std::max(1, ww), std::max(1, wh)};
    drawable_ = {std::max(1, dw), std::max(1, dh)};
}

// With a 1280 × 720 window and a 2560 × 1440 drawable the scale is 2, so the point (100, 50)
// becomes (200, 1440 - 100) = (200, 1340).
glm::vec2 InputBridge::ToScreen(glm::vec2 p) const {
    glm::vec2 scale = drawable_ / window_;
    return {p.x * scale.x, drawable_.y - p.y * scale.y};
}

// Needs no SDL state, only the sizes stored earlier. Each event applied asks for a redraw, even
// one that is then ignored, such as a second finger or an unmapped key.
void InputBridge::Apply(const WindowEvent& e) {
    redrawAsked_ = true;
    using K = WindowEvent::Kind;
    switch (e.kind) {
        case K::PointerDown: engine::Input::InjectPointerDown(ToScreen(e.position), e.button); break;
        case K::PointerUp: engine::Input::InjectPointerUp(ToScreen(e.position), e.button); break;
        case K::PointerMove: engine::Input::InjectPointerMove(ToScreen(e.position)); break;
        case K::Scroll: engine::Input::InjectScroll(e.scroll); break;
        // Fingers arrive as fractions of the window, so they are first multiplied up to window
        // points and then share ToScreen with the mouse. In a 1280 × 720 window with an equal
        // drawable, (0.5, 0.25) is the point (640, 180) and the pixel (640, 540).
        case K::FingerDown:
        case K::FingerUp:
        case K::FingerMove: {
            // Only the first finger on the glass is the pointer; others are ignored until it lifts.
            glm::vec2 p = ToScreen(e.position * window_);
            if (e.kind == K::FingerDown) {
                // A further finger must not overwrite finger_, or the lift of the first one would
                // no longer match and the pointer would stay down.
                if (fingerDown_) break;
                fingerDown_ = true;
                finger_ = e.finger;
                engine::Input::InjectPointerDown(p, 0);
            } else if (fingerDown_ && e.finger == finger_) {
                if (e.kind == K::FingerMove) {
                    engine::Input::InjectPointerMove(p);
                } else {
                    // A finger still resting on the glass does not take over now: its moves fail
                    // the test on fingerDown_, so the pointer stays up until a new FingerDown.
                    fingerDown_ = false;
                    engine::Input::InjectPointerUp(p, 0);
                }
            }
            break;
        }
        case K::KeyDown:
            if (e.key != KeyCode::None) engine::Input::InjectKeyDown(e.key);
            break;
        case K::KeyUp:
            if (e.key != KeyCode::None) engine::Input::InjectKeyUp(e.key);
            break;
        case K::Text:
            if (!e.text.empty()) engine::Input::InjectText(e.text);
            break;
        case K::Resized:
            // An empty size is ignored, so the last usable resolution stays in force. Only the
            // drawable changes here; Pump updates the window's size in points.
            if (e.width > 0 && e.height > 0) {
                drawable_ = {e.width, e.height};
                engine::Screen::SetResolution(e.width, e.height);
            }
            break;
        case K::Background: engine::Application::NotifyPause(true); break;
        case K::Foreground: engine::Application::NotifyPause(false); break;
        case K::FocusGained: engine::Application::NotifyFocus(true); break;
        case K::FocusLost: engine::Application::NotifyFocus(false); break;
        case K::Quit:
            // Nothing clears this flag, so Pump returns false from here on.
            quit_ = true;
            engine::Application::Quit();
            break;
    }
}

bool InputBridge::Pump(RenderContext& context) {
    auto* window = static_cast<SDL_Window*>(context.nativeWindow());
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    // Offscreen, the context's size stands for both window and drawable. The scale is then 1 and
    // ToScreen only flips y.
    if (context.offscreen())
        SetWindowSize(context.width(), context.height(), context.width(), context.height());
    else
        SetWindowSize(ww, wh, context.width(), context.height());
    // A phone shows its keyboard only while a field is being edited.
    bool wantText = engine::UI::focusedInputField() != nullptr;
    // SDL is called only when the wish changes. textInput_ starts out true, so the first call
    // without a focused field stops text input.
    if (wantText != textInput_) {
        if (wantText)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textInput_ = wantText;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A fresh event for each turn of the loop, so no text, key or finger is left over from the
        // one before.
        WindowEvent e;
        using K = WindowEvent::Kind;
        // Left is 0 and right is 1; the middle button and any extra ones are all reported as 2.
        auto mouseButton = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : 2; };
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // In this switch, continue fetches the next SDL event without reaching Apply,
                // while break goes on to it. Letting SDL's imitation mouse through would inject
                // each touch twice.
                if (ev.button.which == SDL_TOUCH_MOUSEID) continue;  // the finger events carry touches
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::PointerDown : K::PointerUp;
                e.position = {ev.button.x, ev.button.y};
                e.button = mouseButton(ev.button.button);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) continue;
                e.kind = K::PointerMove;
                e.position = {ev.motion.x, ev.motion.y};
                break;
            case SDL_MOUSEWHEEL:
                e.kind = K::Scroll;
                e.scroll = ev.wheel.preciseY;
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                e.kind = ev.type == SDL_FINGERDOWN ? K::FingerDown
                         : ev.type == SDL_FINGERUP ? K::FingerUp
                                                   : K::FingerMove;
                e.position = {ev.tfinger.x, ev.tfinger.y};
                e.finger = ev.tfinger.fingerId;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key injects a single key down; the repeats the system sends are dropped.
                if (ev.key.repeat) continue;
                // Both press and release are swallowed, so the engine never gets a release without
                // its press. Only the press sets the request.
                if (ev.key.keysym.sym == SDLK_F12) {
                    if (ev.type == SDL_KEYDOWN) screenshotAsked_ = true;
                    continue;
                }
                e.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
                e.key = KeyFromSdl(ev.key.keysym.sym);
                break;
            case SDL_TEXTINPUT:
                e.kind = K::Text;
                e.text = ev.text.text;
                break;
            case SDL_WINDOWEVENT:
                // Shown, exposed, resized, moved to the front: the window's pixels may be gone.
                redrawAsked_ = true;
                // The redraw flag is raised before this switch because window events without a
                // case here, such as exposed, skip Apply.
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // The context is brought up to date before its size is read. The window's
                        // size in points is then read again as well, so pointer events later in
                        // the same queue are scaled by the new sizes.
                        context.SyncDrawableSize();
                        e.kind = K::Resized;
                        e.width = context.width();
                        e.height = context.height();
                        SDL_GetWindowSize(window, &ww, &wh);
                        SetWindowSize(ww, wh, e.width, e.height);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED: e.kind = K::Background; break;
                    case SDL_WINDOWEVENT_RESTORED: e.kind = K::Foreground; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = K::FocusGained; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = K::FocusLost; break;
                    // The window's close button: the game ends, as on SDL_QUIT (which SDL
                    // also sends when its last window closes; the game quits once).
                    case SDL_WINDOWEVENT_CLOSE: e.kind = K::Quit; break;
                    default: continue;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND: e.kind = K::Background; break;
            case SDL_APP_DIDENTERFOREGROUND: e.kind = K::Foreground; break;
            case SDL_QUIT: e.kind = K::Quit; break;
            default: continue;
        }
        Apply(e);
    }
    return !quit_;
}

}  // namespace render
