/*
 * Drives three animators through start, wait, result and reset by firing their named triggers,
 * with ThrownFlag, supplied by the derived class, set at the landing and cleared by ResetDice.
 */
#include "table/dice_animation.h"

#include "engine/animator.h"
#include "engine/log.h"

namespace sicbo::table_core {

engine::Routine DiceAnimation::DiceRollAnimationRoutine(int32_t dice1, int32_t dice2, int32_t dice3) {
    if (ThrownFlag()) {
        engine::LogWarning("Attempting to re-roll dice before resetting.");
        co_return;
    }
    for (engine::Animator* die : diceAnimators)
        if (die) die->SetTrigger(startTrigger);
    co_await engine::WaitForSeconds{_airFloatDuration};
    const std::array<int32_t, 3> faces{dice1, dice2, dice3};
    // Faces count from 1 and the trigger array from 0, so a 4 fires resultTriggers[3].
    for (size_t i = 0; i < faces.size(); ++i)
        if (diceAnimators[i] && faces[i] >= 1 && faces[i] <= 6)
            diceAnimators[i]->SetTrigger(resultTriggers[static_cast<size_t>(faces[i] - 1)]);
    ThrownFlag() = true;
}

// Leaves resetTrigger and ThrownFlag alone, so dice that lie thrown still need ResetDice.
void DiceAnimation::ResetDiceRollAnimation() {
    for (engine::Animator* die : diceAnimators) {
        if (!die) continue;
        die->ResetTrigger(startTrigger);
        for (const std::string& t : resultTriggers) die->ResetTrigger(t);
    }
}

void DiceAnimation::ResetDice() {
    if (!ThrownFlag()) return;
    for (engine::Animator* die : diceAnimators)
        if (die) die->SetTrigger(resetTrigger);
    ThrownFlag() = false;
}

}  // namespace sicbo::table_core
