#include "rules/settlement.h"

namespace sicbo::rules {
namespace {

using Factors = std::array<std::int32_t, kBetCount>;

// The factor of every spot on valid dice, 0 for a loss. The winning conditions are written
// as the table's rules are told (pairs of dice compared one by one); the precomputed
// outcome table in roll_table.cpp derives them differently, from face counts, and the tests
// check that the two agree on every roll.
Factors FactorsByRule(const Dice& dice) {
    const std::int32_t d1 = dice.dice1;
    const std::int32_t d2 = dice.dice2;
    const std::int32_t d3 = dice.dice3;
    const std::int32_t sum = d1 + d2 + d3;
    const bool triple = d1 == d2 && d2 == d3;
    Factors factors{};
    auto set = [&factors](BetKey key, bool wins, std::int32_t factor) { factors[Index(key)] = wins ? factor : 0; };

    set(BetKey::small, !triple && sum >= 4 && sum <= 10, kSmallBigFactor);
    set(BetKey::big, !triple && sum >= 11 && sum <= 17, kSmallBigFactor);
    for (int n = 1; n <= 6; ++n) {
        const bool pair = (d1 == n && d2 == n) || (d2 == n && d3 == n) || (d1 == n && d3 == n);
        set(DoubleKey(n), pair && !triple, kDoubleFactor);
    }
    set(BetKey::trible, triple, kAnyTribleFactor);
    for (int n = 1; n <= 6; ++n) set(TribleKey(n), triple && d1 == n, kTribleFactor);
    for (int n = 4; n <= 17; ++n) set(TotalKey(n), sum == n, kTotalsFactor[n]);
    for (int a = 1; a <= 6; ++a) {
        for (int b = a + 1; b <= 6; ++b) {
            auto shows = [a, b](int x, int y) { return (x == a && y == b) || (x == b && y == a); };
            set(CombKey(a, b), shows(d1, d2) || shows(d2, d3) || shows(d1, d3), kCombFactor);
        }
    }
    for (int n = 1; n <= 6; ++n) {
        std::int32_t factor = 0;
        if (d1 == n && d2 == n && d3 == n) {
            factor = kSingleFactor[3];
        } else if ((d1 == n && d2 == n) || (d2 == n && d3 == n) || (d1 == n && d3 == n)) {
            factor = kSingleFactor[2];
        } else if (d1 == n || d2 == n || d3 == n) {
            factor = kSingleFactor[1];
        }
        factors[Index(SingleKey(n))] = factor;
    }
    return factors;
}

void Clear(SettlementResult& out) {
    out.winningBets.clear();
    out.winningBetsValue.clear();
    out.winningBetsFactor.clear();
    out.losingBets.clear();
    out.losingBetsValue.clear();
}

}  // namespace

bool EvaluateRoll(const Dice& dice, const Stakes& stakes, SettlementResult& out) {
    Clear(out);
    if (!IsValidDice(dice)) return false;
    const Factors factors = FactorsByRule(dice);

    // The lists are sized for every spot, filled by position in catalogue order, then cut
    // to what was filled: no growth checks while settling.
    out.winningBets.resize(kBetCount);
    out.winningBetsValue.resize(kBetCount);
    out.winningBetsFactor.resize(kBetCount);
    out.losingBets.resize(kBetCount);
    out.losingBetsValue.resize(kBetCount);
    // Plain pointers: the key stores are bytes, which would otherwise make the compiler
    // reload every vector's data pointer after each store.
    BetKey* const winKeys = out.winningBets.data();
    std::int64_t* const winValues = out.winningBetsValue.data();
    std::int32_t* const winFactors = out.winningBetsFactor.data();
    BetKey* const loseKeys = out.losingBets.data();
    std::int64_t* const loseValues = out.losingBetsValue.data();
    std::size_t won = 0;
    std::size_t lost = 0;
    for (std::size_t i = 0; i < kBetCount; ++i) {
        const std::int64_t stake = stakes[i];
        if (stake <= 0) continue;
        const BetKey key = static_cast<BetKey>(i);
        if (factors[i] > 0) {
            winKeys[won] = key;
            winValues[won] = CreditFor(stake, factors[i]);
            winFactors[won] = factors[i];
            ++won;
        } else {
            loseKeys[lost] = key;
            loseValues[lost] = stake;
            ++lost;
        }
    }
    out.winningBets.resize(won);
    out.winningBetsValue.resize(won);
    out.winningBetsFactor.resize(won);
    out.losingBets.resize(lost);
    out.losingBetsValue.resize(lost);
    return true;
}

std::optional<SettlementResult> EvaluateRoll(const Dice& dice, const Stakes& stakes) {
    SettlementResult result;
    if (!EvaluateRoll(dice, stakes, result)) return std::nullopt;
    return result;
}

std::int64_t TotalCredit(const SettlementResult& result) {
    std::int64_t total = 0;
    for (const std::int64_t credit : result.winningBetsValue) total = SaturatingAdd(total, credit);
    return total;
}

}  // namespace sicbo::rules
