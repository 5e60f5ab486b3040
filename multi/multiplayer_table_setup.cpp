// Start-up of the multiplayer betting table, its chip bar and its buttons.
#include "engine/animator.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "multi/multiplayer_3d_table_loader.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/table_fx.h"
#include "table/table_setup.h"
#include "table/win_stack.h"
#include "tablegui/table_gui.h"

namespace sicbo {

const char* MultiplayerSceneTable3D::ChipButtonName(int slot) { return table_core::ChipButtonOfSlot(slot); }

int64_t MultiplayerSceneTable3D::ChipValueOfSlot(int slot) const {
    const std::array<int64_t, 4> v{chipLowValue, chipMidValue, chipHighValue, chip7777Value};
    return slot >= 0 && slot < 4 ? v[static_cast<size_t>(slot)] : 0;
}

void MultiplayerSceneTable3D::Awake() {
    instance = this;
    if (winStackHolder) winStackAnimator_ = winStackHolder->GetComponent<engine::Animator>();
    winStackHash_ = table_core::WinStackParameter(false);
    LoadTable();
}

// The click handler captures this table, so it must be unsubscribed before the table is gone.
// instance is cleared only while it still points here, so a newer table that has taken it over
// stays registered.
void MultiplayerSceneTable3D::OnDestroy() {
    if (tableGUI && clickToken_) tableGUI->OnLinesButtonLayerButtonClickEvent.Unsubscribe(clickToken_);
    clickToken_ = {};
    if (instance == this) instance = nullptr;
}

void MultiplayerSceneTable3D::LoadTable() {
    if (Multiplayer3DTableLoader* loader = Multiplayer3DTableLoader::instance) {
        loader->SetPos(tableAnchor, FloorRenderer);
    } else {
        GameVar::LogString("LoadTable: no table was preloaded for this scene");
    }
}

// Builds two maps: WinLoseAnimations holds the clickable lines, tableBets the places where chips
// are laid. The order matters: the chip bar is collected before SetValidChips labels it and
// SelectChip moves the selector on it, and ResetTable comes last because it walks both maps.
void MultiplayerSceneTable3D::Start() {
    totalbetvalue = 0;
    showlowcoinpop = true;
    tableGUI = table_core::FindTableGUI("MultiplayerSceneTable3D");
    table_core::ShowLimit(limitText);

    tableAllowedChips = table_core::CollectChipBar(chipBar, [this](const std::string& name) { OnButtonClicked(name); });

    tableBets.clear();
    WinLoseAnimations.clear();
    if (tableGUI && tableGUI->tableGUIScriptableObject) {
        for (const auto& button : tableGUI->tableGUIScriptableObject->LinesButtonLayer) {
            if (!button) continue;
            OnlineSicbo3DBetStruct line;
            line.name = button->name();
            line.lineButton = button;
            line.linePosition = button->virtualRectTransform.position;
            // std::move is only a cast here, so line.name is still intact when the map takes it as
            // key. A repeated name overwrites the earlier line.
            WinLoseAnimations[line.name] = std::move(line);
        }
        for (const auto& place : tableGUI->tableGUIScriptableObject->BetChipsLayer) {
            OnlineSicbo3DBetStruct record;
            record.name = place.name;
            record.linePosition = place.position;
            // The last character is the seat digit, and seat 1 is the local one: a name ending in
            // '1' is local, one ending in '2' is not. The empty test protects back().
            record.isLocal = !record.name.empty() && record.name.back() == '1';
            tableBets[record.name] = std::move(record);
        }
        clickToken_ = tableGUI->OnLinesButtonLayerButtonClickEvent.Subscribe(
            [this](Zarnix::Scripts::TableGUI* sender, const Zarnix::Scripts::OnButtonClickEventArg& arg) {
                OnLineClicked(sender, arg);
            });
    }
    SetValidChips(0, 0, 0, 0);
    table_core::ShowSound(soundButtonImage, soundOnSprite, soundOffSprite);
    if (clearButtonImage && clearNormalSprite) clearButtonImage->sprite = clearNormalSprite;
    SelectChip("chipLow");
    ResetTable();
}

// Finishes leaving clear mode. SelectChip does not touch the clear button's picture or the hint,
// so they are put right here on the next frame, and only once, as the flag is lowered.
void MultiplayerSceneTable3D::Update() {
    if (selectedChipValue > 0 && ClearSpriteSet_) {
        if (clearButtonImage) clearButtonImage->sprite = clearNormalSprite;
        if (clearHintPopup) clearHintPopup->SetActive(false);
        auto selector = tableAllowedChips.find("selector");
        if (selector != tableAllowedChips.end() && selector->second) selector->second->SetActive(true);
        ClearSpriteSet_ = false;
    }
}

void MultiplayerSceneTable3D::SetValidChips(int64_t chipLow, int64_t chipMid, int64_t chipHigh, int64_t chip7777) {
    chipLowValue = chipLow;
    chipMidValue = chipMid;
    chipHighValue = chipHigh;
    chip7777Value = chip7777;
    table_core::LabelChipButtons(tableAllowedChips, {chipLow, chipMid, chipHigh, chip7777});
    // Picking the low chip again reloads selectedChipValue; without it the old value would still
    // be bet.
    SelectChip("chipLow");
}

void MultiplayerSceneTable3D::OnButtonClicked(const std::string& btnName) {
    const MultiplayerSceneManager3D* room = MultiplayerSceneManager3D::instance;
    if (!room || !room->LoadingScreenUp()) table_fx::PlayClip("buttonclick");
    if (btnName == "chipLow" || btnName == "chipMid" || btnName == "chipHigh" || btnName == "chip777") {
        SelectChip(btnName);
    } else if (btnName == "clear") {
        ToggleClearMode();
    } else if (btnName == "clearall") {
        ClearAll();
    } else if (btnName == "rebet") {
        Rebet();
    } else if (btnName == "done") {
        MultiplayerSceneUIHandler3D* ui = MultiplayerSceneUIHandler3D::instance;
        if (!canDone || !ui) return;
        // Any view other than "betting" switches back to it. The routine is started on the UI
        // handler, so it lives with that object and not with the table.
        ui->StartCoroutine(ui->SwitchViewTo(ui->currentView == "betting" ? "animation" : "betting", 0.5f));
    } else if (btnName == "sound") {
        SoundSwitch();
    }
}

void MultiplayerSceneTable3D::SoundSwitch() {
    table_core::SwitchSound(soundButtonImage, soundOnSprite, soundOffSprite);
}

// Drops the undo marks even when the name is no chip; in that case the selection stays as it was.
// The name is remembered so that ClearAll, Rebet and ToggleClearMode can return to this chip.
void MultiplayerSceneTable3D::SelectChip(const std::string& btnName) {
    Undo(false);
    const int slot = table_core::SlotOfChipButton(btnName);
    if (slot < 0) return;
    selectedChipValue = ChipValueOfSlot(slot);
    selectedChipIndex = slot;
    lastSelectedchip = btnName;
    table_core::ShowSelectorAt(tableAllowedChips, btnName);
}

// A first press enters clear mode with -1 as the selected value, and a second returns to the last
// chip. While betting is closed the mode still changes, but Undo(true) shows a toast in place of
// marks and the hint is not opened.
void MultiplayerSceneTable3D::ToggleClearMode() {
    if (selectedChipValue == -1) {
        SelectChip(lastSelectedchip);
        return;
    }
    Undo(true);
    selectedChipValue = -1;
    table_core::HideSelector(tableAllowedChips);
    if (clearButtonImage && clearActiveSprite) clearButtonImage->sprite = clearActiveSprite;
    if (clearHintPopup && canPlaceBets) clearHintPopup->SetActive(true);
    ClearSpriteSet_ = true;
}

}  // namespace sicbo
