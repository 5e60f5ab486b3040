/*
 * Holds the prize tables and the arithmetic of a wheel spin. A level is mapped to one of six
 * bands, the band picks a row, and a uniform draw or the wheel's final segment picks the value in
 * it. PlanSpin is deterministic: the starting number fixes the whole list of steps, so the start
 * draw and the wheel's previous angle decide the result. Nothing here keeps state between calls.
 */
#include "rewards/prize_tables.h"

#include <cmath>

#include "engine/random.h"

namespace sicbo::rewards {
namespace {

// Base values, not chips: the reel multiplies them by 150 and the chest by 200, so an edit changes
// both.
constexpr std::array<BonusRow, 6> kBonusRows{{
    {10, 15, 20, 25, 30, 35, 40, 45, 50},
    {20, 30, 40, 50, 60, 70, 80, 90, 100},
    {30, 50, 70, 90, 100, 120, 150, 180, 200},
    {40, 70, 100, 120, 150, 180, 200, 250, 300},
    {50, 100, 150, 180, 200, 220, 250, 300, 400},
    {60, 100, 150, 180, 200, 250, 300, 400, 500},
}};

// Shared by both wheels, which pay the values as they are, and by the pop-out chest, which pays
// them times 100. The column is the wheel segment, so order matters.
constexpr std::array<WheelRow, 6> kWheelRows{{
    {1000, 2000, 1500, 4000, 1800, 3000, 5000, 2500, 3500, 4500, 1000, 6000},
    {2000, 3000, 16500, 15000, 1800, 17000, 18000, 19000, 10000, 12000, 5100, 4500},
    {5000, 8000, 16000, 15000, 8000, 27000, 18000, 9000, 120000, 20000, 1000, 55000},
    {10000, 15000, 26500, 15000, 8000, 27000, 8000, 29000, 150000, 30000, 21000, 65000},
    {15000, 20000, 26500, 5000, 8000, 27000, 28000, 29000, 200000, 4000, 31000, 75000},
    {25000, 30000, 36500, 35000, 8000, 17000, 38000, 3900, 300000, 5000, 41000, 190000},
}};

// Round to the nearest whole number, halves to the even one, of a single-precision product.
int RoundHalfEven(float value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace

// Zero and negative levels fall into band 0, and the result stays in 0..5, so it can index the
// tables unchecked.
int LevelBand(int64_t level) {
    if (level <= 2) return 0;
    if (level <= 4) return 1;
    if (level <= 7) return 2;
    if (level <= 11) return 3;
    if (level <= 14) return 4;
    return 5;
}

// The same rows are reached at higher levels here: level 12 is band 4 in LevelBand but band 1 in
// this one.
int SecondWheelBand(int64_t level) {
    if (level <= 9) return 0;
    if (level <= 14) return 1;
    if (level <= 19) return 2;
    if (level <= 24) return 3;
    if (level <= 49) return 4;
    return 5;
}

const BonusRow& BonusBaseValues(int64_t level) { return kBonusRows[static_cast<size_t>(LevelBand(level))]; }
const WheelRow& WheelPrizes(int64_t level) { return kWheelRows[static_cast<size_t>(LevelBand(level))]; }
const WheelRow& SecondWheelPrizes(int64_t level) { return kWheelRows[static_cast<size_t>(SecondWheelBand(level))]; }

int64_t DrawBonusPrize(int64_t level) {
    const auto& row = BonusBaseValues(level);
    // The integer Range leaves out its upper bound, so the index stays within 0..8.
    return row[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(row.size())))] * kBonusChipsPerValue;
}

int64_t DrawMysteryPrize(int64_t level) {
    const auto& row = BonusBaseValues(level);
    return row[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(row.size())))] * kMysteryChipsPerValue;
}

int64_t DrawPopOutMysteryPrize(int64_t level) {
    const auto& row = SecondWheelPrizes(level);
    return row[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(row.size())))] * kPopOutChipsPerValue;
}

float DrawMysteryLockHours() { return engine::Random::Range(kMysteryLockMinHours, kMysteryLockMaxHours); }

int DrawSpinStart() { return engine::Random::Range(15, 25); }

// Each pass of the middle loop turns a full 30 degrees, split into 1, 2, 3 or 6 steps by round, so
// the total is a multiple of 30. Both randomVal and interval carry over between rounds. From 20:
// rounds one and two turn 20 segments each, round three 13 and round four 1, in all 54 segments or
// 1620 degrees.
std::vector<SpinStep> PlanSpin(int randomVal) {
    std::vector<SpinStep> steps;
    float interval = 0.001f;
    int perSegment = 1;
    float angle = 30.0f;
    for (int round = 1; round <= 4; ++round) {
        for (int i = 0; i < randomVal; ++i) {
            for (int j = 1; j <= perSegment; ++j) {
                // perSegment is set inside the loop it bounds, so the first pass of a round
                // already runs its new number of steps.
                if (round == 2) {
                    perSegment = 2;
                    angle = 15.0f;
                } else if (round == 3) {
                    perSegment = 3;
                    angle = 10.0f;
                } else if (round == 4) {
                    perSegment = 6;
                    angle = 5.0f;
                    // Applied on each of the six steps, this drives randomVal to 0 (11, 4, 2, 1,
                    // 0), so round four ends after one segment.
                    randomVal = RoundHalfEven(static_cast<float>(randomVal) * 0.4f);
                }
                if (i > RoundHalfEven(static_cast<float>(randomVal) * 0.3f) && round <= 2) interval = 0.02f;
                if (i > RoundHalfEven(static_cast<float>(randomVal) * 0.5f)) {
                    if (round == 1) interval = 0.05f;
                    if (round == 2) interval = 0.1f;
                    // Shrinking the bound while i grows cuts round three short: from 20 it ends
                    // after 13 passes.
                    if (round == 3) randomVal = RoundHalfEven(static_cast<float>(randomVal) * 0.9f);
                }
                if (i > RoundHalfEven(static_cast<float>(randomVal) * 0.85f) && round == 3) interval = 0.2f;
                steps.push_back({angle, round, interval});
            }
        }
    }
    return steps;
}

float SnapToSegment(float angleDegrees) {
    // Rounding first absorbs small float drift: 90.3 stays at 90, while 94.6 becomes 95 and moves
    // on to 120.
    float whole = std::round(angleDegrees);
    if (std::fmod(whole, 30.0f) != 0.0f) whole = std::floor(whole / 30.0f) * 30.0f + 30.0f;
    return whole;
}

int SegmentAt(float angleDegrees) {
    float whole = std::fmod(SnapToSegment(angleDegrees), 360.0f);
    // fmod keeps the sign, so a negative angle is lifted into range: -45 snaps to -30, becomes 330
    // and gives segment 11.
    if (whole < 0.0f) whole += 360.0f;
    return static_cast<int>(whole) / 30 % 12;
}

}  // namespace sicbo::rewards
