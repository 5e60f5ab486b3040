/*
 * Moves the camera between named views and fills the roll rows and profit pop-ups. SwitchViewTo
 * turns a name into a pose, records the name in currentView and hands over to MoveCameraTo, which
 * compares currentView with its own name each frame to learn whether a later switch has replaced
 * it. Rolls enter at row 0 through ShiftInRoll and are copied from there to the shorter bar.
 * Pop-ups collect in profitPops until DestroyProfitPops removes them together.
 */
#include "table/table_screen.h"

#include <cmath>

#include "engine/camera.h"
#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace sicbo::table_core {
namespace {

// Each row takes the text of the row above it; row 0 is left for the newest.
template <size_t N>
void ShiftDown(std::array<engine::Text*, N>& rows) {
    // Runs from the bottom up so that a text is read before it is overwritten; top down, row 0
    // would spread into all rows. A null row breaks the chain, and the row below it keeps its old
    // text.
    for (size_t i = N - 1; i > 0; --i)
        if (rows[i] && rows[i - 1]) rows[i]->text = rows[i - 1]->text;
}

}  // namespace

engine::Camera* TableScreen::camera() const { return viewCamera ? viewCamera : engine::Camera::main(); }

engine::Routine TableScreen::SwitchViewTo(std::string viewName, float speed) {
    glm::vec3 pos, rot;
    if (viewName == "betting") {
        pos = bettingViewPos;
        rot = bettingViewRot;
    } else if (viewName == "dice") {
        pos = diceViewPos;
        rot = diceViewRot;
    } else if (viewName == "animation") {
        pos = animationViewPos;
        rot = animationViewRot;
    } else {
        co_return;
    }
    lastView = currentView;
    // Must be set before the move starts, because MoveCameraTo stops as soon as currentView
    // differs from its own view name.
    currentView = viewName;
    const bool betting = viewName == "betting";
    if (BackButton) BackButton->SetActive(true);
    if (HistoryButton) HistoryButton->SetActive(!betting);
    if (BetHistoryPanel) BetHistoryPanel->SetActive(betting);
    if (BetViewUpperBar) BetViewUpperBar->SetActive(true);
    co_await MoveCameraTo(viewName, pos, rot, speed);
}

engine::Routine TableScreen::MoveCameraTo(std::string viewName, glm::vec3 pos, glm::vec3 rot, float speed) {
    engine::ObjectRef<engine::Camera> cam = camera();
    if (!cam) co_return;
    engine::Transform* t = cam->transform();
    const glm::vec3 startPos = t->position();
    const glm::vec3 startRot = t->eulerAngles();
    // The target in the same turn as the start, so the camera never swings the long way round.
    glm::vec3 endRot = rot;
    for (int i = 0; i < 3; ++i) {
        // From 350 to 10 degrees the difference is -340, which becomes 20, so the turn ends at 370
        // instead of running back through 340 degrees.
        float d = std::fmod(rot[i] - startRot[i], 360.0f);
        if (d > 180.0f) d -= 360.0f;
        if (d < -180.0f) d += 360.0f;
        endRot[i] = startRot[i] + d;
    }
    float parameter = 0.0f;
    // The camera is tested again after each wait, since it can be destroyed between frames. With
    // speed 2 and frames of 0.1 seconds the parameter grows by 0.05 a frame.
    while (cam && currentView == viewName && parameter <= 1.0f) {
        t->SetPosition(engine::Mathf::Lerp(startPos, pos, parameter));
        t->SetRotation(engine::EulerToQuat(engine::Mathf::Lerp(startRot, endRot, parameter)));
        // A zero or negative duration is a jump.
        parameter += speed > 0.0f ? engine::Time::deltaTime / speed : 2.0f;
        co_await engine::NextFrame{};
    }
    // The loop's last step may stop short of 1, at 0.98 for instance, so the exact pose is set
    // here.
    if (cam && currentView == viewName) {
        t->SetPosition(pos);
        t->SetRotation(engine::EulerToQuat(rot));
    }
}

void TableScreen::ShowProfitPopAt(const std::string& txt, glm::vec3 position) {
    if (!profitPop) return;
    engine::GameObject* pop = engine::Instantiate(profitPop, profitPopLayer);
    pop->SetActive(true);
    pop->transform()->SetPosition(position);
    pop->transform()->SetRotation(engine::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f)));
    pop->transform()->SetLocalScale(profitPop->transform()->localScale() * 1.5f);
    if (auto* text = pop->GetComponentInChildren<engine::Text>(true)) text->text = txt;
    profitPops.emplace_back(pop);
}

void TableScreen::DestroyProfitPops() {
    for (auto& pop : profitPops) engine::Destroy(pop.get());
    profitPops.clear();
}

void TableScreen::ClearRollRows() {
    for (engine::Text* t : validDiceHistoryTotals)
        if (t) t->text.clear();
    for (engine::Text* t : ValidDiceNumberText)
        if (t) t->text.clear();
}

void TableScreen::ShiftInRoll(int32_t dice1, int32_t dice2, int32_t dice3, const std::string& gap, bool withTotal) {
    if (withTotal) {
        ShiftDown(validDiceHistoryTotals);
        if (validDiceHistoryTotals[0]) validDiceHistoryTotals[0]->text = std::to_string(dice1 + dice2 + dice3);
    }
    ShiftDown(ValidDiceNumberText);
    if (ValidDiceNumberText[0])
        ValidDiceNumberText[0]->text =
            std::to_string(dice1) + gap + std::to_string(dice2) + gap + std::to_string(dice3);
    // Copied after the shift, so the bar already shows the new roll in its first row.
    for (size_t i = 0; i < BetHistorytext.size(); ++i)
        if (BetHistorytext[i] && ValidDiceNumberText[i]) BetHistorytext[i]->text = ValidDiceNumberText[i]->text;
}

}  // namespace sicbo::table_core
