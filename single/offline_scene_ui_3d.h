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
#include "table/table_screen.h"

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

class OfflineSceneUI3D : public engine::Behaviour, public table_core::TableScreen {
public:
    static inline OfflineSceneUI3D* instance = nullptr;

    int64_t totalBets = 0;
    int64_t totalWins = 0;

    // The views, bars, rows of recent rolls and profit pop-ups: table_core::TableScreen.

    // Player panel.
    engine::Text* playerNameText = nullptr;
    engine::Text* playerMoneyText = nullptr;
    engine::Text* playerBetsText = nullptr;
    engine::Text* playerWinsText = nullptr;
    engine::Image* playerProfileImage = nullptr;
    engine::GameObject* playerBetsHighlight = nullptr;
    engine::GameObject* playerWinsHighlight = nullptr;
    float betBoxBlinkDuration = 1.4f;

    // Result display: the small dice of the last roll.
    engine::Image* dice1Image = nullptr;
    engine::Image* dice2Image = nullptr;
    engine::Image* dice3Image = nullptr;

    std::vector<DiceSprites> HistoryDice;
    int diceColorNo = 0;
    // The home scene's avatar pictures, by avatar index.
    std::vector<std::shared_ptr<engine::Sprite>> avatarSprites;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    engine::Routine SetRollResultAt(int32_t dice1, int32_t dice2, int32_t dice3);
    engine::Routine BetBoxBlink(bool betBlink);
    void ResetHistory();
    void LoadProfilePicture();
    void LetsPlay();
    void setinacrtive(engine::GameObject* tm);
    // The face pictures of colour set diceColorNo (nullptr when there is none).
    const DiceSprites* CurrentDice() const;
    // A face picture of a colour set; nullptr outside 1..6 or without pictures.
    std::shared_ptr<engine::Sprite> FaceSprite(int colourSet, int32_t face) const;

private:
    void WriteRollResult(int32_t dice1, int32_t dice2, int32_t dice3);
};

}  // namespace sicbo
