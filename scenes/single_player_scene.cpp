// Builder of "SinglePlayerScene3D": the 3D table and its hit-testing, the dice, the piles'
// places, the screen UI, and the behaviours of the table, the dealer and the scene root.
#include <array>
#include <string>

#include "engine/animator.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/table_scene_parts.h"
#include "scenes/ui_kit.h"
#include "shell/shell_setup.h"
#include "single/offline_scene_dealer_3d.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_scene_variables_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/single_player_history_3d.h"
#include "single/table_catalogue.h"
#include "tablegui/felt_overlays.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "tablegui/table_views.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using glm::vec2;
using glm::vec3;
using ui::Place;

// A root made inactive, so that its behaviours wake only once everything is wired.
engine::Text* Value(GameObject* parent, const std::string& name, Place place, int size = 28,
                    engine::TextAnchor align = engine::TextAnchor::MiddleLeft) {
    return ui::Label(parent, name, place, "", size, align);
}

// An empty layoutDatabase setting means database.json in the default layouts folder; otherwise the
// setting is used unchanged, with no check here that the file exists.
std::string LayoutDatabasePath(const SinglePlayerSceneSettings& s) {
    return s.layoutDatabase.empty() ? Zarnix::Scripts::DefaultLayoutsDir() + "/database.json" : s.layoutDatabase;
}

struct Hud {
    engine::GameObject* canvas = nullptr;
    engine::CanvasScaler* scaler = nullptr;
};

// Reads the chip values through GameVar::SinglePlayerTableno while the scene is being built, so
// the table number has to be set before that. BuildSinglePlayerScene3D picks the 3D chip models
// from the same list; change both together, or the bar and the felt would show different chips.
void BuildTableChipBar(GameObject* canvas, OfflineSicBoTable3D& table) {
    const auto& chipValues = SinglePlayerTables::ChipValuesOf(GameVar::SinglePlayerTableno);
    const std::array<int64_t, 4> values{chipValues[0], chipValues[1], chipValues[2], chipValues[3]};
    // The values array is a local, so the pointer passed here is good only until this function
    // returns.
    const ChipBar chips = BuildChipBar(canvas, "clearAll", &values);
    TakeChipBar(table, chips);
    // Over the chips while none is selected (after CLEAR ALL or ROLL in clear mode): a touch
    // on the felt stakes nothing until a chip is chosen.
    GameObject* noChip = ui::Panel(chips.bar, "NoChipHint",
                                   {{0.5f, 1.0f}, {0.5f, 1.0f}, {-327.0f, 56.0f}, {460.0f, 60.0f}}, table_look::kBar)
                             ->gameObject();
    ui::Label(noChip, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 56.0f}}, "CHOOSE A CHIP TO BET", 30,
              engine::TextAnchor::MiddleCenter, table_look::kGold);
    // Built hidden; the table holds the object and can show it when no chip is selected.
    noChip->SetActive(false);
    table.noChipHint = noChip;
}

void BuildPlayerPanel(GameObject* canvas, OfflineSceneUI3D& ui3d) {
    GameObject* panel = ui::Panel(canvas, "PlayerPanel",
                                  {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -20.0f}, {380.0f, 230.0f}}, table_look::kBar)
                            ->gameObject();
    // With the pivot in the top left corner, the position places that corner: the panel runs from
    // 20 to 250 units below the top of the canvas. The dice strip of BuildResultDisplay starts at
    // 262, so a taller panel would soon run into it.
    panel->rectTransform()->pivot = {0.0f, 1.0f};
    // Starts fully transparent, so no blank square shows before a picture is set.
    ui3d.playerProfileImage =
        ui::Panel(panel, "Picture", {{0.0f, 1.0f}, {0.0f, 1.0f}, {12.0f, -12.0f}, {90.0f, 90.0f}}, Color::clear());
    ui3d.playerProfileImage->gameObject()->rectTransform()->pivot = {0.0f, 1.0f};
    // The list can be empty, and it ends at the first missing picture: with avatars 0, 1 and 3
    // registered it holds two. An avatar index therefore needs a range check before it is used
    // here.
    ui3d.avatarSprites = AvatarSprites();  // the picture the profile's avatar index names
    ui3d.playerNameText = Value(panel, "Name", {{0.0f, 1.0f}, {0.0f, 1.0f}, {114.0f, -20.0f}, {250.0f, 36.0f}});
    ui3d.playerMoneyText = Value(panel, "Money", {{0.0f, 1.0f}, {0.0f, 1.0f}, {114.0f, -62.0f}, {250.0f, 36.0f}}, 30);
    ui3d.playerMoneyText->color = table_look::kGold;
    ui3d.playerBetsHighlight =
        ui::Panel(panel, "BetsHighlight", {{0.0f, 0.0f}, {0.0f, 0.0f}, {8.0f, 60.0f}, {364.0f, 44.0f}},
                  Color(1.0f, 0.9f, 0.3f, 0.35f))
            ->gameObject();
    ui3d.playerWinsHighlight =
        ui::Panel(panel, "WinsHighlight", {{0.0f, 0.0f}, {0.0f, 0.0f}, {8.0f, 12.0f}, {364.0f, 44.0f}},
                  Color(0.3f, 1.0f, 0.4f, 0.35f))
            ->gameObject();
    // Both bars are placed by their bottom left corner: the win bar covers 12 to 56 units above
    // the panel's bottom and the bet bar 60 to 104, which leaves 4 between them. They start
    // hidden, and the UI behaviour keeps them to switch on.
    for (GameObject* h : {ui3d.playerBetsHighlight, ui3d.playerWinsHighlight}) {
        h->rectTransform()->pivot = {0.0f, 0.0f};
        h->SetActive(false);
    }
    ui::Label(panel, "BetsLabel", {{0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 82.0f}, {120.0f, 40.0f}}, "BET", 24,
              engine::TextAnchor::MiddleLeft);
    ui::Label(panel, "WinsLabel", {{0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 34.0f}, {120.0f, 40.0f}}, "WIN", 24,
              engine::TextAnchor::MiddleLeft);
    ui3d.playerBetsText = Value(panel, "Bets", {{0.0f, 0.0f}, {0.0f, 0.0f}, {230.0f, 82.0f}, {220.0f, 40.0f}}, 26);
    ui3d.playerWinsText = Value(panel, "Wins", {{0.0f, 0.0f}, {0.0f, 0.0f}, {230.0f, 34.0f}, {220.0f, 40.0f}}, 26);
}

// Makes three separate displays and hands their parts to the UI behaviour: the bar of six past
// rolls at the top, the strip of three dice pictures under the player panel, and the short list of
// last rolls at the left edge. The texts start empty, and only the dice strip starts hidden.
void BuildResultDisplay(GameObject* canvas, OfflineSceneUI3D& ui3d) {
    GameObject* upper = ui::Panel(canvas, "BetViewUpperBar",
                                  {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -15.0f}, {900.0f, 92.0f}}, table_look::kBar)
                            ->gameObject();
    upper->rectTransform()->pivot = {0.5f, 1.0f};
    // Each roll a column, newest on the left: its total on the upper half of the bar, its dice
    // on the lower half, the two rows apart.
    for (size_t i = 0; i < 6; ++i) {
        // Columns stand 150 apart and symmetric about the bar's middle: i = 0 gives -375 and i = 5
        // gives 375. Six steps of 150 fill the 900 wide bar, and labels 140 wide leave 10 between
        // neighbours. Another number of columns needs a new start and a new step.
        const float x = -375.0f + 150.0f * static_cast<float>(i);
        ui3d.validDiceHistoryTotals[i] =
            ui::Label(upper, "Total" + std::to_string(i), {{0.5f, 1.0f}, {0.5f, 1.0f}, {x, -4.0f}, {140.0f, 44.0f}}, "",
                      i == 0 ? 34 : 26);
        ui3d.ValidDiceNumberText[i] = ui::Label(upper, "Dice" + std::to_string(i),
                                                {{0.5f, 0.0f}, {0.5f, 0.0f}, {x, 6.0f}, {140.0f, 36.0f}}, "", 24);
        if (i == 0) ui3d.validDiceHistoryTotals[i]->color = table_look::kGold;
    }
    ui3d.BetViewUpperBar = upper;

    GameObject* dice =
        ui::Node(canvas, "UpperLeftDice", {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -262.0f}, {300.0f, 96.0f}});
    dice->rectTransform()->pivot = {0.0f, 1.0f};
    // Collected in an array so that one loop can make the pictures, then copied to the behaviour's
    // three separate fields.
    std::array<engine::Image*, 3> images{};
    for (int d = 0; d < 3; ++d)
        images[static_cast<size_t>(d)] =
            ui::Panel(dice, "dice" + std::to_string(d + 1),
                      {{0.0f, 0.5f}, {0.0f, 0.5f}, {48.0f + 100.0f * d, 0.0f}, {88.0f, 88.0f}}, Color::white());
    ui3d.dice1Image = images[0];
    ui3d.dice2Image = images[1];
    ui3d.dice3Image = images[2];
    ui3d.UpperLeftDiceParentObject = dice;
    dice->SetActive(false);

    GameObject* history = ui::Panel(canvas, "BetHistoryPanel",
                                    {{0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, -40.0f}, {280.0f, 190.0f}}, table_look::kBar)
                              ->gameObject();
    history->rectTransform()->pivot = {0.0f, 0.5f};
    ui::Label(history, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -22.0f}, {260.0f, 36.0f}}, "LAST ROLLS", 22);
    // The lines sit at -66, -108 and -150; the step of 42 leaves 2 units between labels 40 high.
    // The panel is 190 high, so a fourth line at -192 would fall outside it.
    for (size_t i = 0; i < 3; ++i)
        ui3d.BetHistorytext[i] = ui::Label(
            history, "Last" + std::to_string(i),
            {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -66.0f - 42.0f * static_cast<float>(i)}, {260.0f, 40.0f}}, "", 28);
    ui3d.BetHistoryPanel = history;
}

// Needs the component already attached, because the panel is built on the component's own game
// object. The arrows are wired here and then given to the component as plain objects, which lets
// it show or hide them.
void BuildHistoryPanel(SinglePlayerHistory3D& history) {
    const RollHistoryPanel parts = BuildRollHistoryPanel(history.gameObject(), history, 250.0f);
    // The click handlers outlive this function, so they capture an ObjectRef and test it on each
    // click instead of holding the bare reference; with an empty ref a click does nothing.
    engine::ObjectRef<SinglePlayerHistory3D> ref = &history;
    parts.close->onClick.Subscribe([ref] {
        if (ref) ref->Back();
    });
    parts.open->onClick.Subscribe([ref] {
        if (ref) ref->Display();
    });
    history.closeArrow = parts.close->gameObject();
    history.openArrow = parts.open->gameObject();
}

}  // namespace

// Builds the scene in three steps: the table and its room, the screen UI, then the behaviours that
// drive them. The parts are wired to each other first, and the roots are switched on at the end in
// a fixed order, with the table and the scene manager last. A new root has to be added to that
// list, and fields that a behaviour reads on waking must be set before it.
void BuildSinglePlayerScene3D(const SinglePlayerSceneSettings& s) {
    // Has to come first, since the templates and dice pictures fetched below are registered here.
    // When the die is already registered the call returns at once, so the felt colours of the
    // first settings stay in force for later builds in the same run.
    RegisterSinglePlayerAssets(s);
    // One pose serves both the hit-tested table and the chip layers; giving them different poses
    // would put the piles away from the places where touches land.
    const Zarnix::Scripts::FeltPose felt = Zarnix::Scripts::DefaultFeltPose();

    GameObject* fxRoot = Root("GeneralFX");
    AddGeneralFX(fxRoot);
    engine::Camera* camera = BuildTableCamera(s);
    GameObject* cameraRoot = camera->gameObject();
    GameObject* light = BuildTableLight();
    const TableRoom room = BuildTableRoom(Color::Bytes(60, 50, 44));
    GameObject* tableObject = BuildHitTestedTable(felt, LayoutDatabasePath(s), kSinglePlayerScene);
    const TableDice dice = BuildTableDice(s);

    auto* table = Root("OfflineTable")->AddComponent<OfflineSicBoTable3D>();
    GameObject* tableRoot = table->gameObject();
    const ChipLayers layers = BuildChipLayers(tableRoot, s, felt, true);
    table->winStack = layers.winStack;
    table->chipsRoot = layers.chips;
    table->chipAnimationLayer = layers.animationLayer;
    // Shared by two behaviours: the table puts its pop-ups in this layer, and the UI behaviour
    // gets the same one below for its profit pops.
    GameObject* popUps = layers.popUps;
    table->popUpLayer = popUps;
    // The chips of the table being joined, each showing its value.
    const auto& chipValues = SinglePlayerTables::ChipValuesOf(GameVar::SinglePlayerTableno);
    // Models count from 1 while the list counts from 0, so k = 2 asks for model 3. The model
    // number matters only when the painted art is absent, and plain chips are registered for
    // models 1 to 4 only, so the list must not grow past four without another one.
    for (size_t k = 0; k < chipValues.size(); ++k)
        table->chipModels[k] = ChipTemplate(static_cast<int>(k) + 1, chipValues[k]);
    table->betDisplayBoxTemplate = engine::Assets::PrefabTemplate(refs::kBetLabel);
    table->betBubbleTemplate = engine::Assets::PrefabTemplate(refs::kBetBubble);
    table->undoMarkerTemplate = engine::Assets::PrefabTemplate(refs::kUndoMarker);
    table->tableAnchor = room.anchor;
    table->FloorRenderer = room.floor;
    table->istesting = s.istesting;

    // ---- Screen UI ----
    GameObject* canvas = BuildScreenCanvas();
    // Fetched now and passed to the scene manager near the end, so BuildScreenCanvas must put a
    // CanvasScaler on the canvas it returns.
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    GameObject* uiRoot = Root("SceneUI");
    auto* ui3d = uiRoot->AddComponent<OfflineSceneUI3D>();
    SetTableViews(*ui3d, s, camera);
    ui3d->betBoxBlinkDuration = s.betBoxBlinkDuration;
    DiceSprites faces;
    // Face n goes in slot n - 1: face 1 in slot 0, face 6 in slot 5. Code that looks up a picture
    // by the rolled number has to subtract one.
    for (int face = 1; face <= 6; ++face)
        faces.sprites[static_cast<size_t>(face - 1)] = engine::Assets::Get<engine::Sprite>(refs::DiceFace(face));
    ui3d->HistoryDice = {faces};
    ui3d->diceColorNo = 0;
    ui3d->profitPop = engine::Assets::PrefabTemplate(refs::kProfitPop);
    ui3d->profitPopLayer = popUps;
    BuildPlayerPanel(canvas, *ui3d);
    BuildResultDisplay(canvas, *ui3d);

    // The banner's parts go to different owners: the limit text to the table, the back button to
    // the UI behaviour, the net gain to the dealer. The dealer does not exist yet, so its two
    // parts wait in locals until it is made.
    const TableBanner banner = BuildTableBanner(canvas);
    table->limitText = banner.limit;
    ui3d->BackButton = banner.back;
    GameObject* netGain = banner.netGain;
    engine::Text* netGainText = banner.netGainText;

    BuildTableChipBar(canvas, *table);
    engine::Button* roll =
        ui::Button(canvas, "RollButton", {{1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 190.0f}, {220.0f, 120.0f}}, "ROLL",
                   table_look::kGold, 40);
    // Placed by its bottom right corner, so the button covers 190 to 310 units above the bottom of
    // the canvas. No click handler is attached here; the table receives the object.
    roll->gameObject()->rectTransform()->pivot = {1.0f, 0.0f};
    table->rollButton = roll->gameObject();
    table->clearHintPopup = BuildClearHint(canvas);

    // Built whatever the istesting setting says; the table gets that flag separately, along with
    // the panel, its button and the three fields. The fields are stored in dice order, field 0 for
    // the first die.
    GameObject* testing =
        ui::Panel(canvas, "TestingPanel", {{0.0f, 0.0f}, {0.0f, 0.0f}, {20.0f, 200.0f}, {420.0f, 230.0f}},
                  table_look::kBar, true)
            ->gameObject();
    testing->rectTransform()->pivot = {0.0f, 0.0f};
    ui::Label(testing, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -26.0f}, {400.0f, 40.0f}}, "TEST DICE", 26);
    for (int d = 0; d < 3; ++d)
        table->testDiceFields[static_cast<size_t>(d)] =
            ui::Input(testing, "TestDice" + std::to_string(d + 1),
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {-130.0f + 130.0f * d, 6.0f}, {100.0f, 70.0f}},
                      engine::InputField::ContentType::IntegerNumber, 1);
    table->testingPanelRollButton =
        ui::Button(testing, "TestRollButton", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 40.0f}, {200.0f, 60.0f}}, "ROLL",
                   table_look::kGold, 28);
    table->testingPanel = testing;

    // A node of zero size is just a point, 20 units in from the right edge and 40 above the
    // middle. Moving it moves the whole roll history with it.
    GameObject* historyRoot =
        ui::Node(canvas, "HistoryRoot", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-20.0f, 40.0f}, {0.0f, 0.0f}});
    auto* history = historyRoot->AddComponent<SinglePlayerHistory3D>();
    BuildHistoryPanel(*history);

    GameObject* toast = BuildToastPanel(canvas);
    table->toastPanel = toast;

    // ---- Scene behaviours ----
    GameObject* variablesRoot = Root("SceneVariables");
    auto* variables = variablesRoot->AddComponent<OfflineSceneVariables3D>();
    // forcedDice counts from 0 and the fields from 1, so forcedDice[0] becomes dice1.
    variables->dice1 = s.forcedDice[0];
    variables->dice2 = s.forcedDice[1];
    variables->dice3 = s.forcedDice[2];
    TakeChipSpeeds(*variables, s);

    GameObject* dealerRoot = Root("Dealer");
    auto* dealer = dealerRoot->AddComponent<OfflineSceneDealer3D>();
    dealer->netGain = netGain;
    dealer->NetGainText = netGainText;

    GameObject* managerRoot = Root("SceneManager");
    auto* manager = managerRoot->AddComponent<OfflineSceneManager3D>();
    manager->diceAnimators = dice.animators;
    manager->MainCanvasUI = scaler;
    manager->mainCamera = camera;
    // Same guard as in the history panel: the click handler is kept by the button, so it tests the
    // reference before it calls the manager.
    engine::ObjectRef<OfflineSceneManager3D> managerRef = manager;
    // The button reports to the manager by the name "back", so this string has to match the one
    // OnButtonClick expects.
    banner.back->GetComponent<engine::Button>()->onClick.Subscribe([managerRef] {
        if (managerRef) managerRef->OnButtonClick("back");
    });

    // Wake order: effects and camera first, then what the table reads, the table, the root.
    for (GameObject* go : {fxRoot, cameraRoot, light, room.root, tableObject, dice.root, canvas, uiRoot, variablesRoot,
                           dealerRoot, tableRoot, managerRoot})
        go->SetActive(true);
}

}  // namespace sicbo::scenes
