#pragma once
// The three dice of a table and their throw: the animators' "Start" trigger, the flight, the
// face each die lands on ("Result1" .. "Result6") and "Reset" back into the tray. A table's
// scene root (single-player) or betting table (multiplayer) carries it; the flag that says the
// dice lie thrown is the owner's own.
#include <array>
#include <cstdint>
#include <string>

#include "engine/routine.h"

namespace engine {
class Animator;
}

namespace sicbo::table_core {

class DiceAnimation {
public:
    // Scene data: the dice and their trigger names.
    std::array<engine::Animator*, 3> diceAnimators{};
    std::string startTrigger = "Start";
    std::string resetTrigger = "Reset";
    std::array<std::string, 6> resultTriggers{"Result1", "Result2", "Result3", "Result4", "Result5", "Result6"};
    float _airFloatDuration = 2.5f;  // seconds in the air before the faces show

    // Throws the dice and lands them on the faces (1..6; another value leaves its die in the
    // air); ends at once with a warning while they lie thrown.
    engine::Routine DiceRollAnimationRoutine(int32_t dice1, int32_t dice2, int32_t dice3);
    // Forgets every trigger not yet taken.
    void ResetDiceRollAnimation();
    // Back into the tray, when thrown.
    void ResetDice();

protected:
    ~DiceAnimation() = default;
    // True from the landing until ResetDice.
    virtual bool& ThrownFlag() = 0;
};

}  // namespace sicbo::table_core
