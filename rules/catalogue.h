#pragma once
// Dice and the payout factors of the catalogue. A winning spot is credited
// stake x (factor + 1): the stake comes back and stake x factor is won.
#include <array>
#include <cstdint>

namespace sicbo::rules {

// Three dice, each 1..6. Their order only matters for display: every rule is symmetric.
struct Dice {
    std::int32_t dice1 = 1;
    std::int32_t dice2 = 1;
    std::int32_t dice3 = 1;
};

constexpr bool IsValidDie(std::int32_t die) { return die >= 1 && die <= 6; }
constexpr bool IsValidDice(std::int32_t dice1, std::int32_t dice2, std::int32_t dice3) {
    return IsValidDie(dice1) && IsValidDie(dice2) && IsValidDie(dice3);
}
constexpr bool IsValidDice(const Dice& dice) { return IsValidDice(dice.dice1, dice.dice2, dice.dice3); }

// The 216 ordered outcomes are numbered 0..215, die 1 varying slowest.
inline constexpr int kOutcomeCount = 216;
constexpr int OutcomeIndex(const Dice& dice) { return (dice.dice1 - 1) * 36 + (dice.dice2 - 1) * 6 + (dice.dice3 - 1); }
constexpr Dice OutcomeDice(int index) { return Dice{index / 36 + 1, index / 6 % 6 + 1, index % 6 + 1}; }

inline constexpr std::int32_t kSmallBigFactor = 1;    // "small", "big"
inline constexpr std::int32_t kDoubleFactor = 8;      // "double1" .. "double6"
inline constexpr std::int32_t kAnyTribleFactor = 24;  // "trible"
inline constexpr std::int32_t kTribleFactor = 150;    // "trible1" .. "trible6"
inline constexpr std::int32_t kCombFactor = 5;        // "comb12" .. "comb56"
// "single1" .. "single6" by how many dice show N (index 0 is a loss, never read).
inline constexpr std::array<std::int32_t, 4> kSingleFactor = {0, 1, 2, 3};
// "total4" .. "total17" by the sum of the dice; 0..3 are never read (3 and 18 have no spot).
inline constexpr std::array<std::int32_t, 18> kTotalsFactor = {0, 0, 0, 0, 50, 30, 18, 12, 8,
                                                               6, 5, 5, 6, 8,  12, 18, 30, 50};

inline constexpr std::int32_t kMaxFactor = kTribleFactor;

}  // namespace sicbo::rules
