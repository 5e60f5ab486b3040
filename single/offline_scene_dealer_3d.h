#pragma once
// The computer dealer of the single-player table: settles the staked spots against the dice
// (by the game's rules), blinks the winners, sweeps the losing chips to its stack, pays the
// winners into the balance and shows the round's net result.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sicbo {

class OfflineSceneDealer3D : public engine::Behaviour {
public:
    static inline OfflineSceneDealer3D* instance = nullptr;

    // Settlement of the last roll, in evaluation order (rebuilt by every settlement).
    std::vector<std::string> winningBets;
    std::vector<int64_t> winningBetsValue;  // stake x (factor + 1)
    std::vector<int32_t> winningBetsFactor;
    std::vector<std::string> losingBets;
    std::vector<int64_t> losingBetsValue;

    // Scene references.
    engine::GameObject* netGain = nullptr;  // the net-gain panel
    engine::Text* NetGainText = nullptr;
    engine::Color lossColor{0.9f, 0.15f, 0.15f, 1.0f};
    engine::Color gainColor{0.2f, 0.85f, 0.3f, 1.0f};

    void Awake() override;
    void OnDestroy() override;

    // Settlement and payout of one roll.
    engine::Routine CalculateRollResult(int32_t dice1, int32_t dice2, int32_t dice3);
    // Records a win for the spot and blinks it for 2.5 s.
    engine::Routine WinLineBlinkRoutine(std::string line, int32_t factor);
    void loseLine(const std::string& line);
    int64_t betValue(const std::string& line) const;
    // Fills the five lists from the table's stakes (the first step of the settlement).
    void EvaluateRoll(int32_t dice1, int32_t dice2, int32_t dice3);
    int64_t totalCredit() const;
};

}  // namespace sicbo
