#pragma once
// The fast path of settlement: the winners of each of the 216 outcomes, worked out once at
// compile time. Servers settling many seats and the odds tool use it; the dealer, which
// needs every loser in order too, uses EvaluateRoll.
#include <array>
#include <cstdint>
#include <optional>

#include "rules/bet_key.h"
#include "rules/catalogue.h"
#include "rules/settlement.h"

namespace sicbo::rules {

// No roll wins more than 8 spots (three different faces: small or big, one total, three
// combinations, three singles).
inline constexpr int kMaxWinners = 8;

struct RollWinners {
    std::uint8_t count = 0;
    std::array<BetKey, kMaxWinners> keys{};  // in settlement order
    std::array<std::uint8_t, kMaxWinners> factors{};
};

// The winners of valid dice (1..6 each; the caller checks with IsValidDice).
const RollWinners& WinnersOf(const Dice& dice);

// The factor a spot wins at on valid dice, or 0 when it loses.
std::int32_t FactorOf(const Dice& dice, BetKey key);

// The total credit of a roll, stakes returned included: the sum of stake x (factor + 1)
// over the winning spots staked above 0, saturated like every settlement amount.
// Nothing for dice outside 1..6.
std::optional<std::int64_t> RollCredit(const Dice& dice, const Stakes& stakes);

}  // namespace sicbo::rules
