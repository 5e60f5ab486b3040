#pragma once
// Pointer and keyboard input of the current frame.
//
// The front end (or a test) injects events at any time; at the start of each frame they are
// applied in order, so "down this frame" / "up this frame" flags hold for exactly one frame.
// A tap injected between two frames (down and up) shows as both down and up in one frame.
// Screen points: pixels, origin lower left, y up.
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Camera;
class RectTransform;

enum class KeyCode {
    None,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    Delete,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

class Input {
public:
    // Primary pointer is button 0 (left mouse or the first touch).
    static bool GetMouseButtonDown(int button = 0);
    static bool GetMouseButton(int button = 0);
    static bool GetMouseButtonUp(int button = 0);
    static glm::vec2 mousePosition();
    // How far the pointer moved this frame.
    static glm::vec2 mouseDelta();
    static float mouseScrollDelta();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // Text typed this frame (UTF-8), for focused input fields.
    static const std::string& inputString();
    static bool anyKeyDown();

    // Injection (front end, tests). Buttons 0..2.
    static void InjectPointerDown(glm::vec2 screenPoint, int button = 0);
    static void InjectPointerUp(glm::vec2 screenPoint, int button = 0);
    static void InjectPointerMove(glm::vec2 screenPoint);
    static void InjectScroll(float delta);
    static void InjectKeyDown(KeyCode key);
    static void InjectKeyUp(KeyCode key);
    static void InjectText(const std::string& utf8);

    // The keys of this frame are taken (a modal dialog had them): until the next frame the
    // key queries answer false and the typed text is empty. The pointer is untouched.
    static void SwallowKeys();

    // Engine internals: apply queued events for the new frame; clear everything.
    static void BeginFrame();
    static void Reset();
};

// Converts a screen point to a point in the rectangle's local space (relative to its pivot).
// camera: the camera that shows the rectangle (nullptr for an overlay canvas). Returns false
// when the point's ray does not meet the rectangle's plane.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                        glm::vec2& localPoint);

}  // namespace engine
