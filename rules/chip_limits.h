#pragma once
// Where a player's chips can come from: the single-player tables (the level that opens each
// and its limit on the total stake of one round), the largest gain one round can bring, and the
// welcome of a new social account. The client seats and pays players by these figures; the
// web API bounds an upload's gain by them and books the welcome.
#include <array>
#include <cstdint>

#include "rules/catalogue.h"

namespace sicbo::rules {

inline constexpr int kSinglePlayerTables = 11;
inline constexpr std::array<std::int64_t, kSinglePlayerTables> kTableUnlockLevel{1,  2,  4,  7,  11, 16,
                                                                                 21, 28, 36, 45, 50};
inline constexpr std::array<std::int64_t, kSinglePlayerTables> kTableRoundLimit{
    5000, 10000, 20000, 50000, 500000, 1000000, 10000000, 50000000, 100000000, 500000000, 1000000000};

// The limit of the highest table open at this level (a level below 1 counts as 1).
constexpr std::int64_t HighestRoundLimit(std::int64_t level) {
    std::int64_t limit = kTableRoundLimit[0];
    for (int t = 0; t < kSinglePlayerTables; ++t)
        if (level >= kTableUnlockLevel[static_cast<std::size_t>(t)])
            limit = kTableRoundLimit[static_cast<std::size_t>(t)];
    return limit;
}

// The most one round can gain at this level: the whole limit on the spot of the largest
// factor. A winning spot gains stake x factor, so the stakes of a round, however spread, gain
// at most their total x kMaxFactor.
constexpr std::int64_t LargestRoundGain(std::int64_t level) { return HighestRoundLimit(level) * kMaxFactor; }

// A social account the server does not know yet, linked to the player's account, starts
// with this gift ("100K Chips"): the web API books it, the client adds it to its balance.
inline constexpr std::int64_t kSocialWelcomeChips = 100000;

static_assert(LargestRoundGain(1) == 750000);
static_assert(LargestRoundGain(50) == 150000000000);

}  // namespace sicbo::rules
