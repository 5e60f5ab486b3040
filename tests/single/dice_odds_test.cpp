// The dealer's weighted dice: 1 and 6 come up 5 times in 26, 2..5 four times in 26.
#include <array>

#include "engine/random.h"
#include "single/dice_weights.h"
#include "single_fixture.h"

namespace sicbo::testing {
namespace {

// Counts by face value, so index 0 stays at zero and a face must lie within 0 to 6.
std::array<int, 7> Count(const std::vector<int32_t>& faces) {
    std::array<int, 7> n{};
    for (int32_t f : faces) ++n[static_cast<size_t>(f)];
    return n;
}

TEST(DiceWeights, ShufflingKeepsTheWeights) {
    // A fixed seed makes the shuffle repeatable, so the check for a changed order cannot fail by
    // chance.
    engine::Random::InitState(5);
    std::vector<int32_t> faces = WeightedDiceFaces();
    const std::vector<int32_t> built = faces;
    GenerateDiceFrequency(faces);
    EXPECT_NE(faces, built) << "the order changed";
    // The counts add up to 5 + 4 * 4 + 5 = 26 entries.
    EXPECT_EQ(Count(faces), (std::array<int, 7>{0, 5, 4, 4, 4, 4, 5}));
}

class DealerDice : public SingleTableTest {};

TEST_F(DealerDice, FacesComeUpWithTheirWeightsOverManyDraws) {
    Enter(0);
    for (int die = 1; die <= 3; ++die) {
        ASSERT_EQ(table().diceFrequency(die).size(), 26u);
        EXPECT_EQ(Count(table().diceFrequency(die)), (std::array<int, 7>{0, 5, 4, 4, 4, 4, 5})) << "die " << die;
    }
    // Seeding after Enter makes the draws independent of any random numbers used while the table
    // opened.
    engine::Random::InitState(20240501);
    constexpr int kDraws = 100000;
    for (int die = 1; die <= 3; ++die) {
        std::array<int, 7> seen{};
        for (int i = 0; i < kDraws; ++i) ++seen[static_cast<size_t>(DrawDie(table().diceFrequency(die)))];
        for (int face = 1; face <= 6; ++face) {
            const double share = 100.0 * seen[static_cast<size_t>(face)] / kDraws;
            const double expected = (face == 1 || face == 6) ? 100.0 * 5 / 26 : 100.0 * 4 / 26;
            // The expected shares are 19.23 and 15.38 percent. An even die would give 16.67, more
            // than 0.5 away from both, so the tolerance still tells them apart.
            EXPECT_NEAR(share, expected, 0.5) << "die " << die << " face " << face;
        }
    }
}

}  // namespace
}  // namespace sicbo::testing
