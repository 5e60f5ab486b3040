// Frames drawn only when they change (render::FrontEnd::DrawOnlyChanges, what the desktop loop
// runs): a frame that would show what the last one showed is kept, every kind of change to
// what is on the screen is drawn in the frame it happens, and what a person does through the
// window (a click on a home button, a resize, the window exposed) is drawn at once.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/desktop_internal.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "render/front_end.h"
#include "render/image.h"
#include "scenes/scene_builders.h"
#include "tests/app_e2e/window_fixture.h"
#include "tests/app_e2e/window_loop.h"

namespace {

namespace fs = std::filesystem;
using sicbo::e2e::WindowLoop;

// Sizes are compared first and && stops there on a mismatch, so memcmp never reads past the
// smaller image. The comparison is exact, at four bytes a pixel: one differing byte makes two
// pictures different.
bool SamePicture(const render::Image& a, const render::Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), static_cast<size_t>(a.width()) * a.height() * 4) == 0;
}

// A small scene of every kind of thing drawn: a camera on a lit cube, a canvas with an image, a
// text and a picture whose pixels the game writes.
class DrawOnlyChanges : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;

    void SetUp() override {
        // The harness is made before anything that can skip, so TearDown can use it to tell
        // whether SetUp got this far.
        harness_ = std::make_unique<engine::Harness>();
        std::string why;
        fe_ = sicbo::app::CreateOffscreenFrontEnd(kWidth, kHeight, &why);
        // The skip returns from SetUp with fe_ still null. TearDown runs all the same, so it must
        // not count on a front end.
        if (!fe_) GTEST_SKIP() << "no OpenGL context: " << why;
        fe_->DrawOnlyChanges(true);
        sicbo::e2e::DrawEveryEngineFrame(*fe_);

        engine::GameObject* camObj = engine::GameObject::Create("Main Camera");
        camObj->tag = "MainCamera";
        camera_ = camObj->AddComponent<engine::Camera>();
        camObj->transform()->SetPosition({0, 1, 5});
        engine::GameObject* lightObj = engine::GameObject::Create("Sun");
        light_ = lightObj->AddComponent<engine::Light>();
        lightObj->transform()->SetRotation(glm::quat(glm::vec3(-0.8f, 0.3f, 0.0f)));
        cube_ = engine::GameObject::Create("Cube");
        auto* mr = cube_->AddComponent<engine::MeshRenderer>();
        mr->mesh = engine::Mesh::Cube(1.0f);
        mr->material = std::make_shared<engine::Material>();
        // A plain pointer into the material that the renderer's shared_ptr holds; it is good only
        // while the cube keeps that material.
        material_ = mr->material.get();

        engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        // The three graphics are kept apart so that a change to one shows by itself. Taking the
        // positions as centres, the image spans x 30 to 90, the picture 240 to 280, and the label
        // lies higher, at y 180 to 220, all within 320 x 240.
        image_ = Add<engine::Image>("Image", {60, 60}, {60, 40});
        image_->color = engine::Color::red();
        text_ = Add<engine::Text>("Label", {200, 200}, {200, 40});
        text_->text = "RESTING";
        text_->fontSize = 24;
        picture_ = Add<engine::RawImage>("Picture", {260, 60}, {40, 40});
        texture_ = std::make_shared<engine::Texture2D>(4, 4);
        texture_->Fill(engine::Color::green());
        picture_->texture = texture_;
    }
    void TearDown() override {
        // The callback was set up with a reference to *fe_, so it is cleared before fe_ is
        // destroyed; otherwise a later engine frame could draw through a dead front end.
        if (harness_) engine::Engine::SetRenderCallback(nullptr);
        engine::Engine::Reset();
        fe_.reset();
        harness_.reset();
    }

    template <class G>
    G* Add(const std::string& name, glm::vec2 centre, glm::vec2 size) {
        // The parent is looked up by name, so the "Canvas" object has to exist before the first
        // call.
        engine::GameObject* go = engine::GameObject::CreateUI(name, engine::GameObject::Find("Canvas"));
        auto* rt = go->rectTransform();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return go->AddComponent<G>();
    }

    // Frames until one is kept (at most 10); false when every one was drawn.
    bool Rest() {
        // A change made just before the call may still be drawn in the first frames, so a drawn
        // frame is no failure yet; only ten in a row are. On true, the last frame run was a kept
        // one.
        for (int i = 0; i < 10; ++i) {
            harness_->Frame(1.0 / 40.0);
            if (!fe_->frameDrawn()) return true;
        }
        return false;
    }

    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<render::FrontEnd> fe_;
    // These point at components of the scene and own nothing. They must not be used after
    // Engine::Reset in TearDown.
    engine::Camera* camera_ = nullptr;
    engine::Light* light_ = nullptr;
    engine::GameObject* cube_ = nullptr;
    engine::Material* material_ = nullptr;
    engine::Image* image_ = nullptr;
    engine::Text* text_ = nullptr;
    engine::RawImage* picture_ = nullptr;
    // Shared with picture_, so writing pixels through this pointer changes what the scene shows
    // without assigning the texture again.
    std::shared_ptr<engine::Texture2D> texture_;
};

TEST_F(DrawOnlyChanges, AFrameThatChangedNothingIsKeptAndEveryChangeIsDrawnInItsFrame) {
    // The cases run in this order on one scene and their changes add up, so each must differ
    // visibly from the state the earlier ones left. The image is hidden before it is shown, for
    // instance: showing one already active would change nothing.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a text", [this] { text_->text = "MOVED ON"; }},
        {"an image's colour", [this] { image_->color = engine::Color::blue(); }},
        {"an image hidden", [this] { image_->gameObject()->SetActive(false); }},
        {"an image shown", [this] { image_->gameObject()->SetActive(true); }},
        {"the layout", [this] { image_->gameObject()->rectTransform()->anchoredPosition.x += 30; }},
        {"a canvas group's alpha", [this] { text_->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.3f; }},
        {"a picture's pixels",
         [this] {
             texture_->Fill(engine::Color::white());
             texture_->Apply();
         }},
        {"a mesh turned",
         [this] {
             // A cube looks the same after a quarter turn, so the angle must not be a multiple of
             // 90.
             cube_->transform()->Rotate({0, 25, 0});
         }},
        {"a material's colour", [this] { material_->color = engine::Color(1, 0.5f, 0); }},
        {"the light", [this] { light_->intensity = 0.4f; }},
        {"the camera moved",
         [this] {
             camera_->transform()->SetPosition({0.5f, 1, 4});
         }},
        {"the camera's field of view", [this] { camera_->fieldOfView = 40; }},
        {"the mesh's vertices",
         [this] {
             // Taken by reference: scaling a copy would leave the drawn mesh as it was.
             auto& mesh = *cube_->GetComponent<engine::MeshRenderer>()->mesh;
             for (auto& v : mesh.vertices) v *= 1.3f;
             mesh.Apply();
         }},
        {"the size of the target", [this] { fe_->context().Resize(400, 300); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // The previous case ended on a drawn frame, so the screen has to settle again before the
        // baseline picture and count are taken.
        ASSERT_TRUE(Rest()) << "a still screen is drawn frame after frame";
        const render::Image before = fe_->Screenshot();
        const uint64_t drawn = fe_->framesDrawn();
        harness_->Frame(1.0 / 40.0);
        EXPECT_FALSE(fe_->frameDrawn()) << "nothing changed, yet the frame was drawn";
        c.change();
        harness_->Frame(1.0 / 40.0);
        EXPECT_TRUE(fe_->frameDrawn()) << "the change was not drawn";
        // Two frames have run since the count was taken, one unchanged and one changed, so a rise
        // of exactly one shows that only the second was drawn.
        EXPECT_EQ(fe_->framesDrawn(), drawn + 1);
        // For the resized target the sizes alone differ, 320 x 240 against 400 x 300, which
        // SamePicture already reports as a change.
        EXPECT_FALSE(SamePicture(before, fe_->Screenshot())) << "the screen did not change";
    }
}

TEST_F(DrawOnlyChanges, AKeptFrameIsThePictureADrawnFrameWouldBe) {
    ASSERT_TRUE(Rest());
    for (int i = 0; i < 5; ++i) harness_->Frame(1.0 / 40.0);
    const render::Image kept = fe_->Screenshot();
    // Nothing in the scene changes here, so only the request can cause the next frame to be drawn.
    // That gives a fresh drawing to hold against the kept picture.
    fe_->RequestRedraw();
    harness_->Frame(1.0 / 40.0);
    ASSERT_TRUE(fe_->frameDrawn()) << "a redraw asked for was not drawn";
    EXPECT_TRUE(SamePicture(kept, fe_->Screenshot()));
}

TEST_F(DrawOnlyChanges, AtRestAChangeShowsWithinTheFramesBetweenLooks) {
    ASSERT_TRUE(Rest());
    const uint64_t drawn = fe_->framesDrawn();
    // Runs well past kStillFrames, so the change below meets a screen long at rest, unlike the
    // test above, which changes things soon after the first kept frame and expects them drawn at
    // once.
    for (int i = 0; i < 3 * static_cast<int>(render::FrontEnd::kStillFrames); ++i) harness_->Frame(1.0 / 40.0);
    EXPECT_EQ(fe_->framesDrawn(), drawn) << "a still screen was drawn again";
    text_->text = "A TOAST";
    int frames = 0;
    // The last frame was kept, so the loop runs at least once. The count includes the frame that
    // draws: a change seen in the second frame gives 2. The cap of 10 ends the loop if the change
    // is never drawn.
    while (!fe_->frameDrawn() && frames < 10) {
        harness_->Frame(1.0 / 40.0);
        ++frames;
    }
    EXPECT_TRUE(fe_->frameDrawn());
    EXPECT_LE(frames, static_cast<int>(render::FrontEnd::kLookEvery));
    // Whatever moves is drawn every frame again.
    for (int i = 0; i < 8; ++i) {
        // The frame before the first turn drew the text, so the front end is no longer at rest and
        // even the first moving frame must be drawn, with no delay allowed.
        cube_->transform()->Rotate({0, 3, 0});
        harness_->Frame(1.0 / 40.0);
        EXPECT_TRUE(fe_->frameDrawn()) << "moving frame " << i;
    }
}

// The home screen through the game's own frame loop, with SDL's events.
class HomeAtRest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's profile;
        // the removal that follows clears what an earlier process with the same id may have left.
        folder_ = fs::temp_directory_path() / ("sicbo-e2e-redraw-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        loop_ = std::make_unique<WindowLoop>();
        if (!loop_->ok()) GTEST_SKIP() << "no OpenGL context: " << loop_->why();
        loop_->UseFreshProfile((folder_ / "prefs.json").string());
        loop_->Start(sicbo::scenes::kHomeScene);
        // The home splash's bar creeps up while the casino does not answer, then rests.
        ASSERT_TRUE(loop_->RunUntil([this] { return Still(20); }, 90.0)) << "the home screen never came to rest";
    }
    void TearDown() override {
        // The loop is destroyed before its profile folder is removed. The error_code overload
        // keeps a failed removal from throwing out of TearDown.
        loop_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // True once `frames` frames in a row were kep
    bool Still(int frames) {
        // Counts calls, not frames, so it must be called once after each frame. Kept, kept, drawn,
        // kept gives 1, 2, 0, 1.
        still_ = loop_->frontEnd().frameDrawn() ? 0 : still_ + 1;
        return still_ >= frames;
    }

    static void PushWindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = 1;
        e.window.data1 = data1;
        e.window.data2 = data2;
        // SDL_PushEvent returns 1 only when the event was queued; 0 means a filter dropped it and
        // a negative value is an error. The assertion leaves this helper only, and the calling
        // test carries on.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    fs::path folder_;
    std::unique_ptr<WindowLoop> loop_;
    int still_ = 0;
};

TEST_F(HomeAtRest, AClickOnAHomeButtonIsDrawnInTheFrameThatTakesIt) {
    render::FrontEnd& fe = loop_->frontEnd();
    const render::Image rest = loop_->Screenshot();
    const uint64_t drawn = fe.framesDrawn();
    loop_->Frames(5);
    // Checked before the click, so that the drawing seen afterwards can be put down to the click
    // and not to a screen still moving.
    EXPECT_EQ(fe.framesDrawn(), drawn) << "the home screen at rest is drawn again";
    loop_->Click(loop_->ButtonPoint("OfflineButton"));
    EXPECT_TRUE(fe.frameDrawn()) << "the click's frame was not drawn";
    EXPECT_TRUE(loop_->ObjectPoint("table0").has_value()) << "the lobby did not open";
    EXPECT_FALSE(SamePicture(rest, loop_->Screenshot())) << "the screen did not change after the click";
}

TEST_F(HomeAtRest, TheWindowExposedOrResizedIsDrawnAtOnce) {
    render::FrontEnd& fe = loop_->frontEnd();
    const render::Image rest = loop_->Screenshot();
    // The scene is unchanged, so the event alone must force the drawing, and the picture must come
    // out identical.
    PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
    loop_->Frame();
    EXPECT_TRUE(fe.frameDrawn()) << "an exposed window was not drawn";
    EXPECT_TRUE(SamePicture(rest, loop_->Screenshot())) << "the same screen was drawn differently";
    loop_->Frames(2);
    // One exposure must not leave the front end drawing for good: by the second frame after it,
    // frames are kept again.
    EXPECT_FALSE(fe.frameDrawn());

    // The drawing target is resized by hand and the event then reports the same size, so the
    // target and the engine's screen agree when the frame runs.
    fe.context().Resize(1024, 600);
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 600);
    loop_->Frame();
    EXPECT_TRUE(fe.frameDrawn()) << "a resized window was not drawn";
    EXPECT_EQ(engine::Screen::width, 1024);
    const render::Image resized = loop_->Screenshot();
    EXPECT_EQ(resized.width(), 1024);
    EXPECT_EQ(resized.height(), 600);
}

}  // namespace
