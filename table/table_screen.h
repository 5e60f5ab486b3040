#pragma once
// What both tables show around the felt, as the scene UI of each carries it: the camera's
// three views ("betting", "dice", "animation") and the moves between them, the bars each view
// shows, the rows of the recent rolls, and the profit pop-ups over the winning spots.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

namespace sicbo::table_core {

class TableScreen {
public:
    // Views (scene settings): camera position and Euler rotation (degrees) of each.
    std::string currentView;
    std::string lastView;
    glm::vec3 diceViewPos{0.0f}, diceViewRot{0.0f};
    glm::vec3 bettingViewPos{0.0f}, bettingViewRot{0.0f};
    glm::vec3 animationViewPos{0.0f}, animationViewRot{0.0f};
    engine::Camera* viewCamera = nullptr;  // nullptr: Camera::main()

    // Bars and panels: every view shows the back button and the upper bar; the rolls' bar
    // (BetHistoryPanel) shows in the betting view, the history button in the others.
    engine::GameObject* BackButton = nullptr;
    engine::GameObject* HistoryButton = nullptr;
    engine::GameObject* BetViewUpperBar = nullptr;
    engine::GameObject* BetHistoryPanel = nullptr;

    // The recent rolls, newest first, and the rolls' bar (its first rows).
    std::array<engine::Text*, 6> validDiceHistoryTotals{};
    std::array<engine::Text*, 6> ValidDiceNumberText{};
    std::array<engine::Text*, 3> BetHistorytext{};
    engine::GameObject* UpperLeftDiceParentObject = nullptr;  // the small dice of the last roll

    // Profit pop-ups.
    engine::GameObject* profitPop = nullptr;  // template (a Text below it)
    engine::GameObject* profitPopLayer = nullptr;
    std::vector<engine::ObjectRef<engine::GameObject>> profitPops;

    // The camera the views move.
    engine::Camera* camera() const;
    // Moves the camera to a view in `speed` seconds; an unknown name does nothing.
    engine::Routine SwitchViewTo(std::string viewName, float speed);
    // The move itself; a later view overtakes it, and only a move not overtaken lands exactly.
    engine::Routine MoveCameraTo(std::string viewName, glm::vec3 pos, glm::vec3 rot, float speed);
    // A pop-up with txt lying on the felt at position, until DestroyProfitPops.
    void ShowProfitPopAt(const std::string& txt, glm::vec3 position);
    void DestroyProfitPops();

protected:
    ~TableScreen() = default;
    // Empties the rows of the recent rolls.
    void ClearRollRows();
    // Moves the recent rolls one row down and writes this roll on top (its dice `gap` apart,
    // and its total when the table shows totals); the rolls' bar copies the first rows.
    void ShiftInRoll(int32_t dice1, int32_t dice2, int32_t dice3, const std::string& gap, bool withTotal);
};

}  // namespace sicbo::table_core
