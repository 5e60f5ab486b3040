// What the camera shows in each view on each kind of screen, camera moves that are cut
// short, and how the scene fits camera and canvas to the screen.
#include "engine/animator.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "single/screen_adaptation.h"
#include "single_fixture.h"
#include "tablegui/table_gui.h"
#include "tablegui/table_views.h"

namespace sicbo::testing {
namespace {

// One screen size with the fit expected for it; tablet stands for the iPadGraphics flag.
struct ScreenCase {
    int width, height;
    float fieldOfView;
    glm::vec2 reference;
    bool tablet;
};

// Names the screen in failure messages; googletest also uses it to print the parameter of a test.
std::ostream& operator<<(std::ostream& os, const ScreenCase& c) { return os << c.width << "x" << c.height; }

// Sizes of one shape can share a result: 2560x1600 and 1920x1200 are both 1.6 and get the same
// fit. Height matters too: 3200x1440 is about as wide in shape as 2340x1080, yet gets 55 instead
// of 60.
const ScreenCase kScreens[] = {
    {2048, 1536, 75.0f, {2048.0f, 1536.0f}, true},   // ratio 1.333: tablet
    {2560, 1600, 65.0f, {1920.0f, 1200.0f}, false},  // ratio 1.6
    {1920, 1200, 65.0f, {1920.0f, 1200.0f}, false}, {2340, 1080, 60.0f, {1920.0f, 1080.0f}, false},  // ratio 2.17
    {1920, 1080, 60.0f, {1920.0f, 1080.0f}, false}, {3200, 1440, 55.0f, {1920.0f, 1080.0f}, false},  // taller than 1080
    {1280, 720, 60.0f, {1920.0f, 1080.0f}, false},
};

TEST(ScreenAdaptation, FollowsTheShapeOfTheScreen) {
    for (const ScreenCase& c : kScreens) {
        const ScreenAdaptation a = AdaptToScreen(c.width, c.height);
        EXPECT_TRUE(a.adapted) << c;
        EXPECT_FLOAT_EQ(a.fieldOfView, c.fieldOfView) << c;
        EXPECT_EQ(a.referenceResolution, c.reference) << c;
        EXPECT_EQ(a.iPadGraphics, c.tablet) << c;
        EXPECT_FLOAT_EQ(a.matchWidthOrHeight, 1.0f) << c;
    }
    // Portrait screens go by the longer side over the shorter one.
    EXPECT_TRUE(AdaptToScreen(1536, 2048).iPadGraphics);
    // A square screen and one without any size are both reported as not adapted.
    EXPECT_FALSE(AdaptToScreen(1080, 1080).adapted);
    EXPECT_FALSE(AdaptToScreen(0, 0).adapted);
}

// True for a point in front of the camera that lands at least margin pixels inside the screen. The
// depth test is needed because a point behind the camera can still project to x and y values
// within the screen.
bool OnScreen(const engine::Camera& cam, glm::vec3 world, float margin = 0.0f) {
    const glm::vec3 p = cam.WorldToScreenPoint(world);
    return p.z > 0.0f && p.x >= margin && p.y >= margin && p.x <= engine::Screen::width - margin &&
           p.y <= engine::Screen::height - margin;
}

class SceneOnScreen : public SingleTableTest, public ::testing::WithParamInterface<ScreenCase> {
public:
    // Googletest constructs the fixture before it calls SetUp, so the size is already chosen when
    // the scene is set up.
    SceneOnScreen() {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
    }

protected:
    engine::Camera& cam() { return *engine::Camera::main(); }
    void SwitchAndWait(const char* view) {
        ui().StartCoroutine(ui().SwitchViewTo(view, 0.5f));
        // Waits 0.1 s longer than the 0.5 s move, so that the camera is at rest when a test looks.
        RunFor(0.6);
    }
};

TEST_P(SceneOnScreen, TheSceneFitsCameraAndCanvas) {
    Enter(0);
    EXPECT_FLOAT_EQ(cam().fieldOfView, GetParam().fieldOfView);
    EXPECT_EQ(OfflineSceneManager3D::instance->MainCanvasUI->referenceResolution, GetParam().reference);
    EXPECT_FLOAT_EQ(OfflineSceneManager3D::instance->MainCanvasUI->matchWidthOrHeight, 1.0f);
    EXPECT_EQ(OfflineSceneManager3D::instance->iPadGraphics, GetParam().tablet);
    // Tablets play their own win stack animation, so the state's hash has to follow the same flag
    // as the graphics.
    EXPECT_EQ(table().winStackHash, engine::Animator::StringToHash(GetParam().tablet ? "WinStack IPad" : "WinStack"));
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::SleepTimeout::NeverSleep);
    EXPECT_EQ(engine::Application::targetFrameRate, 40);
}

TEST_P(SceneOnScreen, TheBettingViewShowsTheWholeFeltAndEverySpotIsTouchable) {
    Enter(0);
    ASSERT_EQ(ui().currentView, "betting");
    const auto felt = Zarnix::Scripts::DefaultFeltPose();
    // The corners are in the felt's own coordinates, 1600 by 900 around its centre, and are turned
    // into world points before the projection.
    for (glm::vec2 corner : {glm::vec2(-800, -450), glm::vec2(800, -450), glm::vec2(-800, 450), glm::vec2(800, 450)})
        EXPECT_TRUE(OnScreen(cam(), felt.LocalToWorld(corner))) << "felt corner " << corner.x << "," << corner.y;
    for (const auto& name : table().tableBetNames) {
        const auto point = player().SpotScreenPoint(name);
        ASSERT_TRUE(point) << name;
        EXPECT_FALSE(engine::UI::IsPointerOverUI(*point)) << name << " lies under the screen UI";
    }
    // Every bet spot takes a chip where it is seen.
    ASSERT_TRUE(player().Click("chipLow"));
    for (const auto& name : table().tableBetNames) {
        // These three names are places for chip stacks and not bets, so they are not touched.
        if (name == "stack" || name == "player" || name == "chips") continue;
        ASSERT_TRUE(player().TouchSpot(name));
        // The low chip of table 0 is worth 10. Exactly 10 on the touched spot means that the touch
        // reached it once and did not land on a neighbour.
        EXPECT_EQ(table().GetBetValue(name), 10) << name;
    }
}

TEST_P(SceneOnScreen, TheDiceViewShowsTheTrayAndTheAnimationViewTheStacks) {
    Enter(0);
    SwitchAndWait("dice");
    // The dice must be at least 20 pixels inside the screen, so a die cut off at the edge is less
    // likely to pass.
    for (engine::Animator* die : OfflineSceneManager3D::instance->diceAnimators)
        EXPECT_TRUE(OnScreen(cam(), die->transform()->position(), 20.0f)) << die->gameObject()->name;
    SwitchAndWait("animation");
    for (const char* place : {"stack", "player", "chips", "small", "big", "single1", "single6"})
        EXPECT_TRUE(OnScreen(cam(), table().tableBets.at(place).linePosition, 10.0f)) << place;
    EXPECT_TRUE(OnScreen(cam(), table().winStack->transform()->position(), 10.0f));
}

// A window resized at the table (a desktop window dragged to another shape): camera and canvas
// take the new shape's fit on the next frame, as if the table had opened on it, and every
// spot stays clear of the screen UI and takes a chip.
TEST_P(SceneOnScreen, AResizedWindowRefitsCameraAndCanvas) {
    Enter(0);
    const ScreenCase& next = kScreens[(&GetParam() - kScreens + 3) % std::size(kScreens)];
    engine::Screen::SetResolution(next.width, next.height);
    // The scene is already open here, so the new fit has to come from running frames and not from
    // entering the table.
    Frames(2);
    EXPECT_FLOAT_EQ(cam().fieldOfView, next.fieldOfView) << next;
    EXPECT_EQ(OfflineSceneManager3D::instance->MainCanvasUI->referenceResolution, next.reference) << next;
    EXPECT_FLOAT_EQ(OfflineSceneManager3D::instance->MainCanvasUI->matchWidthOrHeight, 1.0f) << next;
    for (const auto& name : table().tableBetNames) {
        const auto point = player().SpotScreenPoint(name);
        ASSERT_TRUE(point) << name;
        EXPECT_FALSE(engine::UI::IsPointerOverUI(*point)) << name << " lies under the screen UI at " << next;
    }
}

// Runs each scene test above once for each entry of kScreens.
INSTANTIATE_TEST_SUITE_P(Screens, SceneOnScreen, ::testing::ValuesIn(kScreens));

class CameraMoves : public SingleTableTest {};

TEST_F(CameraMoves, AMoveLandsExactlyOnItsView) {
    Enter(0);
    ui().StartCoroutine(ui().SwitchViewTo("dice", 0.5f));
    // The two waits add up to 0.6 s: the first look falls in the middle of the 0.5 s move, the
    // second after its end.
    RunFor(0.25);
    const glm::vec3 halfway = engine::Camera::main()->transform()->position();
    EXPECT_GT(glm::distance(halfway, ui().diceViewPos), 0.05f) << "a 0.5 s move is under way after 0.25 s";
    RunFor(0.35);
    // The comparison is exact, so the move has to finish on the view's own position and not merely
    // close to it.
    EXPECT_EQ(engine::Camera::main()->transform()->position(), ui().diceViewPos);
    EXPECT_EQ(ui().lastView, "betting");
    EXPECT_FALSE(ui().BetHistoryPanel->activeSelf()) << "the bet history shows only over the felt";
}

TEST_F(CameraMoves, AnInterruptedMoveDoesNotJumpToItsTarget) {
    Enter(0);
    engine::Transform* cam = engine::Camera::main()->transform();
    ui().StartCoroutine(ui().SwitchViewTo("dice", 0.5f));
    RunFor(0.2);
    // Starts the second move at 0.2 s, while the first still has 0.3 s to go. From here on the
    // camera must follow the second one alone.
    ui().StartCoroutine(ui().SwitchViewTo("animation", 0.5f));
    float closestToDice = 1e9f;
    // Measures after every single frame, because a jump to the dice view could last just one frame
    // before the newer move takes over. The 40 frames must also outlast the 0.5 s move for the
    // final position check to hold.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        closestToDice = std::min(closestToDice, glm::distance(cam->position(), ui().diceViewPos));
    }
    EXPECT_GT(closestToDice, 0.05f) << "the dice move stopped where it was";
    EXPECT_EQ(cam->position(), ui().animationViewPos);
    EXPECT_EQ(ui().currentView, "animation");
}

// No chip is placed here, so the "done" button changes the view: the first press goes to the
// stacks, the second back to the exact betting position.
TEST_F(CameraMoves, TheViewButtonTogglesFeltAndStacksBetweenRounds) {
    Enter(0);
    ASSERT_TRUE(player().Click("done"));
    RunFor(0.6);
    EXPECT_EQ(ui().currentView, "animation");
    ASSERT_TRUE(player().Click("done"));
    RunFor(0.6);
    EXPECT_EQ(ui().currentView, "betting");
    EXPECT_EQ(engine::Camera::main()->transform()->position(), ui().bettingViewPos);
}

}  // namespace
}  // namespace sicbo::testing
