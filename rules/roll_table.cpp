/*
 * Works out at compile time what each spot pays on each outcome, so that settling a roll is a
 * lookup. FactorsFromCounts fills one row per outcome in kFactors, and kWinners condenses those
 * rows into short lists, so it has to be defined after kFactors. WinnersOf, FactorOf and
 * RollCredit find their entry through OutcomeIndex and share no mutable state.
 */
#include "rules/roll_table.h"

#include <cassert>

namespace sicbo::rules {
namespace {

using FactorRow = std::array<std::uint8_t, kBetCount>;

// Every factor of one outcome, from how many dice show each face.
constexpr FactorRow FactorsFromCounts(const Dice& dice) {
    // Seven slots let a face index its own count directly; slot 0 stays 0.
    std::array<int, 7> count{};
    ++count[dice.dice1];
    ++count[dice.dice2];
    ++count[dice.dice3];
    const int sum = dice.dice1 + dice.dice2 + dice.dice3;
    bool triple = false;
    for (int n = 1; n <= 6; ++n) triple = triple || count[n] == 3;

    FactorRow row{};
    auto set = [&row](BetKey key, std::int32_t factor) { row[Index(key)] = static_cast<std::uint8_t>(factor); };
    // Sums 3 and 18 occur only as triples, so one comparison is enough here. Dice 2, 2, 5 sum to 9
    // and win small, total9, double2, comb25, single2 at factor 2 and single5 at factor 1.
    if (!triple) set(sum <= 10 ? BetKey::small : BetKey::big, kSmallBigFactor);
    if (triple) set(BetKey::trible, kAnyTribleFactor);
    if (sum >= 4 && sum <= 17) set(TotalKey(sum), kTotalsFactor[sum]);
    for (int n = 1; n <= 6; ++n) {
        if (count[n] == 2) set(DoubleKey(n), kDoubleFactor);
        if (count[n] == 3) set(TribleKey(n), kTribleFactor);
        if (count[n] > 0) set(SingleKey(n), kSingleFactor[count[n]]);
        for (int b = n + 1; b <= 6; ++b) {
            if (count[n] > 0 && count[b] > 0) set(CombKey(n, b), kCombFactor);
        }
    }
    return row;
}

constexpr auto kFactors = [] {
    std::array<FactorRow, kOutcomeCount> table{};
    for (int i = 0; i < kOutcomeCount; ++i) table[i] = FactorsFromCounts(OutcomeDice(i));
    return table;
}();

constexpr auto kWinners = [] {
    std::array<RollWinners, kOutcomeCount> table{};
    for (int i = 0; i < kOutcomeCount; ++i) {
        RollWinners& winners = table[i];
        // Walking the keys in catalogue order is what puts each list in settlement order.
        for (const BetKey key : kAllBetKeys) {
            const std::uint8_t factor = kFactors[i][Index(key)];
            if (factor == 0) continue;
            if (winners.count == kMaxWinners) throw "more winners than kMaxWinners";  // fails the build
            winners.keys[winners.count] = key;
            winners.factors[winners.count] = factor;
            ++winners.count;
        }
    }
    return table;
}();

}  // namespace

const RollWinners& WinnersOf(const Dice& dice) {
    // The index comes straight from the dice, and this check disappears when NDEBUG is defined, so
    // validity is the caller's duty.
    assert(IsValidDice(dice));
    return kWinners[OutcomeIndex(dice)];
}

std::int32_t FactorOf(const Dice& dice, BetKey key) {
    assert(IsValidDice(dice));
    return kFactors[OutcomeIndex(dice)][Index(key)];
}

std::optional<std::int64_t> RollCredit(const Dice& dice, const Stakes& stakes) {
    // Unlike the two lookups above, this accepts unchecked dice; an empty result means invalid
    // dice, while 0 means no staked spot won.
    if (!IsValidDice(dice)) return std::nullopt;
    const RollWinners& winners = kWinners[OutcomeIndex(dice)];
    std::int64_t total = 0;
    for (int i = 0; i < winners.count; ++i) {
        const std::int64_t stake = stakes[Index(winners.keys[i])];
        // A stake of 100 on double2 with dice 2, 2, 5 adds 100 x 9 = 900.
        if (stake > 0) total = SaturatingAdd(total, CreditFor(stake, winners.factors[i]));
    }
    return total;
}

}  // namespace sicbo::rules
