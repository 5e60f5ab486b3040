#pragma once
// Stakes used across the rules tests.
#include "rules/settlement.h"

namespace sicbo::rules::testing {

// A different stake on every spot, so that a credit paid from the wrong spot shows.
inline Stakes EverySpotStaked() {
    Stakes stakes{};
    for (std::size_t i = 0; i < kBetCount; ++i) stakes[i] = 100 + static_cast<std::int64_t>(i);
    return stakes;
}

inline Stakes OnlyStaked(BetKey key, std::int64_t stake) {
    Stakes stakes{};
    stakes[Index(key)] = stake;
    return stakes;
}

}  // namespace sicbo::rules::testing
