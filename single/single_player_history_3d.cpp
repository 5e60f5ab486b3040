/*
 * Adds an entry to the history panel for a roll and opens or closes the panel, using the
 * RollHistory base for counting and layout. A roll comes in through DuplicateHistoryObject, which
 * makes the entry, fills it, appends it to history and then restacks the list.
 */
#include "single/single_player_history_3d.h"

#include <string>

#include "player/game_var.h"
#include "single/offline_scene_ui_3d.h"

namespace sicbo {

void SinglePlayerHistory3D::Awake() {
    Instance = this;
    HotAndColdNo = {1, 2, 3, 4, 5, 6};
    addtoscroll();
}

void SinglePlayerHistory3D::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SinglePlayerHistory3D::DuplicateHistoryObject(int32_t dice1, int32_t dice2, int32_t dice3) {
    engine::GameObject* entry = NewEntry();
    // Without an entry the roll is not counted either, because the counting happens inside
    // SetDiceHistorySprite.
    if (!entry) return;
    SetDiceHistorySprite(dice1, dice2, dice3, entry);
    history.emplace_back(entry);
    addtoscroll();
}

void SinglePlayerHistory3D::SetDiceHistorySprite(int32_t dice1, int32_t dice2, int32_t dice3, engine::GameObject* obj) {
    const DiceSprites* faces = OfflineSceneUI3D::instance ? OfflineSceneUI3D::instance->CurrentDice() : nullptr;
    CountRoll(dice1, dice2, dice3);
    FillEntry(
        obj, dice1, dice2, dice3,
        [faces](int32_t face) {
            // Faces run from 1 to 6 but sprites from 0, so face 6 reads sprites[5]; another value,
            // or no current dice, gives no picture.
            return faces && face >= 1 && face <= 6 ? faces->sprites[static_cast<size_t>(face - 1)] : nullptr;
        },
        " :");
    CountEntry();
}

void SinglePlayerHistory3D::addtoscroll() {
    if (history.empty()) GameVar::LogString("history empty ");
    PutEntriesOnTop();
}

void SinglePlayerHistory3D::Display() { ShowPanel(true, openArrow, closeArrow); }

void SinglePlayerHistory3D::Back() { ShowPanel(false, openArrow, closeArrow); }

bool SinglePlayerHistory3D::IsShown() const { return Panel()->activeInHierarchy(); }

}  // namespace sicbo
