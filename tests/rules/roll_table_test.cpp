// The precomputed outcome table against the settlement written rule by rule, on every roll.
#include "rules/roll_table.h"

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace sicbo::rules {
namespace {

using testing::EverySpotStaked;

// Runs all rolls twice, once with every spot staked and once with only the even positions staked,
// the odd ones being 0 or -7. The second pass shows that the table's credit skips spots without a
// positive stake just as the settlement does.
TEST(RollTable, AgreesWithSettlementOnEveryOutcome) {
    Stakes someStaked = EverySpotStaked();
    for (std::size_t i = 0; i < kBetCount; ++i) {
        if (i % 4 == 1) someStaked[i] = 0;
        if (i % 4 == 3) someStaked[i] = -7;
    }
    for (const Stakes& stakes : {EverySpotStaked(), someStaked}) {
        for (int o = 0; o < kOutcomeCount; ++o) {
            const Dice dice = OutcomeDice(o);
            SCOPED_TRACE(::testing::Message() << dice.dice1 << dice.dice2 << dice.dice3);
            const auto listed = EvaluateRoll(dice, stakes);
            ASSERT_TRUE(listed.has_value());
            EXPECT_EQ(RollCredit(dice, stakes), TotalCredit(*listed));

            // Staked winners of the table, in order, are the winners of the settlement.
            const RollWinners& table = WinnersOf(dice);
            std::vector<BetKey> keys;
            std::vector<std::int32_t> factors;
            for (int w = 0; w < table.count; ++w) {
                // The table lists what a roll wins whatever the stakes are, while the settlement
                // lists staked spots only, so unstaked winners are dropped before comparing.
                if (stakes[Index(table.keys[w])] <= 0) continue;
                keys.push_back(table.keys[w]);
                factors.push_back(table.factors[w]);
            }
            EXPECT_EQ(keys, listed->winningBets);
            EXPECT_EQ(factors, listed->winningBetsFactor);

            for (std::size_t w = 0; w < listed->winningBets.size(); ++w)
                EXPECT_EQ(FactorOf(dice, listed->winningBets[w]), listed->winningBetsFactor[w]);
            // A factor of 0 marks a losing spot; a winning one has at least 1.
            for (const BetKey key : listed->losingBets) EXPECT_EQ(FactorOf(dice, key), 0) << KeyName(key);
        }
    }
}

TEST(RollTable, EveryOrderOfTheSameDiceWinsTheSame) {
    for (int o = 0; o < kOutcomeCount; ++o) {
        const Dice d = OutcomeDice(o);
        std::array<int, 3> faces = {d.dice1, d.dice2, d.dice3};
        std::sort(faces.begin(), faces.end());
        // Sorting gives all orders of a roll one representative: 4, 2, 3 and 3, 4, 2 are both
        // compared with 2, 3, 4.
        const RollWinners& sorted = WinnersOf(Dice{faces[0], faces[1], faces[2]});
        const RollWinners& rolled = WinnersOf(d);
        ASSERT_EQ(rolled.count, sorted.count);
        for (int w = 0; w < rolled.count; ++w) {
            EXPECT_EQ(rolled.keys[w], sorted.keys[w]);
            EXPECT_EQ(rolled.factors[w], sorted.factors[w]);
        }
    }
}

// The factor leaves out the returned stake, so two fours with factor 2 credit three times the
// stake.
TEST(RollTable, SinglePaysByHowManyDiceShowTheNumber) {
    EXPECT_EQ(FactorOf(Dice{4, 2, 3}, BetKey::single4), 1);
    EXPECT_EQ(FactorOf(Dice{4, 2, 4}, BetKey::single4), 2);
    EXPECT_EQ(FactorOf(Dice{4, 4, 4}, BetKey::single4), 3);
    EXPECT_EQ(FactorOf(Dice{1, 2, 3}, BetKey::single4), 0);
}

// The second roll has two valid faces and a plausible sum of 14, so a check of the sum alone would
// let it through.
TEST(RollTable, CreditOfDiceOutsideOneToSixIsRefused) {
    EXPECT_FALSE(RollCredit(Dice{0, 0, 0}, EverySpotStaked()).has_value());
    EXPECT_FALSE(RollCredit(Dice{1, 6, 7}, EverySpotStaked()).has_value());
}

TEST(RollTable, CreditSaturatesLikeTheSettlement) {
    Stakes stakes{};
    stakes[Index(BetKey::trible1)] = kMaxExactStake + 1;
    EXPECT_EQ(RollCredit(Dice{1, 1, 1}, stakes), kMaxChips);
    stakes[Index(BetKey::trible1)] = kMaxExactStake;
    EXPECT_EQ(RollCredit(Dice{1, 1, 1}, stakes), kMaxExactStake * 151);
    // Each credit fits by itself, 151 and 25 times the stake, but their sum does not, so here the
    // addition saturates and not the multiplication.
    stakes[Index(BetKey::trible)] = kMaxExactStake;
    EXPECT_EQ(RollCredit(Dice{1, 1, 1}, stakes), kMaxChips);
}

}  // namespace
}  // namespace sicbo::rules
