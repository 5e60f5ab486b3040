#pragma once
// The multiplayer scene's betting clock (driven by the server's "CLOCK"), the camera's three
// views and the moves between them, the roll result (recent rolls, small dice, spoken
// result), the profit pop-ups and the net-gain banner. One per scene, `instance`.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"
#include "table/table_screen.h"

namespace engine {
class Animator;
class Camera;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class MultiplayerSceneUIHandler3D : public engine::Behaviour, public table_core::TableScreen {
public:
    static inline MultiplayerSceneUIHandler3D* instance = nullptr;

    engine::Text* clockText = nullptr;
    engine::Image* clockFill = nullptr;
    engine::GameObject* clockObject = nullptr;  // shown while the clock runs
    engine::Animator* clockAnim = nullptr;
    engine::GameObject* netGain = nullptr;
    engine::Text* NetGainText = nullptr;
    // The views, bars, rows of recent rolls and profit pop-ups: table_core::TableScreen.
    std::array<engine::Image*, 3> diceImages{};
    std::vector<std::array<std::shared_ptr<engine::Sprite>, 6>> HistoryDice;  // by colour
    std::vector<std::string> validBotNames;
    std::vector<std::shared_ptr<engine::Sprite>> AvatarSprites;
    engine::GameObject* toastPanel = nullptr;

    float clock = 15.0f;
    float maxClock = 15.0f;
    bool clocking = false;
    int slotIndexCounter = 0;
    int diceColorNo = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ECHO(const std::string& rawJson);
    void ON_CLOCK(const std::string& rawJson);
    void ON_DICE_ROLL(const std::string& rawJson);
    void ON_ROUND_STARTED(const std::string& rawJson);

    void SetClock(bool state);
    engine::Routine SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3);
    void ResetHistory();
    void SetTableDiceColor(int DiceIndex);
    std::shared_ptr<engine::Sprite> FaceSprite(int32_t face) const;

private:
    engine::Routine ClockRoutine();
    void WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3);
};

// The table look of a joined room (rooms 2-3 give 1, 4-5 give 2, … 10-11 give 5, others 0),
// modulo the count of table models.
int TableLookOfRoom(int32_t roomIndex, int modelCount);

}  // namespace sicbo
