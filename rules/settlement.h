#pragma once
// Settlement of one roll: dice and the round's stakes in, winners and losers out.
// Pure functions with no state; the single-player dealer and the game server share them.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "rules/bet_key.h"
#include "rules/catalogue.h"

namespace sicbo::rules {

// One stake per key, indexed by Index(key). A stake of 0 or less is not in play.
using Stakes = std::array<std::int64_t, kBetCount>;

// The outcome in settlement order (the order the dealer moves chips and shows amounts in).
struct SettlementResult {
    std::vector<BetKey> winningBets;
    std::vector<std::int64_t> winningBetsValue;   // stake x (factor + 1), parallel to winningBets
    std::vector<std::int32_t> winningBetsFactor;  // parallel to winningBets
    std::vector<BetKey> losingBets;
    std::vector<std::int64_t> losingBetsValue;  // the stakes, parallel to losingBets
};

// Amounts saturate instead of wrapping: a credit or a sum that would pass the largest
// int64 is held at it (a balance could not hold more anyway). Stakes up to
// kMaxExactStake are always credited exactly; a table that takes larger stakes should refuse
// them when they are placed.
inline constexpr std::int64_t kMaxChips = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMaxExactStake = kMaxChips / (kMaxFactor + 1);

constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxChips : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// The credit of a winning stake (> 0) at a factor (>= 1): stake x (factor + 1), saturated.
constexpr std::int64_t CreditFor(std::int64_t stake, std::int32_t factor) {
    std::int64_t credit = 0;
    if (__builtin_mul_overflow(stake, static_cast<std::int64_t>(factor) + 1, &credit)) return kMaxChips;
    return credit;
}

// Evaluates every staked spot against the dice, visiting the keys in catalogue order:
// small, big, doubles, any triple, triples, totals, combinations, singles. Spots staked 0
// or less appear in neither list. Nothing for dice outside 1..6.
std::optional<SettlementResult> EvaluateRoll(const Dice& dice, const Stakes& stakes);

// The same into a caller's result (its lists are cleared first and keep their capacity,
// so a server settling many seats does not allocate). False, with empty lists, for dice
// outside 1..6.
bool EvaluateRoll(const Dice& dice, const Stakes& stakes, SettlementResult& out);

// The sum of the credits of a result, saturated.
std::int64_t TotalCredit(const SettlementResult& result);

}  // namespace sicbo::rules
