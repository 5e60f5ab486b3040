#pragma once
// The baseline of the rules benchmark: settlement written the straightforward way, with
// stakes in a std::map keyed by text and every key's rule found by parsing the key.
#include <cstdint>
#include <map>
#include <string>

namespace sicbo::bench {

using NaiveStakes = std::map<std::string, std::int64_t>;

// The total credit (stake x (factor + 1) over the staked winners) of valid dice.
std::int64_t NaiveRollCredit(int dice1, int dice2, int dice3, const NaiveStakes& stakes);

}  // namespace sicbo::bench
