// The prize tables by level band, the spin of the wheel, and the statistics of every random
// prize over 100,000 draws against its table (a chi-square bound at p = 0.001).
#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "engine/random.h"
#include "rewards/prize_tables.h"

namespace sicbo::testing {
namespace {

using rewards::LevelBand;

// Chi-square of counts against expected shares; the bound is the 0.999 quantile.
double ChiSquare(const std::map<int64_t, int>& seen, const std::map<int64_t, double>& share, int draws) {
    double chi = 0.0;
    // Only values listed in share are summed, so a prize outside the table would go unnoticed
    // here; the callers compare the sizes of the two maps first. A listed value that was never
    // drawn counts as 0 and adds its full expected count.
    for (const auto& [value, p] : share) {
        const double expected = p * draws;
        const auto it = seen.find(value);
        const double got = it == seen.end() ? 0.0 : it->second;
        chi += (got - expected) * (got - expected) / expected;
    }
    return chi;
}
// 0.999 quantiles of chi-square by degrees of freedom.
double ChiBound(size_t categories) {
    static const std::map<size_t, double> q = {{5, 18.47}, {6, 20.52},  {7, 22.46},  {8, 24.32},
                                               {9, 26.12}, {10, 27.88}, {11, 29.59}, {12, 31.26}};
    return q.at(categories - 1);
}

TEST(PrizeTables, LevelBandsAtTheirEdges) {
    struct Case {
        int64_t level;
        int band, secondBand;
    };
    // The bands begin at levels 3, 5, 8, 12 and 15, those of the second wheel at 10, 15, 20, 25
    // and 50. The cases take the levels on both sides of each step.
    const Case cases[] = {{1, 0, 0},  {2, 0, 0},  {3, 1, 0},  {4, 1, 0},  {5, 2, 0},  {7, 2, 0},   {8, 3, 0},
                          {9, 3, 0},  {10, 3, 1}, {11, 3, 1}, {12, 4, 1}, {14, 4, 1}, {15, 5, 2},  {19, 5, 2},
                          {20, 5, 3}, {24, 5, 3}, {25, 5, 4}, {49, 5, 4}, {50, 5, 5}, {1000, 5, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(LevelBand(c.level), c.band) << "level " << c.level;
        EXPECT_EQ(rewards::SecondWheelBand(c.level), c.secondBand) << "level " << c.level;
    }
    // The bonus and the chest share one row of base values and differ in the chips paid per value.
    EXPECT_EQ(rewards::BonusBaseValues(2).front() * rewards::kBonusChipsPerValue, 1500);
    EXPECT_EQ(rewards::BonusBaseValues(2).back() * rewards::kBonusChipsPerValue, 7500);
    EXPECT_EQ(rewards::BonusBaseValues(15).back() * rewards::kBonusChipsPerValue, 75000);
    EXPECT_EQ(rewards::BonusBaseValues(3).front() * rewards::kMysteryChipsPerValue, 4000);
    EXPECT_EQ(rewards::BonusBaseValues(3).back() * rewards::kMysteryChipsPerValue, 20000);
    EXPECT_EQ(rewards::WheelPrizes(12)[6], 28000);
}

TEST(PrizeTables, BonusAndChestPrizesComeUpEquallyOverTheirRow) {
    engine::Random::InitState(61);
    constexpr int kDraws = 100000;
    // One level from each of the six bands.
    for (int64_t level : {1, 3, 6, 10, 13, 40}) {
        for (int64_t perValue : {rewards::kBonusChipsPerValue, rewards::kMysteryChipsPerValue}) {
            std::map<int64_t, int> seen;
            for (int i = 0; i < kDraws; ++i)
                ++seen[perValue == rewards::kBonusChipsPerValue ? rewards::DrawBonusPrize(level)
                                                                : rewards::DrawMysteryPrize(level)];
            std::map<int64_t, double> share;
            // The shares are added up because a value may stand in the row more than once: twice
            // gives it two ninths.
            for (int64_t v : rewards::BonusBaseValues(level)) share[v * perValue] += 1.0 / 9.0;
            ASSERT_EQ(seen.size(), share.size()) << "a prize outside the row, level " << level;
            EXPECT_LT(ChiSquare(seen, share, kDraws), ChiBound(share.size())) << "level " << level;
        }
    }
}

TEST(PrizeTables, PopOutChestPrizesComeUpEquallyOverTheSecondWheelsRow) {
    engine::Random::InitState(64);
    constexpr int kDraws = 100000;
    // Levels 1 and 7 both lie in the second wheel's lowest band; the other five levels take one
    // band each.
    for (int64_t level : {1, 7, 12, 17, 22, 30, 60}) {
        std::map<int64_t, int> seen;
        for (int i = 0; i < kDraws; ++i) ++seen[rewards::DrawPopOutMysteryPrize(level)];
        std::map<int64_t, double> share;
        for (int64_t v : rewards::SecondWheelPrizes(level)) share[v * rewards::kPopOutChipsPerValue] += 1.0 / 12.0;
        ASSERT_EQ(seen.size(), share.size()) << "level " << level;
        EXPECT_LT(ChiSquare(seen, share, kDraws), ChiBound(share.size())) << "level " << level;
    }
}

TEST(PrizeTables, ChestLockIsUniformFromFourToThirteenHours) {
    engine::Random::InitState(62);
    constexpr int kDraws = 100000;
    std::map<int64_t, int> seen;  // nine one-hour bins
    for (int i = 0; i < kDraws; ++i) {
        const float h = rewards::DrawMysteryLockHours();
        ASSERT_GE(h, 4.0f);
        ASSERT_LE(h, 13.0f);
        // Four hours are taken off and the fraction cut, so 6.5 falls into bin 2. A draw of
        // exactly 13 would give 9 and is put into the last bin, 8.
        ++seen[std::min<int64_t>(8, static_cast<int64_t>(h - 4.0f))];
    }
    std::map<int64_t, double> share;
    for (int64_t b = 0; b < 9; ++b) share[b] = 1.0 / 9.0;
    EXPECT_LT(ChiSquare(seen, share, kDraws), ChiBound(9));
}

TEST(SpinPlan, FourSlowingRoundsMoveTheWheelByTheDrawnSegments) {
    // Segments moved for first draws 15 to 24. Each segment is 30 degrees, so a first draw of 15
    // turns the wheel 42 * 30 = 1260 degrees.
    const int moved[] = {42, 44, 46, 49, 52, 54, 56, 59, 62, 64};
    for (int first = 15; first <= 24; ++first) {
        const auto steps = rewards::PlanSpin(first);
        float angle = 0.0f, pauses = 0.0f;
        int lastRoundSteps = 0;
        for (const auto& s : steps) {
            angle += s.angle;
            pauses += s.pause;
            // The steps carry their round number, which lets the last of the four rounds be
            // counted by itself.
            if (s.round == 4) ++lastRoundSteps;
        }
        EXPECT_FLOAT_EQ(angle, 30.0f * static_cast<float>(moved[first - 15])) << "first draw " << first;
        EXPECT_EQ(lastRoundSteps, 6) << "round 4 moves one segment in six steps";
        EXPECT_GE(pauses, 7.0f) << first;
        EXPECT_LE(pauses, 9.8f) << first;
        // The last round is the slowest.
        EXPECT_FLOAT_EQ(steps.back().pause, 0.2f) << first;
    }
    // A level-12 wheel resting at 0 degrees that draws 15 stops on segment 6 and pays 28000.
    EXPECT_EQ(rewards::SegmentAt(30.0f * 42), 6);
    EXPECT_EQ(rewards::WheelPrizes(12)[6], 28000);
}

TEST(SpinPlan, SegmentsOfRestingAngles) {
    // Full turns drop out: 1260 is three turns and 180 degrees, segment 6. An angle between two
    // segments counts as the later one, so 44 gives 2 although 30 is nearer, and 359.6 goes on to
    // 0.
    const std::pair<float, int> cases[] = {{0.0f, 0},    {30.0f, 1},   {359.6f, 0}, {360.0f, 0},
                                           {1260.0f, 6}, {330.0f, 11}, {44.0f, 2},  {29.7f, 1}};
    for (const auto& [angle, segment] : cases) EXPECT_EQ(rewards::SegmentAt(angle), segment) << angle;
}

TEST(PrizeTables, WheelPrizesFollowTheDrawOverManySpins) {
    // From a resting angle of 0, the ten first draws move the wheel 6, 8, 10, 1, 4, 6, 8, 11, 2
    // or 4 segments on, each with a tenth.
    engine::Random::InitState(63);
    constexpr int kDraws = 100000;
    const int64_t level = 8;
    std::map<int64_t, int> seen;
    for (int i = 0; i < kDraws; ++i) {
        // Each spin starts from 0 again. Carrying the angle over would let the wheel stop on other
        // segments, and the shares below would no longer hold.
        float angle = 0.0f;
        for (const auto& s : rewards::PlanSpin(rewards::DrawSpinStart())) angle += s.angle;
        ++seen[rewards::SegmentAt(angle)];
    }
    std::map<int64_t, double> share;
    // These are the moves modulo 12: 42 gives 6, 44 gives 8, 64 gives 4. Segments 4, 6 and 8 come
    // up twice and so get two tenths each, which leaves seven different segments.
    for (int64_t k : {6, 8, 10, 1, 4, 6, 8, 11, 2, 4}) share[k] += 0.1;
    ASSERT_EQ(seen.size(), share.size());
    EXPECT_LT(ChiSquare(seen, share, kDraws), ChiBound(share.size()));
    // The prize of each segment is the row's k-th.
    EXPECT_EQ(rewards::WheelPrizes(level)[8], 150000);
}

}  // namespace
}  // namespace sicbo::testing
