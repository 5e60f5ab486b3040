// Start-up of the single-player table, the bar's buttons and the per-frame reactions.
#include "engine/animator.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/dice_weights.h"
#include "single/offline_3d_table_loader.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/table_catalogue.h"
#include "single/table_fx.h"
#include "table/table_setup.h"
#include "table/win_stack.h"
#include "tablegui/table_gui.h"

namespace sicbo {

// Prepares the table, routes the button bar and keeps the look in step with the selected chip.
// Awake registers the table and creates the dice tables; Start then loads the chip values, builds
// one record per line button of the table GUI and ends with ResetTableBets, which opens betting.
// Button clicks mostly change selectedChipValue, and Update adjusts the clear button and hints to
// it. OnDestroy settles the money and undoes the registrations. ChipButtonName counts slots from
// 1, while SelectChip counts them from 0.
const char* OfflineSicBoTable3D::ChipButtonName(int slot) { return table_core::ChipButtonOfSlot(slot - 1); }

void OfflineSicBoTable3D::Awake() {
    instance = this;
    GeneralManager::AddChipsInPlay(this);
    if (winStack) winStackAnimator = winStack->GetComponent<engine::Animator>();
    winStackHash = table_core::WinStackParameter(false);
    // Each die has its own table of faces; Start passes all three to GenerateDiceFrequency, and
    // DrawDice draws from them.
    DiceFreq1 = WeightedDiceFaces();
    DiceFreq2 = WeightedDiceFaces();
    DiceFreq3 = WeightedDiceFaces();
    LoadTable();
}

void OfflineSicBoTable3D::OnDestroy() {
    // Comes first, so the stakes or winnings are dealt with while the table is still registered.
    SettleOnLeave();
    GeneralManager::RemoveChipsInPlay(this);
    // The handler captures this table, so it must not stay subscribed once the table is gone.
    if (tableGUI && clickToken_) tableGUI->OnLinesButtonLayerButtonClickEvent.Unsubscribe(clickToken_);
    clickToken_ = {};
    // Slow motion belongs to this table; leaving it must not leave the game slowed down.
    if (slowMotion_) engine::Time::timeScale = 1.0f;
    // Another table may have put itself here in its own Awake; its entry must survive.
    if (instance == this) instance = nullptr;
}

// A missing loader is only logged, and start-up goes on without placing a table.
void OfflineSicBoTable3D::LoadTable() {
    if (Offline3DTableLoader* loader = Offline3DTableLoader::instance) {
        loader->SetPos(tableAnchor, FloorRenderer);
    } else {
        GameVar::LogString("LoadTable: no table was preloaded for this scene");
    }
}

void OfflineSicBoTable3D::Start() {
    table_core::ShowLimit(limitText);

    GenerateDiceFrequency(DiceFreq1);
    GenerateDiceFrequency(DiceFreq2);
    GenerateDiceFrequency(DiceFreq3);

    // Must come before the chip buttons are labelled and before SelectChip, as both read these
    // four values.
    const auto& chips = SinglePlayerTables::ChipValuesOf(GameVar::SinglePlayerTableno);
    chipValue1 = chips[0];
    chipValue2 = chips[1];
    chipValue3 = chips[2];
    chipValue4 = chips[3];
    showlowcoinpop = true;
    ClearSpriteSet = false;
    // The clear button starts in the normal look it returns to when clear mode ends.
    if (clearButtonImage && clearNormalSprite) clearButtonImage->sprite = clearNormalSprite;

    tableGUI = table_core::FindTableGUI("OfflineSicBoTable3D");

    tableAllowedChips = table_core::CollectChipBar(chipBar, [this](const std::string& name) { OnButtonClicked(name); });
    table_core::LabelChipButtons(tableAllowedChips, {chipValue1, chipValue2, chipValue3, chipValue4});

    // tableBetNames keeps the order of the GUI layer for the loops, and tableBets serves lookup by
    // name. Button names must be unique: a repeated one would be listed twice but keep a single
    // record.
    tableBets.clear();
    tableBetNames.clear();
    if (tableGUI && tableGUI->tableGUIScriptableObject) {
        for (const auto& button : tableGUI->tableGUIScriptableObject->LinesButtonLayer) {
            if (!button) continue;
            OfflineSicbo3DBetStruct record;
            record.name = button->name();
            record.betValue = 0;
            record.lineButton = button;
            const auto* pile = tableGUI->GetBetChipsLayerByName(record.name);
            // The chip layer's position for this name is preferred; a spot without one uses the
            // position of its button.
            record.linePosition = pile ? pile->position : button->virtualRectTransform.position;
            if (betDisplayBoxTemplate) {
                // Each spot gets its own label, hidden until SetLineBet shows a stake on it.
                engine::GameObject* label = engine::Instantiate(betDisplayBoxTemplate, popUpLayer);
                label->name = record.name + "_bet";
                label->transform()->SetPosition(record.linePosition);
                label->SetActive(false);
                record.betDisplayBox = label;
            }
            // The name goes into the list before the record is moved away, since the move may
            // leave it empty.
            tableBetNames.push_back(record.name);
            tableBets[record.name] = std::move(record);
        }
        // The token is kept so that OnDestroy can unsubscribe exactly this handler.
        clickToken_ = tableGUI->OnLinesButtonLayerButtonClickEvent.Subscribe(
            [this](Zarnix::Scripts::TableGUI* sender, const Zarnix::Scripts::OnButtonClickEventArg& arg) {
                OnLineClicked(sender, arg);
            });
    }

    if (rollButton)
        if (auto* button = rollButton->GetComponent<engine::Button>()) button->onClick.Subscribe([this] { Roll(); });
    if (testingPanelRollButton) testingPanelRollButton->onClick.Subscribe([this] { testingPanelRoll(); });
    if (testingPanel) testingPanel->SetActive(false);
    table_core::ShowSound(soundButtonImage, soundOnSprite, soundOffSprite);

    SelectChip("chipLow");
    // Runs last because it walks the records built above and enables their buttons.
    ResetTableBets();
}

void OfflineSicBoTable3D::Update() {
    // Rebet, Roll, "clearAll" and SelectChip end clear mode just by changing selectedChipValue.
    // The normal look is restored here, once, as ClearSpriteSet is then dropped.
    if (selectedChipValue != kClearMode && ClearSpriteSet) {
        if (clearButtonImage) clearButtonImage->sprite = clearNormalSprite;
        if (clearHintPopup) clearHintPopup->SetActive(false);
        ClearSpriteSet = false;
    }
    // With no chip selected a touch on the felt does nothing: the chip bar says so.
    if (noChipHint && noChipHint->activeSelf() != (selectedChipValue == 0))
        noChipHint->SetActive(selectedChipValue == 0);
    // Desktop slow motion for looking at the animations: held space bar, 0.2 of normal speed.
    if (engine::Input::GetKeyDown(engine::KeyCode::Space)) {
        engine::Time::timeScale = 0.2f;
        // Remembers that this table slowed the game, so normal speed is set again only in that
        // case, on release of the key or in OnDestroy.
        slowMotion_ = true;
    } else if (slowMotion_ && !engine::Input::GetKey(engine::KeyCode::Space)) {
        engine::Time::timeScale = 1.0f;
        slowMotion_ = false;
    }
}

void OfflineSicBoTable3D::OnButtonClicked(const std::string& btnName) {
    table_fx::PlayClip("buttonclick");
    if (btnName == "chipLow" || btnName == "chipMid" || btnName == "chipHigh" || btnName == "chip777") {
        SelectChip(btnName);
    } else if (btnName == "clear") {
        ToggleClearMode();
    } else if (btnName == "clearAll") {
        if (!canPlaceBets) return;  // a round is being thrown, or the table was left
        // ClearLineBet redraws the markers of the spots still staked after each one it clears;
        // once the last is cleared none are left.
        Undo(false);
        ClearAllLineBets();
        // Leaves clear mode with no chip selected, so the player has to pick one before staking
        // again.
        if (selectedChipValue == kClearMode) selectedChipValue = 0;
    } else if (btnName == "rebet") {
        Rebet();
    } else if (btnName == "done") {
        if (!canDone) return;
        OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
        if (!ui) return;
        // Switches from "betting" to "animation", and from any other view back to "betting".
        ui->StartCoroutine(ui->SwitchViewTo(ui->currentView == "betting" ? "animation" : "betting", 0.5f));
    } else if (btnName == "sound") {
        SoundSwitch();
    }
}

void OfflineSicBoTable3D::SoundSwitch() { table_core::SwitchSound(soundButtonImage, soundOnSprite, soundOffSprite); }

// Removes the markers even for an unknown name, but then keeps the selection as it was.
void OfflineSicBoTable3D::SelectChip(const std::string& btnName) {
    Undo(false);
    const int slot = table_core::SlotOfChipButton(btnName);
    if (slot < 0) return;
    table_core::ShowSelectorAt(tableAllowedChips, btnName);
    // The order must match the slots: slot 2 selects chipValue3.
    const std::array<int64_t, 4> values{chipValue1, chipValue2, chipValue3, chipValue4};
    selectedChipValue = values[static_cast<size_t>(slot)];
}

// A second press leaves clear mode and selects the low chip instead of the one held before.
void OfflineSicBoTable3D::ToggleClearMode() {
    if (selectedChipValue == kClearMode) {
        SelectChip("chipLow");
        return;
    }
    Undo(true);
    if (clearButtonImage) clearButtonImage->sprite = clearActiveSprite;
    if (clearHintPopup) clearHintPopup->SetActive(true);
    // Tells Update that the clear look is on and has to be taken back when the mode ends.
    ClearSpriteSet = true;
    table_core::HideSelector(tableAllowedChips);
    selectedChipValue = kClearMode;
}

}  // namespace sicbo
