#pragma once
// The single-player betting table: chip selection, stakes on the spots of the 3D table, clear
// mode, clear all, rebet, the chip piles and labels, and the round (DiceRollRoutine) that
// rolls, settles and resets. One per single-player scene, reachable through `instance`.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "player/table_ledger.h"
#include "shell/general_manager.h"
#include "single/offline_bet_record.h"
#include "table/chip_pile.h"

namespace engine {
class Animator;
class Button;
class Image;
class InputField;
class MeshRenderer;
class Sprite;
class Text;
}  // namespace engine

namespace Zarnix::Scripts {
class TableGUI;
struct OnButtonClickEventArg;
}  // namespace Zarnix::Scripts

namespace sicbo {

class OfflineSicBoTable3D : public engine::Behaviour, public ChipsInPlay {
public:
    static inline OfflineSicBoTable3D* instance = nullptr;

    static constexpr int chipsStackLimit = 10;    // a pile holds at most 11 chips
    static constexpr float chipBreadth = 0.002f;  // height of one chip on a pile
    static constexpr table_core::PileShape kPile{chipBreadth, chipsStackLimit + 1};
    static constexpr float bubbleLift = 0.01f;  // "+$" bubble above the label

    // ---- Scene references and settings (the scene builder fills these) ----
    engine::GameObject* chipBar = nullptr;       // every button of the bar, and "selector"
    engine::GameObject* rollButton = nullptr;    // bound to Roll()
    engine::GameObject* testingPanel = nullptr;  // test mode: three dice fields and a button
    std::array<engine::InputField*, 3> testDiceFields{};
    engine::Button* testingPanelRollButton = nullptr;  // bound to testingPanelRoll()
    engine::Text* limitText = nullptr;
    engine::Image* clearButtonImage = nullptr;
    std::shared_ptr<engine::Sprite> clearNormalSprite, clearActiveSprite;
    engine::GameObject* clearHintPopup = nullptr;
    engine::GameObject* noChipHint = nullptr;  // on the chip bar while no chip is selected
    engine::Image* soundButtonImage = nullptr;
    std::shared_ptr<engine::Sprite> soundOnSprite, soundOffSprite;
    std::array<engine::GameObject*, 4> chipModels{};      // templates, chip 1..4
    engine::GameObject* chipsRoot = nullptr;              // where chip objects live
    engine::GameObject* betDisplayBoxTemplate = nullptr;  // stake label (a Text below it)
    engine::GameObject* betBubbleTemplate = nullptr;      // "+$" bubble (child 0: Text)
    engine::GameObject* popUpLayer = nullptr;             // labels and bubbles go under it
    engine::GameObject* undoMarkerTemplate = nullptr;     // cross marker (child 0 is lifted)
    engine::GameObject* chipAnimationLayer = nullptr;     // markers go under it
    engine::GameObject* winStack = nullptr;               // the player's win pile (Animator)
    engine::GameObject* toastPanel = nullptr;
    engine::GameObject* tableAnchor = nullptr;  // where the preloaded 3D table goes
    engine::MeshRenderer* FloorRenderer = nullptr;
    engine::GameObject* statisticsPanel = nullptr;  // touches wait while these are open
    engine::GameObject* otherPlayerPanel = nullptr;
    bool istesting = false;

    // ---- State ----
    // The chip a touch on the felt puts down; kClearMode: a touch takes the spot's stake
    // back; 0: no chip selected.
    static constexpr int64_t kClearMode = -1;
    int64_t selectedChipValue = 0;
    int64_t chipValue1 = 0, chipValue2 = 0, chipValue3 = 0, chipValue4 = 0;
    std::map<std::string, OfflineSicbo3DBetStruct> tableBets;
    std::vector<std::string> tableBetNames;  // layout order
    std::map<std::string, engine::GameObject*> tableAllowedChips;
    // Stakes of the last rolled round, in layout order (what rebet repeats).
    std::vector<std::pair<std::string, int64_t>> betHistory;
    std::vector<engine::ObjectRef<engine::GameObject>> UndoList;
    int64_t totalbetvalue = 0;
    bool canPlaceBets = false;
    bool canRollDice = false;
    bool canDone = true;
    bool showlowcoinpop = true;
    bool ClearSpriteSet = false;
    float ZValueAccToChip = 50.0f;
    engine::Animator* winStackAnimator = nullptr;
    int winStackHash = 0;
    Zarnix::Scripts::TableGUI* tableGUI = nullptr;
    // The dice of the round being played (valid from the draw until the next round).
    std::array<int32_t, 3> rolledDice{0, 0, 0};
    // Level-up bonuses paid during the round now running (cleared when a round starts).
    std::vector<int64_t> roundLevelBonuses;
    int roundsPlayed = 0;

    // ---- Lifecycle ----
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override { SettleOnLeave(); }

    // ---- The bar ----
    void OnButtonClicked(const std::string& btnName);
    void SoundSwitch();

    // ---- Stakes ----
    void OnLineClicked(Zarnix::Scripts::TableGUI* sender, const Zarnix::Scripts::OnButtonClickEventArg& lineObj);
    // A stake's chips fly from the player's pile to the spot and lie there as the stake's
    // denominations, largest first (one chip for a touch; a rebet's whole stake).
    engine::Routine PlaceChipAtLine(std::string lineName, int64_t chipValue);
    void ClearLineBet(const std::string& lineName);
    void ClearAllLineBets();
    void Undo(bool Activate);
    void ResetTableBets();
    void Roll();
    void testingPanelRoll();

    // ---- Used by the round and the dealer ----
    int64_t GetBetValue(const std::string& lineName) const;
    glm::vec3 GetBetPosition(const std::string& lineName) const;
    void SetLineBet(const std::string& lineName, int64_t betValue, bool animate);
    // The table's four chips and their models.
    table_core::ChipSet chipSet() const;
    // One chip of the model of value (the selected chip's for a value below 0).
    engine::GameObject* InstantiateChip(int64_t value);
    int32_t ChipIndex(int64_t chipValue) const;
    void SetChips(const std::string& line, engine::GameObject* chip);
    void ClearChips(const std::string& line);
    engine::Routine MoveLineChips(std::string from, std::string to, float speedFactor, bool animate, bool makeChip);
    engine::Routine MoveWinLineChips(std::string from, float speedFactor);
    // The payout of a winning spot: its credit's chips, largest first, fly from the dealer's
    // stack onto the spot's pile.
    engine::Routine PayOutToLine(std::string to, int64_t credit, float speedFactor);
    engine::Color GetLineColor(const std::string& lineName) const;
    void SetLineColor(const std::string& lineName, const engine::Color& color);

    // ---- The round ----
    engine::Routine DiceRollRoutine();
    engine::Routine WinStackAnimRoutine();
    // What a level reached during the round pays (run once per level gained).
    void OnLevelUpOffline();
    // The dealer has credited this round's winnings.
    void MarkRoundPaid() { roundPaid_ = true; }
    // Leaving the table (a scene change, the exit dialog, the game's end through the general
    // manager): stakes that were never rolled go back to the balance, and a round left before
    // its payout is paid at once. Runs once; later calls do nothing, and the table takes no
    // stake and pays nothing more.
    void SettleOnLeave() override;
    bool settledOnLeave() const { return settledOnLeave_; }

    // The chip button for a value slot 1..4 ("chipLow" .. "chip777").
    static const char* ChipButtonName(int slot);
    // True while a chip placed on a spot is still in the air.
    bool chipsInFlight() const { return chipFlights_ > 0; }
    // The weighted face list die 1, 2 or 3 draws from (DiceFreq1..3).
    const std::vector<int32_t>& diceFrequency(int die) const {
        return die == 1 ? DiceFreq1 : die == 2 ? DiceFreq2 : DiceFreq3;
    }

private:
    OfflineSicbo3DBetStruct* Record(const std::string& lineName);
    const OfflineSicbo3DBetStruct* Record(const std::string& lineName) const;
    void SelectChip(const std::string& btnName);
    void ToggleClearMode();
    void Rebet();
    void MaybeShowLowBalanceDialog();
    // The ledger over this table's stakes and the player panel's round stake.
    TableLedger ledger();
    void StartRound();
    // The three dice typed into the test panel; false when any is not a whole number 1..6.
    bool ReadTestDice(std::array<int32_t, 3>& dice) const;
    std::array<int32_t, 3> DrawDice() const;
    void LoadTable();
    // A copy of the bottom chip of a pile, and where that chip lies (at); nullptr for no pile.
    engine::GameObject* CopyFirstChip(const OfflineSicbo3DBetStruct& source, glm::vec3& at);

    std::vector<int32_t> DiceFreq1, DiceFreq2, DiceFreq3;
    std::array<int32_t, 3> testDice_{1, 1, 1};  // checked entries of the test panel
    int chipFlights_ = 0;
    bool roundRunning_ = false;
    bool roundPaid_ = false;
    bool settledOnLeave_ = false;
    std::vector<std::pair<std::string, int64_t>> roundStakes_;  // on the table at the roll
    bool slowMotion_ = false;
    engine::EventToken clickToken_{};
};

}  // namespace sicbo
