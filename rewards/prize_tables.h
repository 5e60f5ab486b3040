#pragma once
// The prizes of the daily rewards, by the player's level: the bonus reel, the two wheels, the
// chest, and the spin of a wheel (its steps, pauses and the segment it stops on).
#include <array>
#include <cstdint>
#include <vector>

namespace sicbo::rewards {

// Bands of the bonus, the gifts-panel wheel and the chest: 1-2, 3-4, 5-7, 8-11, 12-14, 15+.
int LevelBand(int64_t level);
// Bands of the second wheel panel and the pop-out chest: 1-9, 10-14, 15-19, 20-24, 25-49, 50+.
int SecondWheelBand(int64_t level);

using BonusRow = std::array<int64_t, 9>;
using WheelRow = std::array<int64_t, 12>;
const BonusRow& BonusBaseValues(int64_t level);
const WheelRow& WheelPrizes(int64_t level);
const WheelRow& SecondWheelPrizes(int64_t level);

inline constexpr int64_t kBonusChipsPerValue = 150;
inline constexpr int64_t kMysteryChipsPerValue = 200;
inline constexpr int64_t kPopOutChipsPerValue = 100;
inline constexpr float kMysteryLockMinHours = 4.0f, kMysteryLockMaxHours = 13.0f;

// One reel amount: a base value of the level's row drawn with equal chance, times 150.
int64_t DrawBonusPrize(int64_t level);
// The chest's prize: a base value of the level's bonus row times 200.
int64_t DrawMysteryPrize(int64_t level);
// The pop-out chest's prize: a value of the second wheel's row times 100.
int64_t DrawPopOutMysteryPrize(int64_t level);
// The chest's next lock in hours, uniform in [4, 13].
float DrawMysteryLockHours();

// One rotation step of a spin: its angle, the round (1..4, which picks the sound) and the
// pause after it.
struct SpinStep {
    float angle = 0.0f;
    int round = 1;
    float pause = 0.0f;
};
// Every step of a spin whose first draw is randomVal (15..24).
std::vector<SpinStep> PlanSpin(int randomVal);
// A uniform draw from 15 to 24.
int DrawSpinStart();
// The segment 0..11 under the pointer at a wheel angle in degrees (a rest between two
// segments moves on to the next), and that angle snapped onto its segment.
int SegmentAt(float angleDegrees);
float SnapToSegment(float angleDegrees);

}  // namespace sicbo::rewards
