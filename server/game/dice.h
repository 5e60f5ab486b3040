#pragma once
// Fair dice for the rounds. Each face comes from the operating system's cryptographic random
// source (through OpenSSL), so no number of watched rolls tells anything about the next one.
#include <functional>

#include "server/game/settlement.h"

namespace sicbo::server::game {

// Three dice, each 1..6, uniformly (rejection sampling, no modulo bias).
Roll RollFairDice();

// Where a room gets its rolls; tests put in a fixed sequence.
using DiceSource = std::function<Roll()>;

}  // namespace sicbo::server::game
