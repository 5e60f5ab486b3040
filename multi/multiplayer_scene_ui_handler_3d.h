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

namespace engine {
class Animator;
class Camera;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class MultiplayerSceneUIHandler3D : public engine::Behaviour {
public:
    static inline MultiplayerSceneUIHandler3D* instance = nullptr;

    engine::Text* clockText = nullptr;
    engine::Image* clockFill = nullptr;
    engine::GameObject* clockObject = nullptr;  // shown while the clock runs
    engine::Animator* clockAnim = nullptr;
    engine::GameObject* netGain = nullptr;
    engine::Text* NetGainText = nullptr;
    engine::GameObject* BackButton = nullptr;
    engine::GameObject* HistoryButton = nullptr;
    engine::GameObject* BetViewUpperBar = nullptr;
    engine::GameObject* BetHistoryPanel = nullptr;
    engine::GameObject* UpperLeftDiceParentObject = nullptr;
    std::array<engine::Image*, 3> diceImages{};
    engine::GameObject* profitPop = nullptr;
    engine::GameObject* profitPopLayer = nullptr;
    std::vector<engine::ObjectRef<engine::GameObject>> profitPops;
    std::array<engine::Text*, 6> ValidDiceNumberText{};
    std::array<engine::Text*, 3> BetHistorytext{};
    std::array<engine::Text*, 6> validDiceHistoryTotals{};
    std::vector<std::array<std::shared_ptr<engine::Sprite>, 6>> HistoryDice;  // by colour
    std::vector<std::string> validBotNames;
    std::vector<std::shared_ptr<engine::Sprite>> AvatarSprites;
    engine::GameObject* toastPanel = nullptr;
    engine::Camera* viewCamera = nullptr;

    float clock = 15.0f;
    float maxClock = 15.0f;
    bool clocking = false;
    int slotIndexCounter = 0;
    glm::vec3 diceViewPos{0.0f}, diceViewRot{0.0f};
    glm::vec3 bettingViewPos{0.0f}, bettingViewRot{0.0f};
    glm::vec3 animationViewPos{0.0f}, animationViewRot{0.0f};
    std::string lastView, currentView;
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
    engine::Routine SwitchViewTo(std::string viewName, float speed);
    engine::Routine SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3);
    void ShowProfitPopAt(const std::string& txt, glm::vec3 position);
    void DestroyProfitPops();
    void ResetHistory();
    void SetTableDiceColor(int DiceIndex);
    std::shared_ptr<engine::Sprite> FaceSprite(int32_t face) const;
    engine::Camera* camera() const;

private:
    engine::Routine ClockRoutine();
    engine::Routine MoveCamera(std::string viewName, glm::vec3 pos, glm::vec3 rot, float speed);
    void WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3);
};

// The table look of a joined room (rooms 2-3 give 1, 4-5 give 2, … 10-11 give 5, others 0),
// modulo the count of table models.
int TableLookOfRoom(int32_t roomIndex, int modelCount);

}  // namespace sicbo
