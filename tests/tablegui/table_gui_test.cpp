// TableGUI behaviour: layout choice, overlapping spots, disabled overlays, the touch highlight.
#include <gtest/gtest.h>

#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "table_fixture.h"

namespace Zarnix::Scripts {
namespace {

using tabletest::TableScene;

// A layout of hand-placed spots (reference 1600 x 900, file coordinates).
TableGUIScriptableObjectPtr Fixture(const std::vector<FeltPaintSpot>& spots) {
    // The layout is built the way a loaded one would be: the same spots go into the button,
    // highlight panel and chip layers in the same order, so an index or a name finds matching
    // entries in all three.
    auto layout = std::make_shared<TableGUIScriptableObject>();
    // This is also the pose Open uses when the test gives none. A test that opens the table on
    // another felt pose would get spots whose world positions no longer lie on it.
    const FeltPose felt = DefaultFeltPose();
    for (const auto& s : spots) {
        auto b = std::make_shared<VirtualButtonObject>();
        auto& r = b->virtualRectTransform;
        r.name = s.name;
        // x and y give a corner, so half the size is added to reach the centre: {400, 300, 400,
        // 300} has its centre at (600, 450) in file coordinates, which is then converted to the
        // felt's local ones.
        const glm::vec2 c = FileToLocal({s.x + s.w / 2, s.y + s.h / 2}, {1600, 900});
        r.localPosition = {c, 0};
        r.position = felt.LocalToWorld(c);
        // The rectangle is relative to the spot's own centre, so a 400 by 300 spot becomes {-200,
        // -150, 400, 300}.
        r.rect = {-s.w / 2, -s.h / 2, s.w, s.h};
        layout->LinesButtonLayer.push_back(b);
        // The panel is a button object of its own, copied from the spot, so switching the panel
        // off does not switch the button off.
        auto panel = std::make_shared<VirtualButtonObject>(*b);
        layout->BetPosHighlightPanels.push_back(panel);
        layout->BetChipsLayer.push_back(r);
    }
    return layout;
}

// Entries keep the order they are given in, which matters because a later matching entry beats an
// earlier one. The filter flag goes to the whole list; a test that needs a mix adds its odd entry
// by hand.
TableGUIScriptableObjectDatabasePtr DatabaseOf(
    std::vector<std::pair<TableGUIScriptableObjectPtr, std::vector<std::string>>> entries, bool filter = true) {
    auto db = std::make_shared<TableGUIScriptableObjectDatabase>();
    for (auto& [layout, scenes] : entries) {
        TableGUIType t;
        t.ScriptableObjectRef = layout;
        t.FilterByScene = filter;
        t.SceneName = scenes;
        db->_tableGUIType.push_back(t);
    }
    return db;
}

// Adds a lookup of where a named spot appears on screen, so the tests can touch spots of the
// shipped layout without knowing their coordinates.
class TableGUITest : public TableScene {
protected:
    glm::vec2 Centre(const std::string& key) {
        auto p = gui->ScreenPointOfSpot(key, *cam);
        EXPECT_TRUE(p.has_value()) << key;
        // An unknown key fails the expectation above and yields (-1, -1), which is off the screen,
        // so the test goes on to its other checks instead of reading an empty optional.
        return p.value_or(glm::vec2(-1));
    }
};

TEST_F(TableGUITest, OverlappingSpotsTheEarlierInterActableOneWins) {
    // Spot a covers x 400 to 800 and y 300 to 600, b covers x 600 to 1000 and y 400 to 700. They
    // share x 600 to 800 and y 400 to 600, so (700, 500) lies in both and (900, 650) in b alone.
    Open(DatabaseOf({{Fixture({{"a", 400, 300, 400, 300}, {"b", 600, 400, 400, 300}}), {"SinglePlayerScene3D"}}}));
    const glm::vec2 both = ScreenOfFilePoint({700, 500});
    const glm::vec2 onlyB = ScreenOfFilePoint({900, 650});
    EXPECT_EQ(TapAndCollect(both), std::vector<std::string>{"a"});
    EXPECT_EQ(TapAndCollect(onlyB), std::vector<std::string>{"b"});
    // With a switched off, the same point must fall through to b: a disabled spot does not block
    // the one beneath it.
    gui->GetLinesButtonLayerByName("a")->Interactable(false);
    EXPECT_EQ(TapAndCollect(both), std::vector<std::string>{"b"});
}

TEST_F(TableGUITest, LayoutChoiceByScene_LastMatchWins) {
    auto x = Fixture({{"x", 0, 0, 100, 100}});
    auto y = Fixture({{"y", 0, 0, 100, 100}});
    auto z = Fixture({{"z", 0, 0, 100, 100}});
    // Both x and y serve the opened scene, so only their order decides, and y comes last.
    auto db = DatabaseOf({{x, {"Lobby", "SinglePlayerScene3D"}}, {y, {"SinglePlayerScene3D"}}});
    TableGUIType unfiltered;  // names the scene but does not filter: never chosen
    unfiltered.ScriptableObjectRef = z;
    unfiltered.SceneName = {"SinglePlayerScene3D"};
    db->_tableGUIType.push_back(unfiltered);
    Open(db);
    ASSERT_NE(gui->tableGUIScriptableObject, nullptr);
    // A run-time copy of y: its own object, the same spots.
    EXPECT_NE(gui->tableGUIScriptableObject, y);
    // The copy is shallow: its list points to the same spot objects as y, so a spot switched off
    // through the table is switched off in the source layout too.
    EXPECT_EQ(gui->GetBLinesButtonLayerByIndex(0), y->LinesButtonLayer[0]);
    // The table also replaces the database it was given with a copy, so later changes to db's own
    // entry list do not reach it.
    EXPECT_NE(gui->tableGUIScriptableObjectDatabase, db);
}

TEST_F(TableGUITest, SceneWithoutLayoutIsReportedAndIgnoresTouches) {
    // The capture has to exist before Open, because the missing layout is reported while the table
    // initialises.
    engine::LogCapture log;
    // The spot fills the whole felt, so an empty tap result below can only come from the missing
    // layout and not from a touch that missed.
    Open(DatabaseOf({{Fixture({{"x", 0, 0, 1600, 900}}), {"MultiplayerScene3D"}}}));
    EXPECT_EQ(gui->tableGUIScriptableObject, nullptr);
    EXPECT_TRUE(log.Contains("no table layout serves the scene \"SinglePlayerScene3D\""));
    EXPECT_TRUE(TapAndCollect(ScreenOfFilePoint({800, 450})).empty());
    EXPECT_EQ(gui->GetLinesButtonLayerByName("x"), nullptr);
}

TEST_F(TableGUITest, AccessorsByNameAndIndex) {
    Open(Shipped());
    const auto& layout = *gui->tableGUIScriptableObject;
    EXPECT_EQ(gui->GetLinesButtonLayerByName("comb25")->name(), "comb25");
    // Names are matched exactly: a pair is stored under one order of its digits, and the swapped
    // order finds nothing.
    EXPECT_EQ(gui->GetLinesButtonLayerByName("comb52"), nullptr);
    EXPECT_EQ(gui->GetBLinesButtonLayerByIndex(0), layout.LinesButtonLayer.front());
    EXPECT_EQ(gui->GetBLinesButtonLayerByIndex(-1), nullptr);
    // The size is the first index past the end, so this and -1 check both edges of the valid
    // range; the accessors answer null there instead of reading outside the list.
    EXPECT_EQ(gui->GetBLinesButtonLayerByIndex(static_cast<int>(layout.LinesButtonLayer.size())), nullptr);
    ASSERT_NE(gui->GetBetChipsLayerByName("big"), nullptr);
    // The chip rectangle and the button of one name must share a world position, or chips would
    // land beside the spot that was touched.
    EXPECT_NEAR(glm::distance(gui->GetBetChipsLayerByName("big")->position,
                              gui->GetLinesButtonLayerByName("big")->virtualRectTransform.position),
                0.0f, 1e-6f);
    EXPECT_EQ(gui->GetBetChipsLayerByIndex(1)->name, layout.BetChipsLayer[1].name);
    EXPECT_EQ(gui->GetBetChipsLayerByIndex(100000), nullptr);
    EXPECT_EQ(gui->GetBetPosHighlightPanelsByName("total4")->name(), "total4");
    EXPECT_EQ(gui->GetBetPosHighlightPanelsByIndex(0), layout.BetPosHighlightPanels.front());
    EXPECT_EQ(gui->GetBetPosHighlightPanelsByName("stack"), nullptr);
}

TEST_F(TableGUITest, InteractableRaisesTheSharedEventOnEverySet) {
    auto a = std::make_shared<VirtualButtonObject>();
    auto b = std::make_shared<VirtualButtonObject>();
    std::vector<std::pair<VirtualButtonObject*, bool>> seen;
    // The event is static and shared by the buttons, so no table is opened here. The handler
    // captures a local list by reference and must be unsubscribed before the test ends, or later
    // tests would call into a dead frame.
    auto token = VirtualButtonObject::OnInteractableChanged.Subscribe(
        [&](VirtualButtonObject* sender, VirtualButtonObject* button) {
            EXPECT_EQ(sender, button);
            // Reading the state inside the handler shows that the button stores its new value
            // before it raises the event.
            seen.push_back({button, button->Interactable()});
        });
    a->Interactable(true);  // unchanged, still raised
    b->Interactable(false);
    b->Interactable(false);
    VirtualButtonObject::OnInteractableChanged.Unsubscribe(token);
    using Seen = std::vector<std::pair<VirtualButtonObject*, bool>>;
    // Three sets give three entries, including the repeated false on b; listeners therefore have
    // to cope with repeats themselves.
    EXPECT_EQ(seen, (Seen{{a.get(), true}, {b.get(), false}, {b.get(), false}}));
}

TEST_F(TableGUITest, DisabledSpotGetsNoTouchesAndExactlyOneOverlay) {
    Open(Shipped());
    auto big = gui->GetLinesButtonLayerByName("big");
    const glm::vec2 p = Centre("big");

    // Each set raises the event even when nothing changes, so the table hears four requests and
    // must still draw a single overlay.
    for (int i = 0; i < 4; ++i) big->Interactable(false);
    harness.Frame();
    EXPECT_EQ(OverlaysNamed("big"), 1);
    ASSERT_EQ(gui->HighlightingBuffer.size(), 1u);
    EXPECT_EQ(gui->HighlightingBuffer[0]._virtualButtonObject, big);
    EXPECT_TRUE(TapAndCollect(p).empty());

    // The overlay lies over the spot, sized like it, tinted with its Disabled colour, and lets
    // touches through.
    engine::GameObject* overlay = Overlay("big");
    ASSERT_NE(overlay, nullptr);
    auto* image = overlay->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color, big->VirtualButton.Disabled);
    EXPECT_FALSE(image->raycastTarget);
    // This is the size of the spot in the shipped layout; if the layout changes there, the numbers
    // here must follow.
    EXPECT_EQ(overlay->rectTransform()->size(), glm::vec2(220, 270));
    EXPECT_NEAR(glm::distance(overlay->transform()->position(), big->virtualRectTransform.position), 0.0f, 1e-5f);

    big->Interactable(true);
    harness.Frame();
    EXPECT_EQ(OverlaysNamed("big"), 0);
    EXPECT_TRUE(gui->HighlightingBuffer.empty());
    EXPECT_EQ(TapAndCollect(p), std::vector<std::string>{"big"});

    // Switching on a spot that has no overlay changes nothing.
    harness.RunFor(0.5);  // the touch's own highlight fades first
    big->Interactable(true);
    harness.Frame();
    EXPECT_TRUE(gui->HighlightingBuffer.empty());
    EXPECT_EQ(OverlaysNamed("big"), 0);
}

TEST_F(TableGUITest, OverlaysAreKeptPerSpot) {
    Open(Shipped());
    gui->GetLinesButtonLayerByName("small")->Interactable(false);
    gui->GetLinesButtonLayerByName("single2")->Interactable(false);
    // The repeat comes after another spot was switched off, so the table has to search its whole
    // buffer for an existing entry and not just look at the latest one. Two entries are expected,
    // not three.
    gui->GetLinesButtonLayerByName("small")->Interactable(false);
    harness.Frame();
    EXPECT_EQ(gui->HighlightingBuffer.size(), 2u);
    gui->GetLinesButtonLayerByName("small")->Interactable(true);
    harness.Frame();
    EXPECT_EQ(OverlaysNamed("small"), 0);
    EXPECT_EQ(OverlaysNamed("single2"), 1);
}

TEST_F(TableGUITest, DeveloperKeysSwitchTheFirstHighlightPanel) {
    Open(Shipped());
    auto panel = gui->GetBetPosHighlightPanelsByIndex(0);
    ASSERT_NE(panel, nullptr);
    // K switches the first highlight panel off and L switches it on again. A second K must not add
    // another entry to the buffer.
    harness.PressKey(engine::KeyCode::K);
    EXPECT_FALSE(panel->Interactable());
    EXPECT_EQ(gui->HighlightingBuffer.size(), 1u);
    harness.PressKey(engine::KeyCode::K);
    EXPECT_EQ(gui->HighlightingBuffer.size(), 1u);
    harness.PressKey(engine::KeyCode::L);
    EXPECT_TRUE(panel->Interactable());
    // The buffer and the overlay are checked after one more frame, which gives the removal time to
    // take effect.
    harness.Frame();
    EXPECT_TRUE(gui->HighlightingBuffer.empty());
    EXPECT_EQ(OverlaysNamed(panel->name()), 0);
}

TEST_F(TableGUITest, HighlightStaysWhileHeldThenFades) {
    Open(Shipped());
    const glm::vec2 p = Centre("comb46");
    // Only the press is sent, so the click recorded after the next frame shows that a spot answers
    // on touch down, not on release.
    engine::Input::InjectPointerDown(p);
    harness.Frame();
    ASSERT_EQ(clicked, std::vector<std::string>{"comb46"});
    EXPECT_EQ(overlayShownBeforeTable, std::vector<bool>{true});  // the highlight runs first

    // At the default speed an alpha of 0.2 would fade away in about 0.2 s, so a highlight still at
    // full alpha after 1.5 s proves that the fade waits for the release.
    harness.RunFor(1.5);
    engine::GameObject* overlay = Overlay("comb46");
    ASSERT_NE(overlay, nullptr);
    auto* image = overlay->GetComponent<engine::Image>();
    EXPECT_EQ(image->color, engine::Color(1, 1, 1, 0.2f));
    EXPECT_FALSE(image->raycastTarget);

    engine::Input::InjectPointerUp(p);
    double faded = 0;
    float lastAlpha = 0.2f;
    // The reference turns false once the object is destroyed. The raw overlay pointer must not be
    // used from here on, because the loop runs until that happens.
    engine::ObjectRef<engine::GameObject> ref = overlay;
    // The limit of one second ends the loop if the highlight never goes; the check after it then
    // fails.
    while (ref && faded < 1.0) {
        harness.Frame(1.0 / 60.0);
        faded += 1.0 / 60.0;
        if (ref) {
            const float a = ref->GetComponent<engine::Image>()->color.a;
            EXPECT_LE(a, lastAlpha);
            lastAlpha = a;
        }
    }
    EXPECT_FALSE(ref);
    // 0.2 alpha at 1 per second of game time: gone about 0.2 s after the release.
    EXPECT_GE(faded, 0.18);
    EXPECT_LE(faded, 0.25);
}

TEST_F(TableGUITest, FadeSpeedScalesTheFade) {
    Open(Shipped());
    // At half speed the 0.2 alpha lasts about 0.4 s: still there after 0.3 s, when the default
    // speed would have removed it, and gone after 0.5 s.
    gui->HighlightingFadeSpeed = 0.5f;
    const glm::vec2 p = Centre("total8");
    harness.Tap(p);
    engine::ObjectRef<engine::GameObject> ref = Overlay("total8");
    ASSERT_TRUE(ref);
    harness.RunFor(0.3);
    EXPECT_TRUE(ref);
    harness.RunFor(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(TableGUITest, TwoQuickTouchesEachFlashTheirOwnHighlight) {
    Open(Shipped());
    harness.Tap(Centre("single1"));
    harness.Tap(Centre("single2"));
    EXPECT_EQ(clicked, (std::vector<std::string>{"single1", "single2"}));
    // The second touch comes before the first highlight has faded, so both must be present; a
    // single shared overlay that moved to the new spot would give 1.
    EXPECT_EQ(OverlaysNamed("single1") + OverlaysNamed("single2"), 2);
    harness.RunFor(0.5);
    EXPECT_EQ(OverlaysNamed("single1") + OverlaysNamed("single2"), 0);
}

TEST_F(TableGUITest, DestroyedTableStopsListening) {
    Open(Shipped());
    // The test shares ownership of the spot, so it outlives the table and can still raise its
    // event after the table is gone.
    auto big = gui->GetLinesButtonLayerByName("big");
    // The listeners are compared with a count taken beforehand, not with a fixed number, because
    // the event is shared by the whole program.
    const size_t before = VirtualButtonObject::OnInteractableChanged.count();
    engine::Destroy(gui->gameObject());
    harness.Frame();
    EXPECT_EQ(VirtualButtonObject::OnInteractableChanged.count(), before - 1);
    big->Interactable(false);  // nobody left to draw an overlay: must not touch the dead table
    harness.Frame();
}

TEST_F(TableGUITest, InitialisingAgainDoesNotSubscribeTwice) {
    Open(Shipped());
    const size_t listeners = VirtualButtonObject::OnInteractableChanged.count();
    gui->InitilzeTableGUI();
    EXPECT_EQ(VirtualButtonObject::OnInteractableChanged.count(), listeners);
    harness.Tap(Centre("big"));
    // The fixture subscribed once, after the first initialisation, so one entry shows that this
    // subscription survived the second one and was not doubled. A doubled highlight would show as
    // two overlays below.
    EXPECT_EQ(clicked, std::vector<std::string>{"big"});
    EXPECT_EQ(OverlaysNamed("big"), 1);
}

// A copied table (a template instantiated) starts with its own reference rectangle and no
// subscriptions; ending it leaves the original listening.
TEST_F(TableGUITest, CopiedTableKeepsSettingsNotSubscriptions) {
    Open(Shipped());
    const size_t listeners = VirtualButtonObject::OnInteractableChanged.count();
    engine::GameObject* copy = engine::Instantiate(gui->gameObject());
    auto* copied = copy->GetComponent<TableGUI>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->tableGUIScriptableObjectDatabase, gui->tableGUIScriptableObjectDatabase);
    ASSERT_TRUE(copied->canvasRefParentRectTransform);
    // The copy's rectangle must hang under the copy itself; if it still pointed at the original's,
    // the overlays of both tables would share one felt.
    EXPECT_EQ(copied->canvasRefParentRectTransform->transform()->parent(), copy->transform());
    // Copying alone adds no listener, since the copy has not been initialised.
    EXPECT_EQ(VirtualButtonObject::OnInteractableChanged.count(), listeners);
    engine::Destroy(copy);
    harness.Frame();
    EXPECT_EQ(VirtualButtonObject::OnInteractableChanged.count(), listeners);
    // The count alone could hide that the wrong listener was removed, so the original table has to
    // prove that it still reacts.
    gui->GetLinesButtonLayerByName("big")->Interactable(false);
    harness.Frame();
    EXPECT_EQ(OverlaysNamed("big"), 1);
}

}  // namespace
}  // namespace Zarnix::Scripts

namespace Zarnix::Scripts {
namespace {

using tabletest::TableScene;

// The felt's overlay layer follows the state each frame: a spot's image colour (the win
// blink), a switched-off spot's Disabled colour, a touch's white highlight, each over its own
// rectangle; with nothing to show the layer is off, and the screen pass never draws the
// overlay images themselves.
class FeltOverlayLayer : public TableScene {
protected:
    // Looks the layer up by name on each call and gives null when there is none, so a caller needs
    // Showing() to be true before it uses the result.
    const engine::MeshRenderer* Layer() const {
        engine::Transform* t = reference->transform()->Find(kFeltOverlayLayerName);
        return t ? t->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    }
    // A layer that does not exist and one that is switched off both count as not showing.
    bool Showing() const { return Layer() && Layer()->isActiveAndEnabled(); }
    // The one quad shown, which must lie over the spot's rectangle.
    engine::Color OnlyQuadOver(const std::string& spot) const {
        const auto& quads = gui->shownFeltOverlays();
        EXPECT_EQ(quads.size(), 1u);
        // ASSERT macros need a void function, so the size is checked again here to keep quads[0]
        // from being read when the list is empty.
        if (quads.size() != 1) return engine::Color::clear();
        const VirtualRectTransform& r = gui->GetLinesButtonLayerByName(spot)->virtualRectTransform;
        const glm::vec2 c(r.localPosition), h = r.halfExtents();
        // The corners run from the low x, low y one, first along y and then around. With centre
        // (0, 0) and half size (110, 135) that is (-110, -135), (-110, 135), (110, 135), (110,
        // -135).
        const glm::vec2 expected[4] = {c - h, {c.x - h.x, c.y + h.y}, c + h, {c.x + h.x, c.y - h.y}};
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(quads[0].corners[i], expected[i]), 0.0f, 1e-3f) << i;
        // One quad is two triangles, hence six indices; more would mean the mesh still holds quads
        // from an earlier frame.
        EXPECT_EQ(Layer()->mesh->indices.size(), 6u);
        EXPECT_EQ(Layer()->mesh->colors.front(), quads[0].colour);
        return quads[0].colour;
    }
};

TEST_F(FeltOverlayLayer, ShowsWhatTheStateSays) {
    Open(TableScene::Shipped());
    harness.Frame();
    EXPECT_FALSE(Showing());

    // The win blink sets the spot's colour; the layer shows it the same frame and drops it.
    auto small = gui->GetLinesButtonLayerByName("small");
    const engine::Color normal = small->virtualImage.Color;
    small->virtualImage.Color = engine::Color(1.0f, 0.85f, 0.2f, 0.6f);
    harness.Frame();
    ASSERT_TRUE(Showing());
    EXPECT_EQ(OnlyQuadOver("small"), engine::Color(1.0f, 0.85f, 0.2f, 0.6f));
    small->virtualImage.Color = normal;
    harness.Frame();
    EXPECT_FALSE(Showing());

    // A switched-off spot: its Disabled colour until it is on again.
    auto big = gui->GetLinesButtonLayerByName("big");
    big->Interactable(false);
    harness.Frame();
    ASSERT_TRUE(Showing());
    EXPECT_EQ(OnlyQuadOver("big"), big->VirtualButton.Disabled);
    big->Interactable(true);
    harness.Frame();
    EXPECT_FALSE(Showing());

    // A touch: white at the highlight's alpha while held, fading after the release.
    const glm::vec2 p = *gui->ScreenPointOfSpot("total9", *cam);
    engine::Input::InjectPointerDown(p);
    harness.RunFor(0.5);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(OnlyQuadOver("total9"), engine::Color(1, 1, 1, 0.2f));
    engine::Input::InjectPointerUp(p);
    // A single step of 0.1 s takes the alpha from 0.2 to about 0.1, so the quad is fainter but
    // still shown; the 0.5 s that follow finish it.
    harness.Frame(0.1);
    ASSERT_TRUE(Showing());
    EXPECT_LT(OnlyQuadOver("total9").a, 0.2f);
    harness.RunFor(0.5);
    EXPECT_FALSE(Showing());

    // The overlay images lie under the reference rectangle, whose canvas the screen pass
    // leaves to the felt's layer.
    big->Interactable(false);
    harness.Frame();
    ASSERT_NE(Overlay("big"), nullptr);
    // The overlay object exists and is alive, yet its effective alpha is 0, so the highlight is
    // not drawn a second time on top of the felt's layer.
    EXPECT_EQ(Overlay("big")->GetComponent<engine::Image>()->EffectiveColor().a, 0.0f);

    // The table gone, the felt left behind shows none of its state.
    engine::Destroy(gui);
    harness.Frame();
    EXPECT_FALSE(Showing());
}

}  // namespace
}  // namespace Zarnix::Scripts
