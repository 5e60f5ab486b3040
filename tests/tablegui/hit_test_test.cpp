// Touches on the 3D table through the real camera: which spot, if any, a press lands on.
#include <gtest/gtest.h>

#include "engine/input.h"
#include "engine/ui.h"
#include "table_fixture.h"

namespace Zarnix::Scripts {
namespace {

using tabletest::PointCamera;
using tabletest::TableScene;

bool OnScreen(glm::vec2 p) { return p.x > 0 && p.y > 0 && p.x < engine::Screen::width && p.y < engine::Screen::height; }

class TableTouch : public TableScene {};

// A player aiming at the middle of a spot, from each of the three views, touches that spot.
TEST_F(TableTouch, EverySpotCentreHitsThatSpotFromEveryView) {
    Open(Shipped());
    for (const TableView& view : {BettingView(), DiceView(), AnimationView()}) {
        SCOPED_TRACE(view.name);
        PointCamera(*cam, view);
        int seen = 0;
        for (const auto& button : gui->tableGUIScriptableObject->LinesButtonLayer) {
            const std::string& name = button->name();
            auto p = gui->ScreenPointOfSpot(name, *cam);
            ASSERT_TRUE(p.has_value()) << name;
            if (!OnScreen(*p)) continue;
            ++seen;
            const bool touchable = name != "stack" && name != "player";
            EXPECT_EQ(TapAndCollect(*p), touchable ? std::vector<std::string>{name} : std::vector<std::string>{})
                << name;
        }
        if (std::string(view.name) == "betting") {
            EXPECT_EQ(seen, static_cast<int>(gui->tableGUIScriptableObject->LinesButtonLayer.size()));
        } else {
            EXPECT_GT(seen, 3);
        }
    }
}

TEST_F(TableTouch, MultiplayerSceneUsesItsLayoutAndTheSameFelt) {
    Open(Shipped(), "MultiplayerScene3D");
    ASSERT_NE(gui->GetBetChipsLayerByName("small4"), nullptr);
    for (const std::string& key : BetKeyNames()) {
        auto p = gui->ScreenPointOfSpot(key, *cam);
        ASSERT_TRUE(p && OnScreen(*p)) << key;
        EXPECT_EQ(TapAndCollect(*p), std::vector<std::string>{key});
    }
}

// Either side of a shared border belongs to its own spot; outside the spots nothing is hit.
TEST_F(TableTouch, NearBordersAndOffTheSpots) {
    Open(Shipped());
    struct Case {
        glm::vec2 file;
        std::vector<std::string> hits;
    };
    const std::vector<Case> cases = {
        {{219.5f, 235}, {"small"}},
        {{220.5f, 235}, {"double1"}},
        {{700, 189.5f}, {"trible1"}},
        {{700, 190.5f}, {"trible2"}},
        {{1379.5f, 300}, {"double6"}},
        {{1380.5f, 300}, {"big"}},
        {{100, 369.5f}, {"small"}},
        {{100, 370.5f}, {"total4"}},
        {{8, 455}, {}},  // the margin left of the totals
        {{1400, 860}, {"chips"}},
        {{800, 860}, {}},  // the tray; the player's pile
        {{800, 50}, {}},   // the dealer's stack
        {{-5, 235}, {}},   // off the felt
        {{1605, 235}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.file.x) + "," + ::testing::PrintToString(c.file.y));
        EXPECT_EQ(TapAndCollect(ScreenOfFilePoint(c.file)), c.hits);
    }
}

// Exactly on an edge is outside: the border belongs to neither neighbour.
TEST(VirtualRectTransform, BordersAndCornersDoNotCount) {
    VirtualRectTransform r;
    r.localPosition = {10, 20, 0};
    r.rect = {-50, -25, 100, 50};
    r.localScale = {2, 1, 1};  // the touch area scales with the spot: x from -90 to 110
    struct Case {
        glm::vec2 p;
        bool inside;
    };
    for (const Case& c : std::vector<Case>{{{10, 20}, true},
                                           {{-90, 20}, false},
                                           {{110, 20}, false},
                                           {{10, -5}, false},
                                           {{10, 45}, false},
                                           {{-90, -5}, false},
                                           {{-89.99f, 20}, true},
                                           {{109.99f, 44.99f}, true},
                                           {{110.01f, 20}, false},
                                           {{-60, 20}, true}}) {
        EXPECT_EQ(r.ContainsLocalPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    r.rect = {0, 0, 0, 0};
    EXPECT_FALSE(r.ContainsLocalPoint({10, 20}));  // an empty rectangle is never touched
}

TEST_F(TableTouch, ContainsScreenPointFollowsTheCamera) {
    Open(Shipped());
    auto big = gui->GetLinesButtonLayerByName("big");
    ASSERT_NE(big, nullptr);
    const FeltPose felt = gui->ReferencePose();
    auto p = gui->ScreenPointOfSpot("big", *cam);
    ASSERT_TRUE(p);
    EXPECT_TRUE(big->virtualRectTransform.ContainsScreenPoint(felt, *p, *cam));
    // Look away from the table: the same screen point now meets the floor of the room, or
    // nothing, but never the spot.
    cam->transform()->SetPositionAndRotation({0, 2, 3}, glm::quatLookAt(glm::vec3(0, 0.2f, -1), {0, 1, 0}));
    EXPECT_FALSE(big->virtualRectTransform.ContainsScreenPoint(felt, *p, *cam));
}

TEST_F(TableTouch, OnlyTheFrameOfThePressIsTested) {
    Open(Shipped());
    auto p = gui->ScreenPointOfSpot("total10", *cam);
    ASSERT_TRUE(p);
    engine::Input::InjectPointerDown(*p);
    harness.RunFrames(10);
    engine::Input::InjectPointerMove(*gui->ScreenPointOfSpot("total11", *cam));
    harness.RunFrames(5);
    engine::Input::InjectPointerUp(*gui->ScreenPointOfSpot("total11", *cam));
    harness.RunFrames(2);
    EXPECT_EQ(clicked, std::vector<std::string>{"total10"});
}

// A press on a screen control over the felt belongs to the control, not to the spot under it.
TEST_F(TableTouch, ScreenControlsOverTheFeltTakeThePress) {
    Open(Shipped());
    auto* canvasObject = engine::GameObject::CreateUI("BottomBar");
    canvasObject->AddComponent<engine::Canvas>();
    auto* bar = engine::GameObject::CreateUI("ChipBar", canvasObject);
    bar->AddComponent<engine::Image>();
    bar->rectTransform()->StretchToParent();
    harness.Frame();
    auto p = gui->ScreenPointOfSpot("single3", *cam);
    ASSERT_TRUE(p);
    EXPECT_TRUE(TapAndCollect(*p).empty());
    bar->SetActive(false);
    EXPECT_EQ(TapAndCollect(*p), std::vector<std::string>{"single3"});
}

// The felt placed elsewhere (another table model): the layout follows the reference rectangle.
TEST_F(TableTouch, TouchesFollowAFeltPlacedElsewhere) {
    FeltPose moved = DefaultFeltPose();
    moved.centre = {0.3f, kFeltHeight, -0.2f};
    moved.rotation = glm::angleAxis(glm::radians(8.0f), glm::vec3(0, 1, 0)) * moved.rotation;
    Open(Shipped(), "SinglePlayerScene3D", moved);
    const auto small = gui->GetLinesButtonLayerByName("small")->virtualRectTransform;
    const glm::vec3 expected = moved.LocalToWorld(glm::vec2(small.localPosition));
    EXPECT_NEAR(glm::distance(small.position, expected), 0.0f, 1e-5f);
    for (const char* key : {"small", "big", "comb36", "single6", "trible"}) {
        auto p = gui->ScreenPointOfSpot(key, *cam);
        ASSERT_TRUE(p && OnScreen(*p)) << key;
        EXPECT_EQ(TapAndCollect(*p), std::vector<std::string>{key});
    }
}

}  // namespace
}  // namespace Zarnix::Scripts
