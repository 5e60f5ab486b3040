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
#include "table/win_stack.h"
#include "tablegui/table_gui.h"

namespace sicbo {

const char* OfflineSicBoTable3D::ChipButtonName(int slot) {
    static constexpr const char* names[4] = {"chipLow", "chipMid", "chipHigh", "chip777"};
    return slot >= 1 && slot <= 4 ? names[slot - 1] : "";
}

void OfflineSicBoTable3D::Awake() {
    instance = this;
    GeneralManager::AddChipsInPlay(this);
    if (winStack) winStackAnimator = winStack->GetComponent<engine::Animator>();
    winStackHash = table_core::WinStackParameter(false);
    DiceFreq1 = WeightedDiceFaces();
    DiceFreq2 = WeightedDiceFaces();
    DiceFreq3 = WeightedDiceFaces();
    LoadTable();
}

void OfflineSicBoTable3D::OnDestroy() {
    SettleOnLeave();
    GeneralManager::RemoveChipsInPlay(this);
    if (tableGUI && clickToken_) tableGUI->OnLinesButtonLayerButtonClickEvent.Unsubscribe(clickToken_);
    clickToken_ = {};
    // Slow motion belongs to this table; leaving it must not leave the game slowed down.
    if (slowMotion_) engine::Time::timeScale = 1.0f;
    if (instance == this) instance = nullptr;
}

void OfflineSicBoTable3D::LoadTable() {
    if (Offline3DTableLoader* loader = Offline3DTableLoader::instance) {
        loader->SetPos(tableAnchor, FloorRenderer);
    } else {
        GameVar::LogString("LoadTable: no table was preloaded for this scene");
    }
}

void OfflineSicBoTable3D::Start() {
    if (limitText) limitText->text = "LIMIT : " + CSharpExtensions::ToKMB(GameVar::joinedUpperLimit);

    GenerateDiceFrequency(DiceFreq1);
    GenerateDiceFrequency(DiceFreq2);
    GenerateDiceFrequency(DiceFreq3);

    const auto& chips = SinglePlayerTables::ChipValuesOf(GameVar::SinglePlayerTableno);
    chipValue1 = chips[0];
    chipValue2 = chips[1];
    chipValue3 = chips[2];
    chipValue4 = chips[3];
    showlowcoinpop = true;
    ClearSpriteSet = false;
    // The clear button starts in the normal look it returns to when clear mode ends.
    if (clearButtonImage && clearNormalSprite) clearButtonImage->sprite = clearNormalSprite;

    if (engine::GameObject* table = engine::GameObject::FindWithTag("table"))
        tableGUI = table->GetComponent<Zarnix::Scripts::TableGUI>();
    if (tableGUI) {
        tableGUI->InitilzeTableGUI();
    } else {
        engine::LogError("OfflineSicBoTable3D: no object tagged \"table\" with a TableGUI");
    }

    if (chipBar) {
        const std::array<int64_t, 4> values{chipValue1, chipValue2, chipValue3, chipValue4};
        for (engine::Transform* child : chipBar->transform()->children()) {
            engine::GameObject* go = child->gameObject();
            const std::string name = go->name;
            tableAllowedChips[name] = go;
            if (auto* button = go->GetComponent<engine::Button>())
                button->onClick.Subscribe([this, name] { OnButtonClicked(name); });
            for (int slot = 1; slot <= 4; ++slot) {
                if (name != ChipButtonName(slot)) continue;
                if (auto* label = go->GetComponentInChildren<engine::Text>(true))
                    label->text = CSharpExtensions::ToKMB(values[static_cast<size_t>(slot - 1)]);
            }
        }
    }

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
            record.linePosition = pile ? pile->position : button->virtualRectTransform.position;
            if (betDisplayBoxTemplate) {
                engine::GameObject* label = engine::Instantiate(betDisplayBoxTemplate, popUpLayer);
                label->name = record.name + "_bet";
                label->transform()->SetPosition(record.linePosition);
                label->SetActive(false);
                record.betDisplayBox = label;
            }
            tableBetNames.push_back(record.name);
            tableBets[record.name] = std::move(record);
        }
        clickToken_ = tableGUI->OnLinesButtonLayerButtonClickEvent.Subscribe(
            [this](Zarnix::Scripts::TableGUI* sender, const Zarnix::Scripts::OnButtonClickEventArg& arg) {
                OnLineClicked(sender, arg);
            });
    }

    if (rollButton)
        if (auto* button = rollButton->GetComponent<engine::Button>()) button->onClick.Subscribe([this] { Roll(); });
    if (testingPanelRollButton) testingPanelRollButton->onClick.Subscribe([this] { testingPanelRoll(); });
    if (testingPanel) testingPanel->SetActive(false);
    if (soundButtonImage) soundButtonImage->sprite = LocalPlayer::sounds ? soundOnSprite : soundOffSprite;

    SelectChip("chipLow");
    ResetTableBets();
}

void OfflineSicBoTable3D::Update() {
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
        Undo(false);
        ClearAllLineBets();
        if (selectedChipValue == kClearMode) selectedChipValue = 0;
    } else if (btnName == "rebet") {
        Rebet();
    } else if (btnName == "done") {
        if (!canDone) return;
        OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
        if (!ui) return;
        ui->StartCoroutine(ui->SwitchViewTo(ui->currentView == "betting" ? "animation" : "betting", 0.5f));
    } else if (btnName == "sound") {
        SoundSwitch();
    }
}

void OfflineSicBoTable3D::SoundSwitch() {
    LocalPlayer::sounds = !LocalPlayer::sounds;
    if (soundButtonImage) soundButtonImage->sprite = LocalPlayer::sounds ? soundOnSprite : soundOffSprite;
}

void OfflineSicBoTable3D::SelectChip(const std::string& btnName) {
    Undo(false);
    int slot = 0;
    for (int s = 1; s <= 4; ++s)
        if (btnName == ChipButtonName(s)) slot = s;
    if (slot == 0) return;
    auto selector = tableAllowedChips.find("selector");
    auto chip = tableAllowedChips.find(btnName);
    if (selector != tableAllowedChips.end() && selector->second) {
        selector->second->SetActive(true);
        if (chip != tableAllowedChips.end() && chip->second)
            selector->second->transform()->SetLocalPosition(chip->second->transform()->localPosition());
    }
    const std::array<int64_t, 4> values{chipValue1, chipValue2, chipValue3, chipValue4};
    selectedChipValue = values[static_cast<size_t>(slot - 1)];
}

void OfflineSicBoTable3D::ToggleClearMode() {
    if (selectedChipValue == kClearMode) {
        SelectChip("chipLow");
        return;
    }
    Undo(true);
    if (clearButtonImage) clearButtonImage->sprite = clearActiveSprite;
    if (clearHintPopup) clearHintPopup->SetActive(true);
    ClearSpriteSet = true;
    auto selector = tableAllowedChips.find("selector");
    if (selector != tableAllowedChips.end() && selector->second) selector->second->SetActive(false);
    selectedChipValue = kClearMode;
}

}  // namespace sicbo
