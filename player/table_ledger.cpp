/*
 * Moves chips between the profile's balance and a table's counters. TakeStake and GiveBack apply
 * one amount with opposite signs to the same set of counters, while PayCredit and PayBonus touch
 * only the profile.
 */
#include "player/table_ledger.h"

#include "player/local_player.h"
#include "rules/settlement.h"

namespace sicbo {
namespace {

void Add(std::int64_t& counter, std::int64_t amount) { counter = rules::SaturatingAdd(counter, amount); }

void AddToBalance(std::int64_t amount) { LocalPlayer::balance = rules::SaturatingAdd(LocalPlayer::balance, amount); }

}  // namespace

bool TableLedger::Covers(std::int64_t amount) { return LocalPlayer::balance >= amount; }

bool TableLedger::TakeStake(std::int64_t amount) {
    // The sign test is needed because Covers accepts negatives: a stake of -50 would add 50 to the
    // balance.
    if (amount <= 0 || !Covers(amount)) return false;
    AddToBalance(-amount);
    Add(tableTotal_, amount);
    Add(LocalPlayer::dailybettask1, amount);
    if (roundStake_) Add(*roundStake_, amount);
    return true;
}

void TableLedger::GiveBack(std::int64_t amount) {
    if (amount <= 0) return;
    AddToBalance(amount);
    Add(tableTotal_, -amount);
    Add(LocalPlayer::dailybettask1, -amount);
    if (roundStake_) Add(*roundStake_, -amount);
}

void TableLedger::PayCredit(std::int64_t amount) {
    if (amount <= 0) return;
    AddToBalance(amount);
    Add(LocalPlayer::dailywintask1, amount);
}

// Leaves dailywintask1 alone, so gifts do not advance the daily win count.
void TableLedger::PayBonus(std::int64_t amount) {
    if (amount <= 0) return;
    AddToBalance(amount);
}

}  // namespace sicbo
