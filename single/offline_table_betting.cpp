// Placing, clearing and repeating stakes, the table's reset and the roll request.
#include <string>

#include "engine/log.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "single/offline_scene_manager_3d.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_scene_variables_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/table_fx.h"
#include "single/table_messages.h"
#include "tablegui/table_gui.h"

namespace sicbo {
namespace {

// Turns clicks on betting spots into stakes, takes them back, and decides when a round may start.
// A stake goes through the ledger first; PlaceChipAtLine then raises the spot's betValue and flies
// the chips. canPlaceBets gates placing and clearing, while canRollDice also drops while chips are
// in the air. Both roll buttons end in StartRound, which starts DiceRollRoutine, and
// ResetTableBets opens the table for the next round.
bool IsOpen(const engine::GameObject* panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

// Built anew on each call, so it picks up the scene UI as it is now; without a UI the on-screen
// total is passed as null.
TableLedger OfflineSicBoTable3D::ledger() {
    OfflineSceneUI3D* ui = OfflineSceneUI3D::instance;
    return TableLedger{totalbetvalue, ui ? &ui->totalBets : nullptr};
}

// A positive selectedChipValue stakes that chip on the spot, kClearMode takes the spot's stake
// back, and 0 does nothing.
void OfflineSicBoTable3D::OnLineClicked(Zarnix::Scripts::TableGUI*,
                                        const Zarnix::Scripts::OnButtonClickEventArg& lineObj) {
    if (IsOpen(statisticsPanel) || IsOpen(otherPlayerPanel)) return;
    if (OfflineSceneManager3D::instance && OfflineSceneManager3D::instance->ExitPanelOpen) return;
    if (!canPlaceBets || !lineObj.virtualButtonObject) return;
    const std::string spot = lineObj.virtualButtonObject->name();
    if (spot == "chips") return;
    OfflineSicbo3DBetStruct* record = Record(spot);
    if (!record) return;

    if (selectedChipValue > 0) {
        const int64_t chip = selectedChipValue;
        if (!TableLedger::Covers(chip)) {
            table_fx::PlayClip("nocoin");
            table_fx::ShowToast(messages::kNotEnoughBalance, 2.0f, toastPanel);
            return;
        }
        // The limit holds for the whole table, not per spot, and may be reached exactly: with a
        // limit of 1000 and 900 staked, a chip of 100 passes and one of 200 is refused.
        if (totalbetvalue + chip > GameVar::joinedUpperLimit) {
            table_fx::ShowToast(messages::kTableMaxLimit, 2.0f, toastPanel);
            return;
        }
        ledger().TakeStake(chip);
        table_fx::PlayClip("betsound");
        StartCoroutine(PlaceChipAtLine(spot, chip));
        MaybeShowLowBalanceDialog();
    } else if (selectedChipValue == kClearMode && record->betValue > 0) {
        Undo(true);
        ClearLineBet(spot);
        table_fx::PlayClip("betsound");
    }
}

// showlowcoinpop makes this a one-time warning: it is switched off at the first showing, and Start
// switches it on again.
void OfflineSicBoTable3D::MaybeShowLowBalanceDialog() {
    if (LocalPlayer::balance < chips::kLowBalanceWarning && showlowcoinpop) {
        showlowcoinpop = false;
        table_fx::ShowStayingDialog(messages::kLowBalance);
    }
}

// lineName is taken by value because the coroutine lives on after the caller's string is gone.
engine::Routine OfflineSicBoTable3D::PlaceChipAtLine(std::string lineName, int64_t chipValue) {
    OfflineSicbo3DBetStruct* record = Record(lineName);
    // Returning before the counter is raised keeps chipFlights_ balanced for an unknown spot.
    if (!record) co_return;
    canRollDice = false;
    ++chipFlights_;
    // The stake counts from take-off, so clearing the spot or leaving during the flight already
    // deals with the full amount.
    record->betValue += chipValue;

    std::vector<engine::ObjectRef<engine::GameObject>> chips =
        chipSet().MakeChips(chipValue, kPile.capacity, chipsRoot);
    const float speed =
        OfflineSceneVariables3D::instance ? OfflineSceneVariables3D::instance->bettingAnimationSpeed : 3.0f;
    co_await table_core::FlyChips(chips, GetBetPosition("player"), record->NextSpot(kPile), kPile, speed);

    // The stake may have been taken back while the chips were in the air; they then land nowhere.
    record = Record(lineName);
    if (record && record->betValue > 0) {
        for (auto& chip : chips) SetChips(lineName, chip.get());
        // The label shows the spot's whole stake, not this chip: with two chips of 100 in the air,
        // the first landing already shows 200.
        SetLineBet(lineName, record->betValue, true);
    } else {
        for (auto& chip : chips) engine::Destroy(chip.get());
    }
    // Only the last landing allows rolling again. With two flights, the first takes the counter
    // from 2 to 1 and changes nothing.
    if (--chipFlights_ == 0) canRollDice = !settledOnLeave_;
}

void OfflineSicBoTable3D::ClearLineBet(const std::string& lineName) {
    OfflineSicbo3DBetStruct* record = Record(lineName);
    // Stakes come back only while bets are open: not once the dice are thrown (they show
    // before the round is settled), nor after the table was left (they came back then).
    if (!record || !canPlaceBets) return;
    // The amount must be given back before the next line sets it to zero.
    ledger().GiveBack(record->betValue);
    record->betValue = 0;
    // Markers are rebuilt from the records, so this must follow the zeroing; otherwise the emptied
    // spot would get a marker again.
    Undo(false);
    Undo(true);
    // The record already holds 0, so MoveLineChips carries no value to "chips" and shows no amount
    // there. It flies a chip only if one was lying on the spot.
    StartCoroutine(MoveLineChips(lineName, "chips", 4.0f, true, false));
}

void OfflineSicBoTable3D::ClearAllLineBets() {
    for (const std::string& name : tableBetNames) {
        const OfflineSicbo3DBetStruct* record = Record(name);
        if (record && record->betValue > 0) ClearLineBet(name);
    }
    table_fx::PlayClip("dealer chip collect sound");
}

// All or nothing as far as balance and limit go: the sum of betHistory is checked before any stake
// is taken. The stakes come on top of what already lies on the table, so 900 staked plus a history
// of 150 fails a limit of 1000.
void OfflineSicBoTable3D::Rebet() {
    Undo(false);
    int64_t sum = 0;
    for (const auto& [key, stake] : betHistory) sum += stake;
    if (!TableLedger::Covers(sum)) {
        table_fx::ShowStayingDialog(messages::kLowBalance);
        return;
    }
    if (canPlaceBets) {
        if (totalbetvalue + sum > GameVar::joinedUpperLimit) {
            table_fx::ShowToast(messages::kRebetMaxLimit, 2.0f, toastPanel);
        } else {
            for (const auto& [key, stake] : betHistory) {
                // The spot is looked up first, so nothing is taken for a name the table lacks, and
                // chips fly only for a stake the ledger accepted.
                if (!Record(key) || !ledger().TakeStake(stake)) continue;
                StartCoroutine(PlaceChipAtLine(key, stake));
            }
        }
    }
    MaybeShowLowBalanceDialog();
    if (selectedChipValue == kClearMode) selectedChipValue = 0;
}

// Zeroes the totals without giving anything back, so the stakes must be settled before the call.
// It also opens betting unconditionally; DiceRollRoutine therefore returns before it when the
// table was left.
void OfflineSicBoTable3D::ResetTableBets() {
    canPlaceBets = true;
    canRollDice = chipFlights_ == 0;
    totalbetvalue = 0;
    if (OfflineSceneUI3D* ui = OfflineSceneUI3D::instance) {
        ui->totalBets = 0;
        ui->totalWins = 0;
    }
    for (const std::string& name : tableBetNames) {
        // Resets value and label only; the chip objects of the spot are not touched here.
        SetLineBet(name, 0, false);
        if (OfflineSicbo3DBetStruct* record = Record(name); record && record->lineButton)
            record->lineButton->Interactable(true);
    }
    SelectChip("chipLow");
    if (rollButton) rollButton->SetActive(true);
}

// In testing mode this only opens the panel, and the round starts from testingPanelRoll.
void OfflineSicBoTable3D::Roll() {
    if (istesting) {
        if (testingPanel) testingPanel->SetActive(true);
        return;
    }
    StartRound();
    if (selectedChipValue == kClearMode) selectedChipValue = 0;
}

void OfflineSicBoTable3D::testingPanelRoll() {
    std::array<int32_t, 3> dice{};
    if (!ReadTestDice(dice)) {
        table_fx::ShowToast(messages::kTestDiceInvalid, 2.0f, toastPanel);
        return;
    }
    // Stored only after all three fields passed, so a bad entry leaves the earlier dice in place.
    // It must precede StartRound, whose routine reads testDice_ through DrawDice.
    testDice_ = dice;
    // Repeats StartRound's own conditions, so the panel stays open when no round will start.
    if (totalbetvalue > 0 && canRollDice && testingPanel) testingPanel->SetActive(false);
    StartRound();
}

void OfflineSicBoTable3D::StartRound() {
    if (totalbetvalue <= 0) {
        table_fx::ShowToast(messages::kNoBets, 2.0f, toastPanel);
        return;
    }
    if (!canRollDice) return;
    if (rollButton) rollButton->SetActive(false);
    // Cleared before the coroutine starts, so a second press cannot start a second round.
    canRollDice = false;
    if (OfflineSceneUI3D::instance) OfflineSceneUI3D::instance->totalWins = 0;
    StartCoroutine(DiceRollRoutine());
}

// Stops at the first bad field, so on false the array may be partly filled and the caller must
// drop it.
bool OfflineSicBoTable3D::ReadTestDice(std::array<int32_t, 3>& dice) const {
    for (size_t i = 0; i < 3; ++i) {
        const engine::InputField* field = testDiceFields[i];
        if (!field) return false;
        const std::string& text = field->text();
        // Exactly one digit 1..6 (blanks around it allowed): "4", " 4 ". Not "4.0", "04", "+4".
        size_t first = text.find_first_not_of(' ');
        size_t last = text.find_last_not_of(' ');
        if (first == std::string::npos || first != last) return false;
        const char c = text[first];
        if (c < '1' || c > '6') return false;
        dice[i] = c - '0';
    }
    return true;
}

}  // namespace sicbo
