/*
 * Maps bet key text to a seat's stake index and back, and prices the stakes against three dice,
 * leaving parsing, names and payouts to the shared rules code.
 */
#include "server/game/settlement.h"

#include "rules/bet_key.h"
#include "rules/roll_table.h"

namespace sicbo::server::game {

static_assert(kBetKeyCount == static_cast<int>(sicbo::rules::kBetCount),
              "the server's stakes follow the rules' catalogue");

int BetKeyIndex(std::string_view key) {
    auto parsed = sicbo::rules::ParseBetKey(key);
    return parsed ? static_cast<int>(sicbo::rules::Index(*parsed)) : -1;
}

std::string_view BetKeyName(int index) {
    if (index < 0 || index >= kBetKeyCount) return {};
    return sicbo::rules::kBetKeys[static_cast<size_t>(index)];
}

int64_t SettleStakes(const Stakes& stakes, const Roll& roll) {
    sicbo::rules::Dice dice{roll[0], roll[1], roll[2]};
    // A roll the rules give no credit for settles as 0.
    return sicbo::rules::RollCredit(dice, stakes).value_or(0);
}

}  // namespace sicbo::server::game
