#pragma once
// The shared betting surface of the multiplayer table: the local player's chip selection,
// touches on the spots turned into bets (applied at once and sent to the game server),
// clear mode, clear all, rebet, the chips lying on every place of every seat with the local
// player's amount boxes, the dice animation and the win stack. One per multiplayer scene,
// reachable through `instance`.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "table/chip_pile.h"
#include "table/dice_animation.h"
#include "tablegui/virtual_button.h"

namespace engine {
class Animator;
class Image;
class MeshRenderer;
class Sprite;
class Text;
}  // namespace engine

namespace Zarnix::Scripts {
class TableGUI;
struct OnButtonClickEventArg;
}  // namespace Zarnix::Scripts

namespace sicbo {

// One place of the multiplayer table: a seat's bet place ("small1"), a seat's pile
// ("player1"), the dealer's "stack" or the "chips" tray; or a line button by bet key.
struct OnlineSicbo3DBetStruct : table_core::ChipPile {
    std::string name;
    bool isLocal = false;
    Zarnix::Scripts::VirtualButtonObjectPtr lineButton;
    engine::ObjectRef<engine::GameObject> BetDisplayBox;  // the local player's amount box
};

class MultiplayerSceneTable3D : public engine::Behaviour, public table_core::DiceAnimation {
public:
    static inline MultiplayerSceneTable3D* instance = nullptr;

    static constexpr int chipsStackLimit = 10;
    static constexpr float chipBreadth = 0.002f;
    static constexpr float chipStep = 0.00124f;  // height of one drawn chip on a place
    static constexpr table_core::PileShape kPile{chipStep, chipsStackLimit};

    // ---- Scene references (the builder fills these) ----
    engine::GameObject* chipBar = nullptr;  // "chipLow" .. "chip777", "selector", actions
    engine::Text* limitText = nullptr;
    engine::Image* clearButtonImage = nullptr;
    std::shared_ptr<engine::Sprite> clearNormalSprite, clearActiveSprite;
    engine::GameObject* clearHintPopup = nullptr;
    engine::Image* soundButtonImage = nullptr;
    std::shared_ptr<engine::Sprite> soundOnSprite, soundOffSprite;
    std::array<engine::GameObject*, 4> chipModels{};  // templates of the four chips, every seat's
    engine::GameObject* chipLayer = nullptr;          // chips lying on the felt
    engine::GameObject* winStackHolder = nullptr;     // the local player's won chips (Animator)
    engine::GameObject* betDisplayBoxTemplate = nullptr;
    engine::GameObject* plusPopTemplate = nullptr;  // "+$" pop-up (a Text below it)
    engine::GameObject* popUpLayer = nullptr;
    engine::GameObject* undoMarkTemplate = nullptr;
    engine::GameObject* toastPanel = nullptr;
    engine::GameObject* tableAnchor = nullptr;
    engine::MeshRenderer* FloorRenderer = nullptr;
    engine::GameObject* statisticsPanel = nullptr;

    // ---- State ----
    int64_t selectedChipValue = 0;  // -1 clear mode, -2 right after "clearall"
    int32_t selectedChipIndex = 0;
    std::string lastSelectedchip = "chipLow";
    int64_t chipLowValue = 0, chipMidValue = 0, chipHighValue = 0, chip7777Value = 0;
    int64_t totalbetvalue = 0;
    int64_t rebettotal = 0;
    std::map<std::string, int64_t> betHistory;  // place (with seat index) -> amount
    std::map<std::string, engine::GameObject*> tableAllowedChips;
    std::map<std::string, OnlineSicbo3DBetStruct> tableBets;
    std::map<std::string, OnlineSicbo3DBetStruct> WinLoseAnimations;
    std::vector<engine::ObjectRef<engine::GameObject>> UndoList;
    bool canPlaceBets = false;
    bool ShowBetBox = false;
    bool canDone = false;
    bool showlowcoinpop = true;
    bool nobalpopup = false;
    bool diceRolled = false;  // the dice lie thrown
    Zarnix::Scripts::TableGUI* tableGUI = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnButtonClicked(const std::string& btnName);
    void OnLineClicked(Zarnix::Scripts::TableGUI* sender, const Zarnix::Scripts::OnButtonClickEventArg& lineObj);
    // The line-click operation by bet key (what a touch on that spot does).
    void PlaceBetOnLine(const std::string& key);
    void SetValidChips(int64_t chipLow, int64_t chipMid, int64_t chipHigh, int64_t chip7777);
    void ResetTable();
    void Undo(bool Activate);
    // The table's four chips and their models.
    table_core::ChipSet chipSet() const;
    // A place now holds betValue; `laid` more lies on its pile as its denominations, largest
    // first (0 or less lays nothing). An emptied place with addUniqueChip shows the pile of the
    // first seat still betting there.
    void SetLineBet(const std::string& lineName, int64_t betValue, int64_t laid, bool isLocal, bool addUniqueChip,
                    bool animate, bool winStack);
    glm::vec3 GetLinePosition(const std::string& lineName) const;
    void ClearChips(const std::string& lineName);
    void SetBetHistory(const std::map<std::string, int64_t>& history);
    void RemoveFromBetHistory(const std::string& line, int64_t value);
    engine::Routine WinStackAnimRoutine();
    void SetIPadWinStack();
    void LoadTable();
    void SoundSwitch();
    // Chips drawn on a place now (0 for a place the table does not hold).
    int DrawnChips(const std::string& lineName) const;
    const OnlineSicbo3DBetStruct* Place(const std::string& lineName) const;
    // The chip button of a slot 0..3.
    static const char* ChipButtonName(int slot);
    int64_t ChipValueOfSlot(int slot) const;

protected:
    bool& ThrownFlag() override { return diceRolled; }

private:
    OnlineSicbo3DBetStruct* MutablePlace(const std::string& lineName);
    void SelectChip(const std::string& btnName);
    void ToggleClearMode();
    void ClearAll();
    void Rebet();
    void ShowLowBalanceDialog(const char* text);
    bool ClearSpriteSet_ = false;
    int winStackHash_ = 0;
    engine::Animator* winStackAnimator_ = nullptr;
    engine::EventToken clickToken_{};
};

}  // namespace sicbo
