// The engine's canvases and 3D objects drawn through the bridges.
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "gl_fixture.h"
#include "render/canvas_renderer.h"
#include "render/world_renderer.h"

namespace render::testing {
namespace {

class CanvasDraw : public GlTest {
protected:
    std::unique_ptr<engine::Harness> harness;
    engine::GameObject* root = nullptr;
    engine::CanvasScaler* scaler = nullptr;

    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) return;
        harness = std::make_unique<engine::Harness>();
        engine::Screen::SetResolution(320, 240);
        root = engine::GameObject::CreateUI("Canvas");
        root->AddComponent<engine::Canvas>();
        scaler = root->AddComponent<engine::CanvasScaler>();
        scaler->referenceResolution = {320, 240};
        scaler->matchWidthOrHeight = 1.0f;
    }
    void TearDown() override { harness.reset(); }

    template <class G>
    G* Add(const std::string& name, glm::vec2 centre, glm::vec2 size, engine::GameObject* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::CreateUI(name, parent ? parent : root);
        auto* rt = go->rectTransform();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return go->AddComponent<G>();
    }
    Image Draw() {
        harness->Frame();
        CanvasRenderer canvases(*w().cache, *w().text);
        return Frame([&] { canvases.Draw(*w().batch, 320, 240, 0.0); });
    }
};

TEST_F(CanvasDraw, ImagesLieWhereTheirRectTransformsSay) {
    auto* img = Add<engine::Image>("red", {100, 60}, {80, 40});
    img->color = engine::Color::red();
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 100, 60).r, 0.9f);
    EXPECT_GT(AtScreen(frame, 62, 42).r, 0.9f);   // just inside the lower left corner
    EXPECT_LT(AtScreen(frame, 57, 60).r, 0.1f);   // just left of it
    EXPECT_LT(AtScreen(frame, 100, 84).r, 0.1f);  // just above it
}

TEST_F(CanvasDraw, TheScalerScalesCanvasUnits) {
    scaler->referenceResolution = {640, 480};  // a 320 × 240 screen shows it at half size
    auto* img = Add<engine::Image>("box", {200, 100}, {100, 100});
    img->color = engine::Color::green();
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 100, 50).g, 0.9f);
    EXPECT_GT(AtScreen(frame, 76, 27).g, 0.9f);
    EXPECT_LT(AtScreen(frame, 72, 50).g, 0.1f);  // 200 - 50 units = 150 units = 75 px
}

TEST_F(CanvasDraw, HiddenPanelsAndInvisibleGroupsAreNotDrawn) {
    auto* shown = Add<engine::Image>("shown", {60, 60}, {40, 40});
    auto* hidden = Add<engine::Image>("hidden", {160, 60}, {40, 40});
    hidden->gameObject()->SetActive(false);
    auto* faded = Add<engine::Image>("faded", {260, 60}, {40, 40});
    faded->gameObject()->AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
    (void)shown;
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 60, 60).r, 0.9f);
    EXPECT_LT(AtScreen(frame, 160, 60).r, 0.05f);
    EXPECT_LT(AtScreen(frame, 260, 60).r, 0.05f);
}

TEST_F(CanvasDraw, DisabledButtonsShowTheirDisabledTint) {
    auto* normal = Add<engine::Image>("normal", {80, 120}, {60, 40});
    auto* b1 = normal->gameObject()->AddComponent<engine::Button>();
    b1->targetGraphic = normal;
    auto* off = Add<engine::Image>("off", {220, 120}, {60, 40});
    auto* b2 = off->gameObject()->AddComponent<engine::Button>();
    b2->targetGraphic = off;
    b2->interactable = false;
    Image frame = Draw();
    Rgba on = AtScreen(frame, 80, 120), dim = AtScreen(frame, 220, 120);
    EXPECT_GT(on.r, 0.95f);
    EXPECT_LT(dim.r, 0.6f);  // 0.78 × 0.5 alpha over black
    EXPECT_GT(dim.r, 0.2f);
}

// The game's look: a plain panel has rounded corners and a soft shadow below it; a button's
// face wears a gold rim, bright while pressed, and goes grey when it cannot be used.
TEST_F(CanvasDraw, ThePanelLookRoundsPanelsAndRimsButtons) {
    auto* panel = Add<engine::Image>("panel", {80, 150}, {100, 60});
    panel->color = engine::Color::Bytes(20, 90, 200);
    auto* normal = Add<engine::Image>("normal", {200, 150}, {80, 50});
    normal->color = engine::Color::Bytes(40, 60, 90);
    normal->gameObject()->AddComponent<engine::Button>()->targetGraphic = normal;
    auto* pressed = Add<engine::Image>("pressed", {200, 60}, {80, 50});
    pressed->color = engine::Color::Bytes(40, 60, 90);
    auto* held = pressed->gameObject()->AddComponent<engine::Button>();
    held->targetGraphic = pressed;
    auto* off = Add<engine::Image>("off", {80, 60}, {80, 50});
    off->color = engine::Color::Bytes(170, 52, 52);
    auto* disabled = off->gameObject()->AddComponent<engine::Button>();
    disabled->targetGraphic = off;
    disabled->interactable = false;
    harness->Frame();
    held->OnPointerDown({200, 60});
    CanvasRenderer canvases(*w().cache, *w().text);
    canvases.SetPanelLook(true);
    const Image frame = Frame([&] { canvases.Draw(*w().batch, 320, 240, 0.0); });

    // The panel: full colour inside, its very corner cut round, a dark shadow under its edge
    // (the clear colour is black: the shadow shows as less than the panel, more than nothing
    // would not tell, so the panel's middle and corner are compared).
    EXPECT_GT(AtScreen(frame, 80, 150).b, 0.7f);
    EXPECT_LT(AtScreen(frame, 31, 121).b, 0.2f);  // the lower-left corner, rounded off
    EXPECT_GT(AtScreen(frame, 40, 150).b, 0.7f);  // the left edge's middle is still the panel
    // The normal button: gold rim on its edge, its own colour inside.
    const Rgba rim = AtScreen(frame, 161, 150), face = AtScreen(frame, 200, 140);
    EXPECT_GT(rim.r, 0.6f);
    EXPECT_GT(rim.r, rim.b + 0.25f);
    EXPECT_LT(face.r, 0.3f);
    // Pressed: a brighter rim than the normal one, and no shadow.
    const Rgba pressedRim = AtScreen(frame, 161, 58);
    EXPECT_GT(pressedRim.r + pressedRim.g + pressedRim.b, rim.r + rim.g + rim.b + 0.2f);
    // Disabled: its red face turned grey.
    const Rgba grey = AtScreen(frame, 80, 55);
    EXPECT_LT(std::fabs(grey.r - grey.g), 0.05f);
    EXPECT_LT(std::fabs(grey.g - grey.b), 0.05f);
}

TEST_F(CanvasDraw, FilledImagesShowTheirFillAmount) {
    auto* img = Add<engine::Image>("timer", {160, 120}, {100, 100});
    img->type = engine::Image::Type::Filled;
    img->fillMethod = engine::Image::FillMethod::Horizontal;
    img->fillOrigin = 0;
    img->fillAmount = 0.5f;
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 130, 120).r, 0.9f);
    EXPECT_LT(AtScreen(frame, 190, 120).r, 0.1f);
}

TEST_F(CanvasDraw, MasksClipTheirChildren) {
    auto* viewport = Add<engine::Image>("viewport", {160, 120}, {100, 40});
    viewport->color = engine::Color(0, 0, 0, 0);
    viewport->gameObject()->AddComponent<engine::RectMask2D>();
    auto* content = Add<engine::Image>("content", {0, 0}, {300, 200}, viewport->gameObject());
    content->gameObject()->rectTransform()->anchorMin =
        content->gameObject()->rectTransform()->anchorMax = {0.5f, 0.5f};
    content->color = engine::Color::blue();
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 160, 120).b, 0.9f);
    EXPECT_LT(AtScreen(frame, 160, 150).b, 0.1f);  // outside the mask, inside the content
    EXPECT_LT(AtScreen(frame, 60, 120).b, 0.1f);
}

TEST_F(CanvasDraw, TextsDrawInTheirBox) {
    auto* text = Add<engine::Text>("label", {160, 120}, {200, 40});
    text->text = "LIMIT : 5K";
    text->fontSize = 24;
    text->alignment = engine::TextAnchor::MiddleCenter;
    Image frame = Draw();
    int ink = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            bool lit = AtScreen(frame, x, y).r > 0.5f;
            bool inBox = x >= 60 && x < 260 && y >= 100 && y < 140;
            ink += lit && inBox;
            outside += lit && !inBox;
        }
    EXPECT_GT(ink, 80);
    EXPECT_EQ(outside, 0);
}

TEST_F(CanvasDraw, SliderFillFollowsTheValue) {
    auto* bar = Add<engine::Image>("slider", {160, 120}, {200, 20});
    bar->color = engine::Color(0, 0, 0, 0);
    auto* slider = bar->gameObject()->AddComponent<engine::Slider>();
    auto* fill = Add<engine::Image>("fill", {0, 0}, {10, 10}, bar->gameObject());
    fill->color = engine::Color::green();
    slider->fillRect = fill->gameObject()->rectTransform();
    slider->SetValue(0.25f);
    Image frame = Draw();
    EXPECT_GT(AtScreen(frame, 65, 120).g, 0.9f);  // 60 + a quarter of 200 = 110
    EXPECT_GT(AtScreen(frame, 105, 120).g, 0.9f);
    EXPECT_LT(AtScreen(frame, 120, 120).g, 0.1f);
}

TEST_F(CanvasDraw, MeshRenderersAreSeenThroughTheMainCamera) {
    WorldRenderer world(*w().r3d);
    EXPECT_FALSE(world.Draw(320, 240));  // no camera yet
    engine::GameObject* camObj = engine::GameObject::Create("Main Camera");
    camObj->tag = "MainCamera";
    auto* cam = camObj->AddComponent<engine::Camera>();
    cam->backgroundColor = engine::Color(0, 0, 0, 1);
    camObj->transform()->SetPosition({0, 0, 5});
    engine::GameObject* cube = engine::GameObject::Create("cube");
    auto* mr = cube->AddComponent<engine::MeshRenderer>();
    mr->mesh = engine::Mesh::Cube(1.0f);
    mr->material = std::make_shared<engine::Material>();
    mr->material->color = engine::Color(1, 0.5f, 0);
    mr->material->shader = "unlit";
    cube->transform()->SetPosition({1.5f, 0, 0});  // to the right of the camera's view
    harness->Frame();
    world.lighting.planarShadows = false;
    Image frame = Frame([&] { EXPECT_TRUE(world.Draw(320, 240)); });
    EXPECT_EQ(world.meshesDrawn(), 1);
    glm::vec3 s = cam->WorldToScreenPoint({1.5f, 0, 0});
    Rgba at = AtScreen(frame, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_GT(at.r, 0.9f);
    EXPECT_NEAR(at.g, 0.5f, 0.05f);
    EXPECT_LT(AtScreen(frame, 160, 120).r, 0.05f);  // the centre of the view is empty
    cube->SetActive(false);
    harness->Frame();
    Image empty = Frame([&] { world.Draw(320, 240); });
    EXPECT_LT(AtScreen(empty, static_cast<int>(s.x), static_cast<int>(s.y)).r, 0.05f);
}

}  // namespace
}  // namespace render::testing
