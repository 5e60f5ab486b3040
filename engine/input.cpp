/*
 * Turns input events injected from any thread into a stable picture of the mouse and keyboard for
 * one frame. The Inject functions only queue events under a mutex; BeginFrame takes the queue,
 * clears what lasted one frame and replays the events in order. The getters read the result
 * without a lock, so they belong on the thread that calls BeginFrame, after it has run for the
 * frame.
 */
#include "engine/input.h"

#include <array>
#include <mutex>
#include <vector>

namespace engine {
namespace {
constexpr int kButtons = 3;
constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);

struct Queued {
    enum class Kind { Down, Up, Move, Scroll, KeyDown, KeyUp, Text } kind;
    glm::vec2 pos{0.0f};
    int button = 0;
    float scroll = 0.0f;
    KeyCode key = KeyCode::None;
    std::string text;
};

struct InputState {
    // Guards the queue alone; the fields below it are read by the getters without locking.
    std::mutex mutex;  // injection may come from the front end's event thread
    std::vector<Queued> queue;

    std::array<bool, kButtons> held{}, down{}, up{};
    glm::vec2 position{0.0f}, lastPosition{0.0f};
    float scroll = 0.0f;
    std::array<bool, kKeys> keyHeld{}, keyDown{}, keyUp{};
    std::string text;
    bool keysSwallowed = false;
};
InputState& S() {
    static InputState s;
    return s;
}
bool ValidButton(int b) { return b >= 0 && b < kButtons; }
// Codes outside the table map to slot 0, which keeps the indexing in bounds.
size_t KeyIndex(KeyCode k) {
    auto i = static_cast<size_t>(k);
    return i < kKeys ? i : 0;
}
void Push(Queued q) {
    std::lock_guard lock(S().mutex);
    S().queue.push_back(std::move(q));
}
}  // namespace

bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().down[static_cast<size_t>(b)]; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().held[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().up[static_cast<size_t>(b)]; }
glm::vec2 Input::mousePosition() { return S().position; }
glm::vec2 Input::mouseDelta() { return S().position - S().lastPosition; }
float Input::mouseScrollDelta() { return S().scroll; }
bool Input::GetKeyDown(KeyCode k) { return !S().keysSwallowed && S().keyDown[KeyIndex(k)] && k != KeyCode::None; }
bool Input::GetKey(KeyCode k) { return !S().keysSwallowed && S().keyHeld[KeyIndex(k)] && k != KeyCode::None; }
bool Input::GetKeyUp(KeyCode k) { return !S().keysSwallowed && S().keyUp[KeyIndex(k)] && k != KeyCode::None; }
const std::string& Input::inputString() {
    static const std::string none;
    return S().keysSwallowed ? none : S().text;
}
// Mouse buttons count as well, and they still do when the keys are swallowed.
bool Input::anyKeyDown() {
    if (!S().keysSwallowed)
        for (bool d : S().keyDown)
            if (d) return true;
    for (bool d : S().down)
        if (d) return true;
    return false;
}

void Input::InjectPointerDown(glm::vec2 p, int b) {
    // Bad buttons are dropped here because BeginFrame indexes its arrays with e.button unchecked.
    if (ValidButton(b)) Push({Queued::Kind::Down, p, b, 0.0f, KeyCode::None, {}});
}
void Input::InjectPointerUp(glm::vec2 p, int b) {
    if (ValidButton(b)) Push({Queued::Kind::Up, p, b, 0.0f, KeyCode::None, {}});
}
void Input::InjectPointerMove(glm::vec2 p) { Push({Queued::Kind::Move, p, 0, 0.0f, KeyCode::None, {}}); }
void Input::InjectScroll(float d) { Push({Queued::Kind::Scroll, {}, 0, d, KeyCode::None, {}}); }
void Input::InjectKeyDown(KeyCode k) { Push({Queued::Kind::KeyDown, {}, 0, 0.0f, k, {}}); }
void Input::InjectKeyUp(KeyCode k) { Push({Queued::Kind::KeyUp, {}, 0, 0.0f, k, {}}); }
void Input::InjectText(const std::string& t) { Push({Queued::Kind::Text, {}, 0, 0.0f, KeyCode::None, t}); }
// Hides keys and text from the getters until the next BeginFrame. Held keys are still tracked, so
// a key kept down shows again in the next frame.
void Input::SwallowKeys() { S().keysSwallowed = true; }

void Input::BeginFrame() {
    InputState& s = S();
    std::vector<Queued> events;
    {
        std::lock_guard lock(s.mutex);
        // Swapping keeps the lock short; events injected during the replay wait for the next
        // frame.
        events.swap(s.queue);
    }
    s.down.fill(false);
    s.up.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.keysSwallowed = false;
    s.text.clear();
    s.scroll = 0.0f;
    // Must come before the replay, so that mouseDelta() spans all the moves of this frame.
    s.lastPosition = s.position;
    for (const Queued& e : events) {
        switch (e.kind) {
            case Queued::Kind::Down:
                s.position = e.pos;
                // Only a change from released to held sets the edge, so a repeated Down gives no
                // second press. A press and release within one frame leaves down and up both true
                // and held false.
                if (!s.held[static_cast<size_t>(e.button)]) s.down[static_cast<size_t>(e.button)] = true;
                s.held[static_cast<size_t>(e.button)] = true;
                break;
            case Queued::Kind::Up:
                s.position = e.pos;
                if (s.held[static_cast<size_t>(e.button)]) s.up[static_cast<size_t>(e.button)] = true;
                s.held[static_cast<size_t>(e.button)] = false;
                break;
            case Queued::Kind::Move: s.position = e.pos; break;
            case Queued::Kind::Scroll: s.scroll += e.scroll; break;
            case Queued::Kind::KeyDown:
                if (!s.keyHeld[KeyIndex(e.key)]) s.keyDown[KeyIndex(e.key)] = true;
                s.keyHeld[KeyIndex(e.key)] = true;
                break;
            case Queued::Kind::KeyUp:
                if (s.keyHeld[KeyIndex(e.key)]) s.keyUp[KeyIndex(e.key)] = true;
                s.keyHeld[KeyIndex(e.key)] = false;
                break;
            case Queued::Kind::Text: s.text += e.text; break;
        }
    }
    // Drag start: the delta of a press frame counts from where the press began.
    for (const Queued& e : events)
        if (e.kind == Queued::Kind::Down) {
            // Example: the pointer was at (10, 10), a press lands at (200, 50) and moves to (205,
            // 50). The delta is (5, 0), not (195, 40). Only the first press of the frame counts.
            s.lastPosition = e.pos;
            break;
        }
}

void Input::Reset() {
    InputState& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.clear();
    // Clearing the held state directly produces no up edges, so a button or key that was down does
    // not report a release.
    s.held.fill(false);
    s.down.fill(false);
    s.up.fill(false);
    s.keyHeld.fill(false);
    s.keyDown.fill(false);
    s.keyUp.fill(false);
    s.keysSwallowed = false;
    s.text.clear();
    s.scroll = 0.0f;
    s.position = s.lastPosition = glm::vec2(0.0f);
}

}  // namespace engine
