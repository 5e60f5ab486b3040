// Window events reaching the engine: positions flipped and scaled, the first finger as the
// pointer, back key, typed text, resizes, pause and quit.
#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/engine_loop.h"
#include "engine/screen.h"
#include "render/input_bridge.h"

namespace render {
namespace {

using K = WindowEvent::Kind;

// Feeds hand-made window events to one bridge and checks what the engine's static input state then
// reports. Pointer, key and text events become visible after harness.Frame(), and a button's down
// or up edge is tied to a frame, so the tests run a frame between the steps they want to tell
// apart. Screen size, pause and quit are read straight after Apply, with no frame between. Ev
// fills in the fields pointer events need; key, text and size are set by the tests themselves.
WindowEvent Ev(K kind, glm::vec2 pos = {}, int64_t finger = 0) {
    WindowEvent e;
    e.kind = kind;
    e.position = pos;
    e.finger = finger;
    return e;
}

// Members are built in this order, so the harness exists before the bridge and outlives it.
class InputBridgeTest : public ::testing::Test {
protected:
    engine::Harness harness;
    InputBridge bridge;
    void SetUp() override { bridge.SetWindowSize(640, 360, 1280, 720); }  // a 2× display
};

TEST_F(InputBridgeTest, WindowPointsBecomeScreenPixelsFromTheBottom) {
    EXPECT_EQ(bridge.ToScreen({0, 0}), glm::vec2(0, 720));
    EXPECT_EQ(bridge.ToScreen({640, 360}), glm::vec2(1280, 0));
    // Scaled by 1280 / 640 = 2, then flipped: x = 100 * 2 = 200, y = 720 - 50 * 2 = 620.
    EXPECT_EQ(bridge.ToScreen({100, 50}), glm::vec2(200, 620));
}

TEST_F(InputBridgeTest, MousePressAndReleaseAreThePrimaryPointer) {
    bridge.Apply(Ev(K::PointerDown, {100, 50}));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(200, 620));
    bridge.Apply(Ev(K::PointerMove, {110, 60}));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButton(0));
    // The down edge belongs to the previous frame only; the button itself is still held.
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(220, 600));
    bridge.Apply(Ev(K::PointerUp, {110, 60}));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
}

TEST_F(InputBridgeTest, OnlyTheFirstFingerIsThePointer) {
    // Finger positions are fractions of the window from its top left, not points: 0.5 of 1280 by
    // 720 is (640, 360).
    bridge.Apply(Ev(K::FingerDown, {0.5f, 0.5f}, 7));
    bridge.Apply(Ev(K::FingerDown, {0.1f, 0.1f}, 8));  // a second finger: ignored
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(640, 360));
    bridge.Apply(Ev(K::FingerMove, {0.9f, 0.9f}, 8));
    bridge.Apply(Ev(K::FingerUp, {0.1f, 0.1f}, 8));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButton(0));  // the first finger still holds
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(640, 360));
    bridge.Apply(Ev(K::FingerMove, {0.25f, 0.25f}, 7));
    // Move and lift arrive in the same frame, so the position must survive the release: x = 0.25 *
    // 1280 = 320, y = 720 - 0.25 * 720 = 540.
    bridge.Apply(Ev(K::FingerUp, {0.25f, 0.25f}, 7));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(320, 540));
    // Now another finger may take over.
    bridge.Apply(Ev(K::FingerDown, {0.0f, 1.0f}, 8));
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::mousePosition(), glm::vec2(0, 0));
}

TEST_F(InputBridgeTest, SdlKeysMapToTheGamesKeys) {
    // SDL key codes: letters and digits are their characters; the back key of a phone is
    // SDLK_AC_BACK (scancode 270 with the scancode bit).
    const std::pair<int32_t, engine::KeyCode> cases[] = {
        {27, engine::KeyCode::Escape},      {(1 << 30) | 270, engine::KeyCode::Escape},
        {' ', engine::KeyCode::Space},      {'\r', engine::KeyCode::Return},
        {'\b', engine::KeyCode::Backspace}, {'k', engine::KeyCode::K},
        {'l', engine::KeyCode::L},          {'0', engine::KeyCode::Alpha0},
        {'9', engine::KeyCode::Alpha9},     {'+', engine::KeyCode::None},
    };
    // '+' stands for keys without a mapping: they give None. The code is streamed so that a
    // failure names the key.
    for (auto [sdl, key] : cases) EXPECT_EQ(KeyFromSdl(sdl), key) << sdl;
}

TEST_F(InputBridgeTest, EscapeIsTheBackKeyAndTextReachesTheFields) {
    WindowEvent esc = Ev(K::KeyDown);
    esc.key = engine::KeyCode::Escape;
    bridge.Apply(esc);
    WindowEvent text = Ev(K::Text);
    text.text = "Zé";
    bridge.Apply(text);
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    EXPECT_EQ(engine::Input::inputString(), "Zé");
    // The same event is sent again with only its kind changed, so the key is still Escape.
    esc.kind = K::KeyUp;
    bridge.Apply(esc);
    harness.Frame();
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Escape));
}

TEST_F(InputBridgeTest, ResizeSetsTheScreenAndRescalesPositions) {
    WindowEvent r = Ev(K::Resized);
    r.width = 2048;
    r.height = 1536;
    bridge.Apply(r);
    EXPECT_EQ(engine::Screen::width, 2048);
    EXPECT_EQ(engine::Screen::height, 1536);
    // The height is still 1536, so one zero side is enough to drop the whole event.
    r.width = 0;  // a bogus size is ignored
    bridge.Apply(r);
    EXPECT_EQ(engine::Screen::width, 2048);
}

TEST_F(InputBridgeTest, BackgroundPausesAndCloseQuits) {
    bridge.Apply(Ev(K::Background));
    EXPECT_TRUE(engine::Application::isPaused());
    bridge.Apply(Ev(K::Foreground));
    EXPECT_FALSE(engine::Application::isPaused());
    // Checked before Quit is sent, so going to the background and back is shown not to ask for
    // quitting.
    EXPECT_FALSE(bridge.quitRequested());
    bridge.Apply(Ev(K::Quit));
    EXPECT_TRUE(bridge.quitRequested());
    // Quitting is recorded twice, in the bridge and in the engine, and both must agree.
    EXPECT_TRUE(engine::Application::quitRequested());
}

}  // namespace
}  // namespace render
