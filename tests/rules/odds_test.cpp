#include "rules/odds.h"

#include <cmath>

#include <gtest/gtest.h>

namespace sicbo::rules {
namespace {

const SpotOdds& Of(const CatalogueOdds& odds, BetKey key) { return odds[Index(key)]; }

TEST(Odds, FairDiceByCountingTheOutcomes) {
    const auto fair = ComputeOdds(kFairFaces);
    ASSERT_TRUE(fair.has_value());
    // small: 105 of 216 rolls, paid 2 each.
    EXPECT_EQ(Of(*fair, BetKey::small).winProbability, (Fraction{35, 72}));
    EXPECT_EQ(Of(*fair, BetKey::small).expectedReturn, (Fraction{35, 36}));
    EXPECT_EQ(Of(*fair, BetKey::small).houseEdge, (Fraction{1, 36}));
    EXPECT_EQ(Of(*fair, BetKey::trible).winProbability, (Fraction{1, 36}));
    EXPECT_EQ(Of(*fair, BetKey::trible3).expectedReturn, (Fraction{151, 216}));
    EXPECT_EQ(Of(*fair, BetKey::total4).winProbability, (Fraction{1, 72}));
    // single1: 75 rolls with one 1 (x2), 15 with two (x3), 1 with three (x4).
    EXPECT_EQ(Of(*fair, BetKey::single1).winProbability, (Fraction{91, 216}));
    EXPECT_EQ(Of(*fair, BetKey::single1).expectedReturn, (Fraction{199, 216}));
    EXPECT_EQ(Of(*fair, BetKey::single1).houseEdge, (Fraction{17, 216}));
    // comb12: (1,2,x) in any order: 6 x 5 + 3 x 2 = 30 rolls.
    EXPECT_EQ(Of(*fair, BetKey::comb12).winProbability, (Fraction{5, 36}));
}

TEST(Odds, DealerDiceWeighOnesAndSixesFiveOfTwentySix) {
    const auto dealer = ComputeOdds(kDealerFaces);
    ASSERT_TRUE(dealer.has_value());
    // total4 is (1,1,2) in three orders: 3 x 5 x 5 x 4 of 26^3.
    EXPECT_EQ(Of(*dealer, BetKey::total4).winProbability, MakeFraction(300, 17576));
    EXPECT_EQ(Of(*dealer, BetKey::total4).expectedReturn, MakeFraction(300 * 51, 17576));
    EXPECT_EQ(Of(*dealer, BetKey::trible1).winProbability, MakeFraction(125, 17576));
    // single1 with p = 5/26: one 1 in 3 x 5 x 21 x 21, two in 3 x 25 x 21, three in 125.
    EXPECT_EQ(Of(*dealer, BetKey::single1).winProbability, MakeFraction(17576 - 21 * 21 * 21, 17576));
    EXPECT_EQ(Of(*dealer, BetKey::single1).expectedReturn, MakeFraction(6615 * 2 + 1575 * 3 + 125 * 4, 17576));
    // These weights favour the player on single1: the edge is negative.
    EXPECT_LT(Of(*dealer, BetKey::single1).houseEdge.num, 0);
}

TEST(Odds, TotalsCoverEveryRollButThreeAndEighteen) {
    for (const FaceWeights& weights : {kFairFaces, kDealerFaces, FaceWeights{1, 2, 3, 4, 5, 6}}) {
        const auto odds = ComputeOdds(weights);
        ASSERT_TRUE(odds.has_value());
        double totals = 0;
        for (int n = 4; n <= 17; ++n) totals += Of(*odds, TotalKey(n)).winProbability.ToDouble();
        const double perDie =
            static_cast<double>(weights[0] + weights[1] + weights[2] + weights[3] + weights[4] + weights[5]);
        const double ends = (std::pow(weights[0], 3) + std::pow(weights[5], 3)) / std::pow(perDie, 3);
        EXPECT_NEAR(totals + ends, 1.0, 1e-12);
        // small and big together win every roll that is not a triple.
        EXPECT_NEAR(Of(*odds, BetKey::small).winProbability.ToDouble() +
                        Of(*odds, BetKey::big).winProbability.ToDouble() +
                        Of(*odds, BetKey::trible).winProbability.ToDouble(),
                    1.0, 1e-12);
    }
}

TEST(Odds, RefusesWeightsThatAreNoDie) {
    EXPECT_FALSE(ComputeOdds(FaceWeights{0, 0, 0, 0, 0, 0}).has_value());
    EXPECT_FALSE(ComputeOdds(FaceWeights{1, 1, -1, 1, 1, 1}).has_value());
    EXPECT_FALSE(ComputeOdds(FaceWeights{1, 1, 1, 1, 1, kMaxFaceWeight + 1}).has_value());
    const auto heaviest = ComputeOdds(
        FaceWeights{kMaxFaceWeight, kMaxFaceWeight, kMaxFaceWeight, kMaxFaceWeight, kMaxFaceWeight, kMaxFaceWeight});
    ASSERT_TRUE(heaviest.has_value());
    EXPECT_EQ(Of(*heaviest, BetKey::small).houseEdge, (Fraction{1, 36}));
}

TEST(Odds, FractionsAreKeptInLowestTerms) {
    EXPECT_EQ(MakeFraction(6, 216), (Fraction{1, 36}));
    EXPECT_EQ(MakeFraction(-6, 216), (Fraction{-1, 36}));
    EXPECT_EQ(MakeFraction(6, -216), (Fraction{-1, 36}));
    EXPECT_EQ(MakeFraction(0, 216), (Fraction{0, 1}));
}

}  // namespace
}  // namespace sicbo::rules
