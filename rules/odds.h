#pragma once
// Exact odds of every spot: the chance to win and the expected return per chip staked,
// by enumerating the 216 outcomes of three independent dice with given face weights.
#include <array>
#include <cstdint>
#include <optional>

#include "rules/bet_key.h"

namespace sicbo::rules {

// A fraction in lowest terms with a positive denominator.
struct Fraction {
    std::int64_t num = 0;
    std::int64_t den = 1;

    double ToDouble() const { return static_cast<double>(num) / static_cast<double>(den); }
    friend bool operator==(const Fraction&, const Fraction&) = default;
};

Fraction MakeFraction(std::int64_t num, std::int64_t den);

// Relative weights of faces 1..6 of one die (all three dice share them).
using FaceWeights = std::array<std::int64_t, 6>;
inline constexpr FaceWeights kFairFaces = {1, 1, 1, 1, 1, 1};
// The computer dealer's dice: 26 faces per die, 1 and 6 five times each, 2..5 four times.
inline constexpr FaceWeights kDealerFaces = {5, 4, 4, 4, 4, 5};

// Weights above this are refused so that every sum stays exact in 64 bits.
inline constexpr std::int64_t kMaxFaceWeight = 10000;

struct SpotOdds {
    Fraction winProbability;
    Fraction expectedReturn;  // credit per chip staked, stake included
    Fraction houseEdge;       // 1 - expectedReturn (negative when the spot favours the player)
};

using CatalogueOdds = std::array<SpotOdds, kBetCount>;

// Nothing when a weight is negative or above kMaxFaceWeight, or all weights are 0.
std::optional<CatalogueOdds> ComputeOdds(const FaceWeights& weights);

}  // namespace sicbo::rules
