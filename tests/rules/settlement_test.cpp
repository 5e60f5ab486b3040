/*
 * Pins down how a roll settles a set of stakes: which spots win and lose, in which order, and what
 * each is credited. EvaluateRoll fills parallel lists, where one index means the same spot in the
 * keys, values and factors, and TotalCredit adds up the winning values. The tests go from full
 * rolls with every spot staked, through single stakes and unstaked spots, to refused dice, a
 * reused result and amounts at the upper limit. EvaluateRoll is used in two forms, one returning
 * an optional result and one writing into a result the caller keeps.
 */
#include "rules/settlement.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace sicbo::rules {
namespace {

using testing::EverySpotStaked;
using testing::OnlyStaked;
using Winner = std::pair<BetKey, std::int32_t>;

// One roll with the spots it must win, each paired with its factor, which excludes the returned
// stake. Losers are not listed, since the test derives them from the winners.
struct RollCase {
    Dice dice;
    std::vector<Winner> winners;  // in settlement order
};

class EverySpotStakedRoll : public ::testing::TestWithParam<RollCase> {};

// Because each spot has its own stake, a value taken from the wrong spot shows up as a wrong
// amount, not only as a wrong key.
TEST_P(EverySpotStakedRoll, WinnersInOrderAndEveryOtherSpotLoses) {
    const RollCase& c = GetParam();
    const Stakes stakes = EverySpotStaked();
    const auto result = EvaluateRoll(c.dice, stakes);
    ASSERT_TRUE(result.has_value());

    std::vector<Winner> winners;
    for (std::size_t i = 0; i < result->winningBets.size(); ++i)
        winners.emplace_back(result->winningBets[i], result->winningBetsFactor[i]);
    EXPECT_EQ(winners, c.winners);
    // Checked before the loop, which indexes the value list by the number of winners.
    ASSERT_EQ(result->winningBetsValue.size(), winners.size());
    for (std::size_t i = 0; i < winners.size(); ++i) {
        // The credit is the stake plus factor times the stake. On 3, 3, 3 the spot trible3 at
        // position 11 has a stake of 111 and factor 150, so it is credited 111 x 151 = 16761.
        EXPECT_EQ(result->winningBetsValue[i], stakes[Index(winners[i].first)] * (winners[i].second + 1))
            << KeyName(winners[i].first);
    }

    // Walks the whole catalogue and keeps what the case does not name as a winner. This gives the
    // losers in catalogue order, and the comparison below depends on that order as well as on the
    // content.
    std::vector<BetKey> expectedLosers;
    for (const BetKey key : kAllBetKeys) {
        if (std::none_of(c.winners.begin(), c.winners.end(), [key](const Winner& w) { return w.first == key; }))
            expectedLosers.push_back(key);
    }
    EXPECT_EQ(result->losingBets, expectedLosers);
    ASSERT_EQ(result->losingBetsValue.size(), expectedLosers.size());
    for (std::size_t i = 0; i < expectedLosers.size(); ++i)
        EXPECT_EQ(result->losingBetsValue[i], stakes[Index(expectedLosers[i])]);
}

INSTANTIATE_TEST_SUITE_P(
    Rolls, EverySpotStakedRoll,
    ::testing::Values(
        // A triple: only the triple spots, its total and its single win; small, the double of
        // the number and every combination lose.
        RollCase{{3, 3, 3}, {{BetKey::trible, 24}, {BetKey::trible3, 150}, {BetKey::total9, 6}, {BetKey::single3, 3}}},
        // Big loses on a triple although the sum is 12.
        RollCase{{4, 4, 4}, {{BetKey::trible, 24}, {BetKey::trible4, 150}, {BetKey::total12, 6}, {BetKey::single4, 3}}},
        // Sums 3 and 18 have no total spot.
        RollCase{{1, 1, 1}, {{BetKey::trible, 24}, {BetKey::trible1, 150}, {BetKey::single1, 3}}},
        RollCase{{6, 6, 6}, {{BetKey::trible, 24}, {BetKey::trible6, 150}, {BetKey::single6, 3}}},
        RollCase{{1, 1, 2},
                 {{BetKey::small, 1},
                  {BetKey::double1, 8},
                  {BetKey::total4, 50},
                  {BetKey::comb12, 5},
                  {BetKey::single1, 2},
                  {BetKey::single2, 1}}},
        RollCase{{5, 6, 6},
                 {{BetKey::big, 1},
                  {BetKey::double6, 8},
                  {BetKey::total17, 50},
                  {BetKey::comb56, 5},
                  {BetKey::single5, 1},
                  {BetKey::single6, 2}}},
        // Three different faces: three combinations and three singles.
        RollCase{{3, 1, 2},
                 {{BetKey::small, 1},
                  {BetKey::total6, 18},
                  {BetKey::comb12, 5},
                  {BetKey::comb13, 5},
                  {BetKey::comb23, 5},
                  {BetKey::single1, 1},
                  {BetKey::single2, 1},
                  {BetKey::single3, 1}}},
        // 10 is the top of small, 11 the bottom of big.
        RollCase{{6, 3, 1},
                 {{BetKey::small, 1},
                  {BetKey::total10, 5},
                  {BetKey::comb13, 5},
                  {BetKey::comb16, 5},
                  {BetKey::comb36, 5},
                  {BetKey::single1, 1},
                  {BetKey::single3, 1},
                  {BetKey::single6, 1}}},
        RollCase{{5, 4, 2},
                 {{BetKey::big, 1},
                  {BetKey::total11, 5},
                  {BetKey::comb24, 5},
                  {BetKey::comb25, 5},
                  {BetKey::comb45, 5},
                  {BetKey::single2, 1},
                  {BetKey::single4, 1},
                  {BetKey::single5, 1}}}),
    [](const ::testing::TestParamInfo<RollCase>& info) {
        // Names each case after its faces, such as dice333. GoogleTest needs these names to be
        // unique, so a roll can appear only once in the list above.
        const Dice& d = info.param.dice;
        return "dice" + std::to_string(d.dice1) + std::to_string(d.dice2) + std::to_string(d.dice3);
    });

// Stakes 100 on a single spot, so the credit reads directly as factor plus one: single4 gives 200,
// 300 or 400 for one, two or three fours.
TEST(Settlement, CreditsReturnTheStakePlusItsWinnings) {
    struct Credit {
        Dice dice;
        BetKey key;
        std::int64_t expected;
    };
    for (const Credit& c : {Credit{{2, 2, 2}, BetKey::trible2, 15100}, Credit{{4, 1, 4}, BetKey::single4, 300},
                            Credit{{4, 4, 4}, BetKey::single4, 400}, Credit{{4, 5, 6}, BetKey::single4, 200},
                            Credit{{6, 5, 6}, BetKey::total17, 5100}, Credit{{3, 3, 1}, BetKey::small, 200}}) {
        const auto result = EvaluateRoll(c.dice, OnlyStaked(c.key, 100));
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(result->winningBets, std::vector<BetKey>{c.key});
        EXPECT_EQ(result->winningBetsValue, std::vector<std::int64_t>{c.expected}) << KeyName(c.key);
        EXPECT_EQ(TotalCredit(*result), c.expected);
        // The other spots have no stake, so even those that the roll loses are not reported.
        EXPECT_TRUE(result->losingBets.empty());
    }
}

// Leaves a positive stake on every third position only, with 0 and -50 on the two between.
TEST(Settlement, SpotsStakedZeroOrLessAreInNeitherList) {
    Stakes stakes = EverySpotStaked();
    for (std::size_t i = 0; i < kBetCount; ++i) {
        if (i % 3 == 1) stakes[i] = 0;
        if (i % 3 == 2) stakes[i] = -50;
    }
    for (int o = 0; o < kOutcomeCount; ++o) {
        const auto result = EvaluateRoll(OutcomeDice(o), stakes);
        ASSERT_TRUE(result.has_value());
        // The sum stays the same on every roll because a staked spot is in exactly one of the two
        // lists; only the split between them changes.
        EXPECT_EQ(result->winningBets.size() + result->losingBets.size(), 17u);  // indexes 0, 3, ..., 48
        for (const auto* list : {&result->winningBets, &result->losingBets}) {
            for (const BetKey key : *list) EXPECT_EQ(Index(key) % 3, 0u) << KeyName(key) << " on outcome " << o;
        }
    }
}

TEST(Settlement, CombinationsNeverWinOnATriple) {
    for (int n = 1; n <= 6; ++n) {
        const auto result = EvaluateRoll(Dice{n, n, n}, EverySpotStaked());
        ASSERT_TRUE(result.has_value());
        for (const BetKey key : result->winningBets) {
            // The combinations sit next to each other in the catalogue, from comb12 to comb56, so
            // two index comparisons cover all fifteen. A spot inserted between them would be
            // caught up in this check.
            EXPECT_FALSE(Index(key) >= Index(BetKey::comb12) && Index(key) <= Index(BetKey::comb56))
                << KeyName(key) << " won on " << n << n << n;
        }
    }
}

TEST(Settlement, DiceOutsideOneToSixSettleNothing) {
    // 0,0,0 would otherwise look like a triple and pay "trible".
    for (const Dice d : {Dice{0, 0, 0}, Dice{7, 7, 7}, Dice{1, 2, 0}, Dice{-1, 3, 3}}) {
        EXPECT_FALSE(EvaluateRoll(d, EverySpotStaked()).has_value());
        SettlementResult out;
        // Fills the result with a valid roll first; otherwise the empty lists expected after the
        // refusal would prove nothing about clearing.
        ASSERT_TRUE(EvaluateRoll(Dice{1, 2, 3}, EverySpotStaked(), out));
        EXPECT_FALSE(EvaluateRoll(d, EverySpotStaked(), out));
        EXPECT_TRUE(out.winningBets.empty() && out.winningBetsValue.empty() && out.winningBetsFactor.empty());
        EXPECT_TRUE(out.losingBets.empty() && out.losingBetsValue.empty());
    }
}

TEST(Settlement, ReusedResultHoldsOnlyTheLatestRoll) {
    SettlementResult out;
    // This roll leaves eight winners and many losers, while the next leaves one winner and no
    // loser, so any entry that is not cleared shows up.
    ASSERT_TRUE(EvaluateRoll(Dice{3, 1, 2}, EverySpotStaked(), out));
    ASSERT_TRUE(EvaluateRoll(Dice{2, 2, 2}, OnlyStaked(BetKey::trible2, 100), out));
    EXPECT_EQ(out.winningBets, std::vector<BetKey>{BetKey::trible2});
    EXPECT_EQ(out.winningBetsValue, std::vector<std::int64_t>{15100});
    EXPECT_EQ(out.winningBetsFactor, std::vector<std::int32_t>{150});
    EXPECT_TRUE(out.losingBets.empty());
    EXPECT_TRUE(out.losingBetsValue.empty());
}

TEST(Settlement, HugeStakesSaturateInsteadOfWrapping) {
    // Up to kMaxExactStake every credit is exact; one chip more on a 150 spot would wrap.
    auto credit = [](BetKey key, std::int64_t stake, Dice dice) {
        // Reads the optional without a check, so callers must pass valid dice; at(0) throws if the
        // staked spot did not win.
        return EvaluateRoll(dice, OnlyStaked(key, stake))->winningBetsValue.at(0);
    };
    EXPECT_EQ(credit(BetKey::trible1, kMaxExactStake, {1, 1, 1}), kMaxExactStake * 151);
    EXPECT_EQ(credit(BetKey::trible1, kMaxExactStake + 1, {1, 1, 1}), kMaxChips);
    // Small is credited twice the stake, so the largest possible stake already exceeds the limit.
    EXPECT_EQ(credit(BetKey::small, kMaxChips, {1, 1, 2}), kMaxChips);
    // The division rounds down, so doubling the half cannot pass the limit and the credit is
    // exact.
    EXPECT_EQ(credit(BetKey::small, kMaxChips / 2, {1, 1, 2}), kMaxChips / 2 * 2);

    // A losing huge stake is reported as staked.
    const auto lost = EvaluateRoll(Dice{1, 1, 2}, OnlyStaked(BetKey::big, kMaxChips));
    EXPECT_EQ(lost->losingBetsValue, std::vector<std::int64_t>{kMaxChips});

    // Two credits that each fit but together do not: the total is held at the maximum.
    Stakes stakes{};
    stakes[Index(BetKey::small)] = kMaxChips / 4;    // credited x2
    stakes[Index(BetKey::single1)] = kMaxChips / 4;  // two ones: credited x3
    const auto both = EvaluateRoll(Dice{1, 1, 2}, stakes);
    ASSERT_EQ(both->winningBetsValue.size(), 2u);
    EXPECT_EQ(both->winningBetsValue[0], kMaxChips / 4 * 2);
    EXPECT_EQ(both->winningBetsValue[1], kMaxChips / 4 * 3);
    // Two quarters and three quarters of the limit make five quarters, so the sum is clamped
    // although neither credit was.
    EXPECT_EQ(TotalCredit(*both), kMaxChips);
}

TEST(Settlement, SaturatingHelpers) {
    EXPECT_EQ(CreditFor(100, 150), 15100);
    // Factor 8 credits nine times the stake, so one chip above a ninth of the limit is the first
    // stake that no longer fits.
    EXPECT_EQ(CreditFor(kMaxChips / 9 + 1, 8), kMaxChips);
    // This sum lands exactly on the limit, while the next one would pass it by one; both give the
    // same value.
    EXPECT_EQ(SaturatingAdd(kMaxChips - 1, 1), kMaxChips);
    EXPECT_EQ(SaturatingAdd(kMaxChips, 1), kMaxChips);
    // Negative amounts are added normally, not raised to zero.
    EXPECT_EQ(SaturatingAdd(-5, 3), -2);
}

}  // namespace
}  // namespace sicbo::rules
