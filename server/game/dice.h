#pragma once
// Where a room's rolls come from. Every roll follows from the round's seed (common/fair_roll.h),
// drawn from the cryptographic random source when the round starts; a test may name the rolls
// it wants, and the room then searches a seed that gives each one.
#include <functional>

#include "server/game/settlement.h"

namespace sicbo::server::game {

// The rolls a test wants, one call a round.
using DiceSource = std::function<Roll()>;

}  // namespace sicbo::server::game
