#pragma once
// The one place a table moves the player's chips. A table (single-player or multiplayer)
// makes a TableLedger over its own counters whenever it moves money: the stakes it holds for
// the player (its table total) and, where it shows one, the round's stake on the player
// panel. The ledger changes those together with the profile's balance and daily bet counter,
// so they never drift apart. Every sum saturates (rules::SaturatingAdd): no balance wraps.
#include <cstdint>

#include "rules/chip_limits.h"

namespace sicbo {

// Chips the game gives outside a round's stakes and credits.
namespace chips {
// Part of the level-up bonus every level pays: base + per step x a random step.
inline constexpr std::int64_t kLevelUpBonusBase = 2500;
inline constexpr std::int64_t kLevelUpBonusPerStep = 1000;
constexpr std::int64_t LevelUpBonus(std::int64_t step) { return step * kLevelUpBonusPerStep + kLevelUpBonusBase; }
// The table scene's "let's play" operation (LetsPlay): a small gift on the way back home.
inline constexpr std::int64_t kLetsPlayGift = 30;
// A social account the server does not know yet starts with this gift ("100K Chips").
inline constexpr std::int64_t kNewSocialAccountGift = rules::kSocialWelcomeChips;
// Below this balance, after a stake, a table warns once per visit that chips are running low.
inline constexpr std::int64_t kLowBalanceWarning = 1000;
}  // namespace chips

class TableLedger {
public:
    // tableTotal: the stakes the table holds for the player; roundStake: the round's stake
    // as the player panel counts it, or nullptr when the table shows none.
    explicit TableLedger(std::int64_t& tableTotal, std::int64_t* roundStake = nullptr)
        : tableTotal_(tableTotal), roundStake_(roundStake) {}

    // True when the balance covers a stake of amount.
    static bool Covers(std::int64_t amount);

    // Puts amount (> 0) on the table: off the balance, onto the table total, the daily bet
    // counter and the round's stake. False, and nothing changes, for an amount of 0 or less
    // or one the balance does not cover.
    bool TakeStake(std::int64_t amount);

    // Undoes a stake of amount (> 0) exactly: back on the balance, off the table total, the
    // daily bet counter and the round's stake. Nothing for 0 or less.
    void GiveBack(std::int64_t amount);

    // A round's winnings (> 0): onto the balance and the daily win counter.
    static void PayCredit(std::int64_t amount);

    // Chips given outside the round (a level-up bonus, a gift; > 0): onto the balance only.
    static void PayBonus(std::int64_t amount);

private:
    std::int64_t& tableTotal_;
    std::int64_t* roundStake_;
};

}  // namespace sicbo
