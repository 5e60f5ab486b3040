// The steps both table scenes are built with.
#include "scenes/table_scene_parts.h"

#include <memory>
#include <string>

#include "engine/animator.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "scenes/single_player_assets.h"
#include "scenes/ui_kit.h"
#include "table/roll_history.h"
#include "table/table_look_loader.h"
#include "table/table_screen.h"
#include "tablegui/felt_overlays.h"
#include "tablegui/table_gui.h"
#include "tablegui/table_views.h"

namespace sicbo::scenes {

using engine::Color;
using engine::GameObject;

namespace {}  // namespace

// Returns the object inactive so that components can be added and wired before it goes live. The
// builders below hand such roots back still inactive, and switching them on is left to the caller.
GameObject* Root(const std::string& name) {
    GameObject* go = GameObject::Create(name);
    go->SetActive(false);
    return go;
}

// The camera starts in the betting view. The other two views reach the table's screen through
// SetTableViews, which is given this same camera.
engine::Camera* BuildTableCamera(const SinglePlayerSceneSettings& s) {
    GameObject* cameraRoot = Root("Main Camera");
    cameraRoot->tag = "MainCamera";
    auto* camera = cameraRoot->AddComponent<engine::Camera>();
    camera->fieldOfView = s.cameraFieldOfView;
    camera->nearClipPlane = 0.05f;
    camera->farClipPlane = 60.0f;
    camera->backgroundColor = Color::Bytes(14, 18, 24);
    cameraRoot->transform()->SetPosition(s.betting.position);
    cameraRoot->transform()->SetEulerAngles(s.betting.eulerAngles);
    return camera;
}

GameObject* BuildTableLight() {
    GameObject* light = Root("Directional Light");
    auto* lamp = light->AddComponent<engine::Light>();
    lamp->intensity = 1.1f;
    lamp->color = Color::Bytes(255, 242, 222);  // the warm light of the lamps over the table
    light->transform()->SetEulerAngles({-55.0f, 30.0f, 0.0f});
    return light;
}

// Builds the floor and an empty anchor under one inactive root. The returned struct keeps the
// floor's renderer, so its material can still be reached after the build.
TableRoom BuildTableRoom(Color floorColour) {
    TableRoom room;
    room.root = Root("Environment");
    GameObject* floor = GameObject::Create("Floor", room.root);
    room.floor = floor->AddComponent<engine::MeshRenderer>();
    if (engine::Assets::Exists("mesh/floor")) {
        // The front end's carpet: a plane whose vertices carry the lamps' light (24 m across).
        room.floor->mesh = engine::Assets::Get<engine::Mesh>("mesh/floor");
    } else {
        // The unit cube becomes a slab 0.02 thick. Lowering it by half of that, 0.01, puts its top
        // face at height 0 of the room.
        floor->transform()->SetLocalPosition({0.0f, -0.01f, 0.0f});
        floor->transform()->SetLocalScale({24.0f, 0.02f, 24.0f});
        room.floor->mesh = engine::Mesh::Cube(1.0f);
    }
    // Each room gets a material of its own, so setting the colour here does not recolour anything
    // else.
    room.floor->material = std::make_shared<engine::Material>();
    room.floor->material->color = floorColour;
    room.floor->material->smoothness = 0.1f;
    room.floor->castShadows = false;  // it lies under the felt's shadow plane
    room.anchor = GameObject::Create("TableAnchor", room.root);
    return room;
}

// Creates the felt reference first, because both the TableGUI and the cloth hang on it, then loads
// the layouts from the database path for the same felt pose.
GameObject* BuildHitTestedTable(const Zarnix::Scripts::FeltPose& felt, const std::string& databasePath,
                                const char* sceneName) {
    GameObject* tableObject = Root("SicBoTable3D");
    tableObject->tag = "table";
    // The felt is measured in 1600 x 900 units. BuildChipLayers converts its win stack point with
    // the same size, so the two have to be changed together.
    GameObject* reference =
        Zarnix::Scripts::CreateFeltReference("FeltReference", tableObject->transform(), felt, {1600.0f, 900.0f});
    auto* gui = tableObject->AddComponent<Zarnix::Scripts::TableGUI>();
    gui->canvasRefParentRectTransform = reference;
    auto database = Zarnix::Scripts::LoadTableGUIDatabase(databasePath, felt);
    if (database.ok()) {
        gui->tableGUIScriptableObjectDatabase = database.value;
        AddFeltCloth(reference, database, sceneName);
    } else {
        // A failed load does not stop the build. The caller still gets the table with its felt
        // reference, but without a layout database or a cloth, so a returned object is no proof
        // that the layouts are there.
        engine::LogError(std::string(sceneName) + ": table layouts not loaded: " + database.error);
    }
    return tableObject;
}

// Lays the picture of the scene's layout over the felt. The database must have loaded, since its
// value is dereferenced at once. If no layout matches, or its picture is missing, the table simply
// stays without a cloth and nothing is logged.
void AddFeltCloth(GameObject* reference, const Zarnix::Scripts::DatabaseLoad& database, const char* sceneName) {
    const auto chosen = database.value->ChooseFor(sceneName);
    for (const auto& loaded : database.layouts) {
        // Entries can be null and are passed over. The first entry holding the chosen layout
        // decides: each path after this line returns, so at most one cloth is made.
        if (!loaded || loaded->layout != chosen) continue;
        const std::string ref = refs::Felt(loaded->source);
        if (!engine::Assets::Exists(ref)) return;
        auto texture = engine::Assets::Get<engine::Texture2D>(ref);
        if (!texture) return;
        GameObject* cloth = GameObject::Create("FeltCloth", reference);
        cloth->transform()->SetLocalPosition({0.0f, 0.0f, Zarnix::Scripts::kFeltClothLift});  // along the felt's normal
        auto* renderer = cloth->AddComponent<engine::MeshRenderer>();
        // The quad takes the size of the layout itself, in the local units of the felt reference
        // it is parented to, so picture and layout cover the same area.
        renderer->mesh = engine::Mesh::Quad(loaded->referenceSize.x, loaded->referenceSize.y);
        renderer->material = std::make_shared<engine::Material>();
        renderer->material->mainTexture = texture;
        renderer->material->smoothness = 0.05f;
        renderer->castShadows = false;
        return;
    }
}

// Makes three slots with one die in each. The slot carries the rest point and the die beneath it
// carries the animator, which lets all three dice share one controller although they lie in
// different places.
TableDice BuildTableDice(const SinglePlayerSceneSettings& s) {
    TableDice dice;
    dice.root = Root("Dice");
    auto controller = DiceController(s);
    for (int d = 0; d < 3; ++d) {
        // Names count from 1 while the arrays count from 0: DiceSlot1 and Die1 belong to rest
        // point 0 and animator 0.
        GameObject* slot = GameObject::Create("DiceSlot" + std::to_string(d + 1), dice.root);
        slot->transform()->SetPosition(Zarnix::Scripts::DiceRestPoints()[static_cast<size_t>(d)]);
        GameObject* die = engine::Instantiate(engine::Assets::PrefabTemplate(refs::kDie), slot->transform());
        die->name = "Die" + std::to_string(d + 1);
        auto* animator = die->AddComponent<engine::Animator>();
        animator->controller = controller;
        dice.animators[static_cast<size_t>(d)] = animator;
    }
    return dice;
}

// Creates the parents for the chips, the win pile and the pop-ups under the table's root, so they
// are switched on and off with it.
ChipLayers BuildChipLayers(GameObject* tableRoot, const SinglePlayerSceneSettings& s,
                           const Zarnix::Scripts::FeltPose& felt, bool withAnimationLayer) {
    ChipLayers layers;
    // The point is given in the felt's 1600 x 900 units: 800 is the middle of the width, and 860
    // lies 40 units short of the full height. It is converted to the felt's local space and then
    // to the world.
    const glm::vec3 winRest = felt.LocalToWorld(Zarnix::Scripts::FileToLocal({800.0f, 860.0f}, {1600.0f, 900.0f}));
    layers.winStack = GameObject::Create("WinStack", tableRoot);
    layers.winStack->transform()->SetPosition(winRest);
    // The controller is built from the same world point the stack was just placed on, so moving
    // the stack means changing winRest and not the position alone.
    layers.winStack->AddComponent<engine::Animator>()->controller = WinStackController(s, winRest);
    layers.chips = GameObject::Create("Chips", tableRoot);
    // The layer is assigned only on request. A caller that passes false must not count on
    // animationLayer.
    if (withAnimationLayer) layers.animationLayer = GameObject::Create("ChipAnimationLayer", tableRoot);
    layers.popUps = GameObject::CreateUI("PopUpLayer", tableRoot);
    layers.popUps->AddComponent<engine::Canvas>()->renderMode = engine::Canvas::RenderMode::WorldSpace;
    // With no size, all anchors of the canvas fall on one point, so children are placed by their
    // own positions alone. At scale 1 a canvas unit equals a unit of the table's root.
    layers.popUps->rectTransform()->sizeDelta = {0.0f, 0.0f};
    layers.popUps->transform()->SetLocalScale(glm::vec3(1.0f));
    return layers;
}

GameObject* BuildScreenCanvas() {
    // The table's manager fits this canvas to the screen's shape when it opens and after each
    // resize (screen_adaptation.h), with the camera's field of view.
    GameObject* canvas = ui::ScreenCanvas("Canvas", {1920.0f, 1080.0f}, 1.0f, false);
    canvas->name = "Canvas";
    // Handed back inactive like the roots above, so the panels can be added and wired before the
    // caller shows it.
    canvas->SetActive(false);
    return canvas;
}

// Unlike the table builders, this one leaves its camera and canvas active. It returns the panel
// rather than the canvas, so a caller can switch the panel off while adding components and keep
// the camera running.
GameObject* BuildSplashScreen(const std::string& text) {
    GameObject* cameraRoot = GameObject::Create("Main Camera");
    cameraRoot->tag = "MainCamera";
    cameraRoot->AddComponent<engine::Camera>()->backgroundColor = engine::Color::Bytes(10, 12, 16);
    GameObject* canvas = ui::ScreenCanvas("Canvas", {1920.0f, 1080.0f}, 1.0f);
    GameObject* screen =
        ui::Panel(canvas, "LoadingScreen", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}},
                  engine::Color::Bytes(12, 40, 28))
            ->gameObject();
    ui::Label(screen, "LoadingText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -140.0f}, {600.0f, 50.0f}}, text, 34);
    return screen;
}

// Pushes table and floor references in pairs, so index i means the same look in both lists: a
// count of 2 gives tables 0 and 1 with floors 0 and 1. It appends without clearing, so a second
// call would add the looks again.
void OfferTableLooks(table_core::TableLookLoader& loader, int count) {
    for (int i = 0; i < count; ++i) {
        loader.tableReferences.push_back(refs::Table(i));
        loader.materialReferences.push_back(refs::Floor(i));
    }
}

// Copies the views as they are, with rotations still in Euler angles. Later changes to the
// settings do not reach the screen object.
void SetTableViews(table_core::TableScreen& ui, const SinglePlayerSceneSettings& s, engine::Camera* camera) {
    ui.bettingViewPos = s.betting.position;
    ui.bettingViewRot = s.betting.eulerAngles;
    ui.diceViewPos = s.dice.position;
    ui.diceViewRot = s.dice.eulerAngles;
    ui.animationViewPos = s.animation.position;
    ui.animationViewRot = s.animation.eulerAngles;
    ui.viewCamera = camera;
}

TableBanner BuildTableBanner(GameObject* canvas) {
    TableBanner banner;
    banner.limit =
        ui::Label(canvas, "LimitText", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -112.0f}, {500.0f, 44.0f}}, "", 28);
    banner.limit->color = table_look::kGold;
    engine::Button* back =
        ui::Button(canvas, "BackButton", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -20.0f}, {150.0f, 90.0f}}, "BACK",
                   table_look::kRed, 28);
    // The pivot in the top right corner makes the -20 offsets margins from the screen's edges. The
    // button then ends 20 + 90 = 110 units under the top, a figure the history panel's placing
    // relies on.
    back->gameObject()->rectTransform()->pivot = {1.0f, 1.0f};
    banner.back = back->gameObject();
    banner.netGain =
        ui::Panel(canvas, "NetGain", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -166.0f}, {700.0f, 64.0f}}, table_look::kBar)
            ->gameObject();
    // Hung by its top edge, the bar covers 166 to 230 units under the top of the canvas, which
    // leaves the toast point at 300 free.
    banner.netGain->rectTransform()->pivot = {0.5f, 1.0f};
    banner.netGainText =
        ui::Label(banner.netGain, "NetGainText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {680.0f, 60.0f}}, "", 36);
    // Hiding the bar hides its text too, since the text is its child.
    banner.netGain->SetActive(false);
    return banner;
}

// Starts hidden. Its offset of 196 from the bottom edge keeps it above the chip bar, which has an
// offset of 20 and a height of 150.
GameObject* BuildClearHint(GameObject* canvas) {
    GameObject* hint = ui::Label(canvas, "ClearHint", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 196.0f}, {640.0f, 48.0f}},
                                 "Touch a bet to take it back", 28)
                           ->gameObject();
    hint->SetActive(false);
    return hint;
}

// A node without size: it only marks the point, 300 units under the top, where toasts are
// attached.
GameObject* BuildToastPanel(GameObject* canvas) {
    return ui::Node(canvas, "ToastPanel", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -300.0f}, {0.0f, 0.0f}});
}

// Builds the four chips and five action buttons. Without values the chips keep their flat colours
// and empty labels; with values, painted pictures replace them where they exist. clearAllName
// changes only the object's name, the caption stays the same.
ChipBar BuildChipBar(GameObject* canvas, const char* clearAllName, const std::array<int64_t, 4>* values) {
    ChipBar chips;
    GameObject* bar =
        ui::Panel(canvas, "ChipBar", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 20.0f}, {1140.0f, 150.0f}}, table_look::kBar)
            ->gameObject();
    chips.bar = bar;
    const std::array<Color, 4> chipColors = {Color::Bytes(230, 230, 230), Color::Bytes(200, 40, 40),
                                             Color::Bytes(40, 90, 200), Color::Bytes(30, 30, 30)};
    // The ring sits behind the chips: it is listed first so the chips draw over it.
    ui::Panel(bar, "selector", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-500.0f, 0.0f}, {128.0f, 128.0f}}, table_look::kGold);
    static constexpr std::array<const char*, 4> names{"chipLow", "chipMid", "chipHigh", "chip777"};
    for (size_t slot = 0; slot < names.size(); ++slot) {
        // Chips stand 115 units apart, from -500 for slot 0 to -155 for slot 3. At a width of 104
        // that leaves 11 between neighbours, and slot 0 shares its centre with the ring.
        engine::Button* chip = ui::Button(
            bar, names[slot],
            {{0.5f, 0.5f}, {0.5f, 0.5f}, {-500.0f + 115.0f * static_cast<float>(slot), 0.0f}, {104.0f, 104.0f}}, "",
            chipColors[slot], 28);
        engine::Text* label = chip->GetComponentInChildren<engine::Text>(true);
        // The first chip is nearly white, so its label needs a dark colour to be readable.
        if (slot == 0) label->color = Color::black();
        if (!values) continue;
        // Where the painted chip exists, the button is the very chip that goes down on the
        // felt (its colour and its value), so the label is not drawn over it.
        const std::string picture = refs::ChipPicture((*values)[slot]);
        auto* image = chip->GetComponent<engine::Image>();
        if (image && engine::Assets::Exists(picture)) {
            image->SetSprite(picture);
            // The image's colour tints its sprite, so white is needed to show the picture in its
            // own colours instead of the flat chip colour.
            image->color = Color::white();
            label->gameObject()->SetActive(false);
        }
    }
    const std::array<std::pair<const char*, const char*>, 5> actions = {
        {{"clear", "CLEAR"}, {clearAllName, "CLEAR ALL"}, {"rebet", "REBET"}, {"done", "VIEW"}, {"sound", "SOUND"}}};
    // The buttons run from -20 to 452 in steps of 118. The last one ends at 452 + 54 = 506, inside
    // the bar's half width of 570, so a sixth at this spacing would not fit.
    for (size_t i = 0; i < actions.size(); ++i)
        ui::Button(bar, actions[i].first,
                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {-20.0f + 118.0f * static_cast<float>(i), 0.0f}, {108.0f, 96.0f}},
                   actions[i].second, table_look::kButton, 20);
    // Both buttons are looked up by the names in the list above, with no null check, so renaming
    // "clear" or "sound" there has to be matched here.
    chips.clearImage = bar->transform()->Find("clear")->gameObject()->GetComponent<engine::Image>();
    chips.soundImage = bar->transform()->Find("sound")->gameObject()->GetComponent<engine::Image>();
    // These two show their state by their pictures, which carry their own colours.
    chips.clearImage->color = Color::white();
    chips.soundImage->color = Color::white();
    // Only the sprites for each state are stored here; neither image is given one of them yet. The
    // plain picture serves both as the idle clear button and as sound on.
    chips.clearNormal = engine::Assets::Get<engine::Sprite>(refs::kButtonPlain);
    chips.clearActive = engine::Assets::Get<engine::Sprite>(refs::kButtonLit);
    chips.soundOn = engine::Assets::Get<engine::Sprite>(refs::kButtonPlain);
    chips.soundOff = engine::Assets::Get<engine::Sprite>(refs::kButtonCrossed);
    return chips;
}

// Fills two objects: the returned struct gets the panel and its two arrow buttons, while history
// gets the number labels, the scroll content and the entry template it works with.
RollHistoryPanel BuildRollHistoryPanel(GameObject* root, table_core::RollHistory& history, float openArrowLift,
                                       bool proofMarks) {
    // 300 x 600 units (310 with the rounds' proof marks), its middle 90 above the screen's:
    // clear of ROLL (bottom right, up to 310 units from the bottom) and of BACK (top right,
    // from 110 units under the top).
    const float kWide = proofMarks ? 310.0f : 300.0f;
    // On a canvas 1080 high the middle is at 540 + 90 = 630, so the panel reaches from 330 to 930
    // above the bottom. That is 20 over ROLL and, with 150 left at the top, 40 under BACK.
    constexpr float kHigh = 600.0f, kLift = 90.0f;
    RollHistoryPanel out;
    out.panel = ui::Panel(root, "Panel", {{1.0f, 0.5f}, {1.0f, 0.5f}, {0.0f, kLift}, {kWide, kHigh}}, table_look::kBar)
                    ->gameObject();
    ui::Label(out.panel, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {kWide - 20.0f, 40.0f}}, "HISTORY", 26);
    // Label and number share one line: the same top, the same height, the same centring.
    const ui::Place hotLabel{{0.0f, 1.0f}, {0.0f, 1.0f}, {16.0f, -72.0f}, {64.0f, 36.0f}};
    // A number's offset is its label's offset plus the label's width plus 4: 16 + 64 + 4 = 84, and
    // for COLD 150 + 80 + 4 = 234. Widening a label means moving its number.
    const ui::Place hotNumber{{0.0f, 1.0f}, {0.0f, 1.0f}, {84.0f, -72.0f}, {44.0f, 36.0f}};
    const ui::Place coldLabel{{0.0f, 1.0f}, {0.0f, 1.0f}, {150.0f, -72.0f}, {80.0f, 36.0f}};
    const ui::Place coldNumber{{0.0f, 1.0f}, {0.0f, 1.0f}, {234.0f, -72.0f}, {44.0f, 36.0f}};
    ui::Label(out.panel, "HotLabel", hotLabel, "HOT", 22, engine::TextAnchor::MiddleLeft, table_look::kRed);
    history.HotNumber = ui::Label(out.panel, "HotNumber", hotNumber, "", 26, engine::TextAnchor::MiddleLeft);
    ui::Label(out.panel, "ColdLabel", coldLabel, "COLD", 22, engine::TextAnchor::MiddleLeft,
              Color::Bytes(90, 160, 255));
    history.ColdNumber = ui::Label(out.panel, "ColdNumber", coldNumber, "", 26, engine::TextAnchor::MiddleLeft);

    // The viewport is 600 - 118 = 482 high and sits 10 above the panel's bottom, which leaves 108
    // at the top. The HOT and COLD line ends just there, at 72 + 36.
    GameObject* viewport =
        ui::Node(out.panel, "Viewport", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 10.0f}, {kWide - 10.0f, kHigh - 118.0f}});
    // The mask cuts off entries scrolled beyond the viewport, which would otherwise be drawn over
    // the title and the numbers.
    viewport->AddComponent<engine::RectMask2D>();
    GameObject* content =
        ui::Node(viewport, "Content", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {kWide - 10.0f, 0.0f}});
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 4.0f;
    // The content begins with a height of 0, so it has to be fitted to its entries for the scroll
    // view to have anything to scroll.
    layout->fitContent = true;
    viewport->AddComponent<engine::ScrollRect>()->content = content->rectTransform();
    history.Scrollcontainer = content;
    history.panel = out.panel;
    // The same flag picks the entry template and the panel's width, so entries with proof marks
    // get the 10 extra units.
    history.duplicateHistory =
        engine::Assets::PrefabTemplate(proofMarks ? refs::kSharedHistoryEntry : refs::kHistoryEntry);

    // The arrow stands beyond the panel's left edge, at -304 or -314 depending on the width. It is
    // a child of root and not of the panel, so it has to be shown and hidden separately.
    out.close = ui::Button(root, "HistoryClose", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-kWide - 4.0f, 250.0f}, {60.0f, 80.0f}},
                           ">", table_look::kButton, 34);
    out.open = ui::Button(root, "HistoryOpen", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-4.0f, openArrowLift}, {60.0f, 80.0f}},
                          "<", table_look::kButton, 34);
    // The history starts closed: panel and close arrow are hidden together, and only the open
    // arrow remains visible.
    out.panel->SetActive(false);
    out.close->gameObject()->SetActive(false);
    return out;
}

}  // namespace sicbo::scenes
