/*
 * Computes the odds in integers, so nothing is rounded. ComputeOdds checks the face weights, adds
 * the weight of each outcome to the spots that WinnersOf lists for it, and lets MakeFraction
 * reduce the sums over the total weight.
 */
#include "rules/odds.h"

#include <numeric>

#include "rules/roll_table.h"

namespace sicbo::rules {

Fraction MakeFraction(std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // The gcd of 0 and den is den, so a zero always becomes 0/1 and equal values compare equal
    // field by field.
    const std::int64_t divisor = std::gcd(num, den);
    if (divisor > 1) {
        num /= divisor;
        den /= divisor;
    }
    return Fraction{num, den};
}

std::optional<CatalogueOdds> ComputeOdds(const FaceWeights& weights) {
    std::int64_t perDie = 0;
    for (const std::int64_t w : weights) {
        if (w < 0 || w > kMaxFaceWeight) return std::nullopt;
        perDie += w;
    }
    // With all weights 0 the total below would be a zero denominator.
    if (perDie == 0) return std::nullopt;
    // At most (6 x 10^4)^3 x 151 < 2^55: exact in int64.
    const std::int64_t total = perDie * perDie * perDie;

    std::array<std::int64_t, kBetCount> winning{};
    std::array<std::int64_t, kBetCount> returned{};
    for (int i = 0; i < kOutcomeCount; ++i) {
        const Dice dice = OutcomeDice(i);
        const std::int64_t weight = weights[dice.dice1 - 1] * weights[dice.dice2 - 1] * weights[dice.dice3 - 1];
        const RollWinners& winners = WinnersOf(dice);
        for (int w = 0; w < winners.count; ++w) {
            const std::size_t k = Index(winners.keys[w]);
            winning[k] += weight;
            // Fair dice on small: 105 outcomes win, 210 is returned of 216, and the edge is 6/216
            // = 1/36.
            returned[k] += weight * (winners.factors[w] + 1);
        }
    }

    CatalogueOdds odds{};
    for (std::size_t k = 0; k < kBetCount; ++k) {
        odds[k].winProbability = MakeFraction(winning[k], total);
        odds[k].expectedReturn = MakeFraction(returned[k], total);
        odds[k].houseEdge = MakeFraction(total - returned[k], total);
    }
    return odds;
}

}  // namespace sicbo::rules
