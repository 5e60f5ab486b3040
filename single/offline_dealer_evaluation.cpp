// The first step of the settlement: every staked spot sorted into winners and losers by the
// game's rules, in the rules' order.
#include <string>

#include "engine/log.h"
#include "rules/settlement.h"
#include "single/offline_scene_dealer_3d.h"

namespace sicbo {

void OfflineSceneDealer3D::EvaluateRoll(int32_t dice1, int32_t dice2, int32_t dice3) {
    winningBets = {};
    winningBetsValue = {};
    winningBetsFactor = {};
    losingBets = {};
    losingBetsValue = {};

    rules::Stakes stakes{};
    for (rules::BetKey key : rules::kAllBetKeys) stakes[rules::Index(key)] = betValue(std::string(rules::KeyName(key)));
    const auto result = rules::EvaluateRoll(rules::Dice{dice1, dice2, dice3}, stakes);
    if (!result) {
        engine::LogError("CalculateRollResult: dice " + std::to_string(dice1) + ", " + std::to_string(dice2) + ", " +
                         std::to_string(dice3) + " are not faces of dice; nothing is settled");
        return;
    }
    for (size_t i = 0; i < result->winningBets.size(); ++i)
        StartCoroutine(
            WinLineBlinkRoutine(std::string(rules::KeyName(result->winningBets[i])), result->winningBetsFactor[i]));
    for (rules::BetKey key : result->losingBets) loseLine(std::string(rules::KeyName(key)));
}

}  // namespace sicbo
