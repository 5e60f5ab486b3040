#pragma once
// A seat's stakes of one round, indexed by bet key, and their settlement against a roll with
// the game's rules (the same code the client settles with).
#include <array>
#include <cstdint>
#include <string_view>

namespace sicbo::server::game {

inline constexpr int kBetKeyCount = 50;
using Stakes = std::array<int64_t, kBetKeyCount>;
using Roll = std::array<int, 3>;

// Index of a bet key in catalogue order; -1 for anything else ("stack", "player", typos).
int BetKeyIndex(std::string_view key);
std::string_view BetKeyName(int index);

// What the stakes get back for the roll: the sum of stake × (factor + 1) over winning keys.
int64_t SettleStakes(const Stakes& stakes, const Roll& roll);

}  // namespace sicbo::server::game
