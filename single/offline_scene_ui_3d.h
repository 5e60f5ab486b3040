#pragma once
// Everything the player sees around the single-player table: the three camera views and the
// moves between them, the player panel, the result display after a roll (with the spoken
// result), the blinking highlights and the amount pop-ups.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Camera;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

// The six face pictures of one dice colour.
struct DiceSprites {
    std::array<std::shared_ptr<engine::Sprite>, 6> sprites;
};

class OfflineSceneUI3D : public engine::Behaviour {
public:
    static inline OfflineSceneUI3D* instance = nullptr;

    int64_t totalBets = 0;
    int64_t totalWins = 0;

    // Views (scene settings): camera position and Euler rotation (degrees) of each.
    std::string currentView;
    std::string lastView;
    glm::vec3 diceViewPos{0.0f}, diceViewRot{0.0f};
    glm::vec3 bettingViewPos{0.0f}, bettingViewRot{0.0f};
    glm::vec3 animationViewPos{0.0f}, animationViewRot{0.0f};
    engine::Camera* viewCamera = nullptr;  // nullptr: Camera::main()

    // Player panel.
    engine::Text* playerNameText = nullptr;
    engine::Text* playerMoneyText = nullptr;
    engine::Text* playerBetsText = nullptr;
    engine::Text* playerWinsText = nullptr;
    engine::Image* playerProfileImage = nullptr;
    engine::GameObject* playerBetsHighlight = nullptr;
    engine::GameObject* playerWinsHighlight = nullptr;
    float betBoxBlinkDuration = 1.4f;

    // Result display, newest first.
    std::array<engine::Text*, 6> validDiceHistoryTotals{};
    std::array<engine::Text*, 6> ValidDiceNumberText{};
    std::array<engine::Text*, 3> BetHistorytext{};
    engine::Image* dice1Image = nullptr;
    engine::Image* dice2Image = nullptr;
    engine::Image* dice3Image = nullptr;
    engine::GameObject* UpperLeftDiceParentObject = nullptr;

    std::vector<DiceSprites> HistoryDice;
    int diceColorNo = 0;
    // The home scene's avatar pictures, by avatar index.
    std::vector<std::shared_ptr<engine::Sprite>> avatarSprites;

    // Amount pop-ups.
    engine::GameObject* profitPop = nullptr;  // template (child 0: Text)
    engine::GameObject* profitPopLayer = nullptr;
    std::vector<engine::ObjectRef<engine::GameObject>> profitPops;

    // Bars and panels.
    engine::GameObject* BackButton = nullptr;
    engine::GameObject* BetViewUpperBar = nullptr;
    engine::GameObject* BetHistoryPanel = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    engine::Routine SwitchViewTo(std::string viewName, float speed);
    engine::Routine MoveCameraTo(std::string viewName, glm::vec3 pos, glm::vec3 rot, float speed);
    engine::Routine SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3);
    engine::Routine BetBoxBlink(bool betBlink);
    void ShowProfitPopAt(const std::string& txt, glm::vec3 position);
    void DestroyProfitPops();
    void ResetHistory();
    void LoadProfilePicture();
    void LetsPlay();
    void setinacrtive(engine::GameObject* tm);
    // The face pictures of colour set diceColorNo (nullptr when there is none).
    const DiceSprites* CurrentDice() const;
    // A face picture of a colour set; nullptr outside 1..6 or without pictures.
    std::shared_ptr<engine::Sprite> FaceSprite(int colourSet, int32_t face) const;

    // The camera the views move.
    engine::Camera* camera() const;

private:
    void WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3);
};

}  // namespace sicbo
