/*
 * Checks the camera's mapping between world and screen, taps on a canvas seen through it, and the
 * conversion of Euler angles, with geometry simple enough to work out by hand. The camera looks
 * along its own -z, screen y grows upward, angles are in degrees and a positive yaw turns left.
 * The fixture sets the screen to 1920 x 1080, and the expected pixels, such as the centre at (960,
 * 540), depend on that size.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/transform.h"
#include "engine/ui.h"

using namespace engine;

namespace {
struct Cameras : ::testing::Test {
    Harness h;
    Camera* cam = nullptr;
    void SetUp() override {
        Screen::SetResolution(1920, 1080);
        GameObject* go = GameObject::Create("Main Camera");
        go->tag = "MainCamera";
        cam = go->AddComponent<Camera>();
        cam->fieldOfView = 60;
    }
};
}  // namespace

TEST_F(Cameras, MainIsTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::main(), cam);
    // Disabling takes effect at once, with no frame in between, while the destroyed camera below
    // is checked after a frame. The second camera has no tag, so it never takes the place of the
    // main one.
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    cam->SetEnabled(true);
    GameObject::Create("other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    Destroy(cam->gameObject());
    h.Frame();
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(Cameras, WorldToScreenAndBackRoundTrip) {
    struct View {
        glm::vec3 pos, euler;
        float fov;
    };
    // The views go from no rotation at all, through a plain downward tilt, to a turn about all
    // three axes, so a wrong order of rotations shows up. The local points all have a negative z
    // and so lie in front of the camera.
    for (View v : {View{{0, 0, 0}, {0, 0, 0}, 60}, View{{0, 1.2f, 0.8f}, {-55, 0, 0}, 65},
                   View{{-3, 2, 5}, {-20, 35, 10}, 75}}) {
        cam->transform()->SetPosition(v.pos);
        cam->transform()->SetEulerAngles(v.euler);
        cam->fieldOfView = v.fov;
        for (glm::vec3 local : {glm::vec3(0, 0, -4), glm::vec3(1.5f, -0.5f, -3), glm::vec3(-0.7f, 0.9f, -10)}) {
            glm::vec3 world = cam->transform()->TransformPoint(local);
            glm::vec3 s = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(s.z, -local.z, 1e-3f) << "z is the distance in front of the camera";
            Ray ray = cam->ScreenPointToRay({s.x, s.y});
            // The point lies on the ray through its own screen point.
            glm::vec3 toPoint = world - ray.origin;
            // For a direction of length 1 this is the distance along the ray. Taking that part
            // away from toPoint leaves the sideways offset, which is zero for a point on the ray;
            // the positive sign rules out a point behind the camera.
            float along = glm::dot(toPoint, ray.direction);
            EXPECT_GT(along, 0.0f);
            EXPECT_NEAR(glm::length(toPoint - ray.direction * along), 0.0f, 2e-3f);
            // The depth in s.z is needed here: a pixel alone fixes only a ray, and the depth picks
            // the point on it.
            glm::vec3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(glm::distance(back, world), 0.0f, 2e-3f);
        }
    }
}

TEST_F(Cameras, ScreenCentreLooksForwardAndFieldOfViewSetsTheEdges) {
    cam->transform()->SetPosition({0, 0, 0});
    cam->transform()->SetEulerAngles({0, 90, 0});  // yaw left: now facing -x
    Ray centre = cam->ScreenPointToRay({960, 540});
    EXPECT_NEAR(centre.direction.x, -1.0f, 1e-4f);
    glm::vec3 s = cam->WorldToScreenPoint({-10, 0, 0});
    EXPECT_NEAR(s.x, 960, 1e-2f);
    EXPECT_NEAR(s.y, 540, 1e-2f);
    // A point at the top edge of a 60° view, 1 unit away, is tan(30°) above the axis.
    cam->transform()->SetEulerAngles({0, 0, 0});
    // The height divided by the distance equals the tangent of half the field of view, which is
    // exactly the upper edge: y = 1080.
    glm::vec3 top = cam->WorldToScreenPoint({0, std::tan(glm::radians(30.0f)), -1});
    EXPECT_NEAR(top.y, 1080, 0.05f);
    EXPECT_NEAR(cam->aspect(), 1920.0f / 1080.0f, 1e-6f);
}

TEST_F(Cameras, ScreenPointToLocalPointOnATableRectangleSeenFromAbove) {
    // A reference rectangle lying on the table (x/z plane), like the bet-spot overlay.
    GameObject* canvasGo = GameObject::CreateUI("TableCanvas");
    auto* canvas = canvasGo->AddComponent<Canvas>();
    canvas->renderMode = Canvas::RenderMode::WorldSpace;
    canvasGo->transform()->SetEulerAngles({-90, 0, 0});  // face up
    canvasGo->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
    RectTransform* rt = canvasGo->rectTransform();
    rt->sizeDelta = {200, 100};  // 2 x 1 world units

    cam->transform()->SetPosition({0, 3, 0});
    cam->transform()->SetEulerAngles({-90, 0, 0});  // straight down, screen up = -z
    struct Case {
        glm::vec3 worldOnTable;
        glm::vec2 expectedLocal;
    };
    // Local units are world units divided by 0.01, and the canvas turned face up has its +y along
    // world -z. So x = 0.5 becomes 50, z = -0.25 becomes 25, and (-0.9, 0.4) becomes (-90, -40),
    // still inside the half sizes of 100 and 50.
    for (Case c : {Case{{0, 0, 0}, {0, 0}}, Case{{0.5f, 0, 0}, {50, 0}}, Case{{0, 0, -0.25f}, {0, 25}},
                   Case{{-0.9f, 0, 0.4f}, {-90, -40}}}) {
        glm::vec2 screen = glm::vec2(cam->WorldToScreenPoint(c.worldOnTable));
        glm::vec2 local;
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*rt, screen, cam, local));
        EXPECT_NEAR(local.x, c.expectedLocal.x, 0.05f);
        EXPECT_NEAR(local.y, c.expectedLocal.y, 0.05f);
    }

    // A button on that world canvas is tapped through the camera.
    GameObject* spot = GameObject::CreateUI("big", canvasGo);
    spot->AddComponent<Image>();
    int taps = 0;
    spot->AddComponent<Button>()->onClick.Subscribe([&] { ++taps; });
    spot->rectTransform()->sizeDelta = {40, 40};
    spot->rectTransform()->anchoredPosition = {50, 0};
    // The button spans 30 to 70 in canvas x. World x = 0.5 is its middle at 50, while -0.5 falls
    // at -50, outside it, so one tap of the two counts.
    UI::Click(glm::vec2(cam->WorldToScreenPoint({0.5f, 0, 0})));
    UI::Click(glm::vec2(cam->WorldToScreenPoint({-0.5f, 0, 0})));
    EXPECT_EQ(taps, 1);
    EXPECT_NEAR(glm::distance(spot->rectTransform()->ScreenCenter(), glm::vec2(cam->WorldToScreenPoint({0.5f, 0, 0}))),
                0.0f, 0.05f);

    // Looking up, away from the table, the plane is never met.
    cam->transform()->SetEulerAngles({90, 0, 0});
    glm::vec2 local;
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*rt, {960, 540}, cam, local));
}

TEST(TransformTest, EulerAnglesRoundTripAndCompose) {
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(-45, 170, 0), glm::vec3(80, 0, -90)}) {
        glm::quat q = EulerToQuat(e);
        glm::quat back = EulerToQuat(QuatToEuler(q));
        // The angles may come back as another triple for the same rotation, so rotations are
        // compared. q and -q also turn alike, hence the absolute value of the dot product.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f);
    }
    Harness h;
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c", parent);
    parent->transform()->SetPosition({1, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    // Scale comes first, then rotation, then position: (0, 0, -1) becomes (0, 0, -2), the yaw
    // turns that to (-2, 0, 0), and adding the parent's (1, 0, 0) gives (-1, 0, 0).
    child->transform()->SetLocalPosition({0, 0, -1});  // one unit "forward" of the parent
    // Forward of a 90° yaw is -x; scaled by 2.
    glm::vec3 p = child->transform()->position();
    EXPECT_NEAR(p.x, -1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(parent->transform()->InverseTransformPoint(p), glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(parent->transform()->forward(), glm::vec3(-1, 0, 0)), 0.0f, 1e-5f);
}
