/*
 * Checks the amount formatters, the name check, the shuffle and the map lookup of CSharpExtensions
 * by their results. The four formatters share one table, so each number shows side by side where
 * their suffixes begin. The shuffle takes its order from the shared engine::Random, so the tests
 * that compare orders set its seed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "engine/random.h"
#include "player/csharp_extensions.h"

namespace sicbo {
namespace {

using X = CSharpExtensions;

// One number with the text expected from each of the four formatters.
struct FormatCase {
    int64_t num;
    const char* kmb;
    const char* kmbt;
    const char* bt;
    const char* trillion;
};

TEST(CSharpExtensionsTest, ShortAmountForms) {
    // The suffix is chosen before rounding to two decimals, so 999999 gives 1000K and not 1M.
    // ToKMB has no T, so 1555000000000 stays 1555B there, while the other three round 1.555 up to
    // 1.56T. The last row guards the sign handling: the smallest int64_t has no positive
    // counterpart in that type.
    const FormatCase cases[] = {
        {0, "0", "0", "0", "0"},
        {999, "999", "999", "999", "999"},
        {-999, "-999", "-999", "-999", "-999"},
        {1000, "1K", "1K", "1000", "1000"},
        {1500, "1.5K", "1.5K", "1500", "1500"},
        {-1500, "-1.5K", "-1.5K", "-1500", "-1500"},
        {12345, "12.35K", "12.35K", "12345", "12345"},
        {-12345, "-12.35K", "-12.35K", "-12345", "-12345"},
        {1004, "1K", "1K", "1004", "1004"},
        {1005, "1.01K", "1.01K", "1005", "1005"},  // half away from zero
        {1050, "1.05K", "1.05K", "1050", "1050"},
        {1100, "1.1K", "1.1K", "1100", "1100"},  // trailing zero dropped
        {999999, "1000K", "1000K", "999999", "999999"},
        {1000000, "1M", "1M", "1000000", "1000000"},
        {2500000, "2.5M", "2.5M", "2500000", "2500000"},
        {999999999, "1000M", "1000M", "999999999", "999999999"},
        {1234567890, "1.23B", "1.23B", "1.23B", "1234567890"},
        {999999999999, "1000B", "1000B", "1000B", "999999999999"},
        {1000000000000, "1000B", "1T", "1T", "1T"},
        {5000000000000, "5000B", "5T", "5T", "5T"},
        {1555000000000, "1555B", "1.56T", "1.56T", "1.56T"},
        {-1554999999999, "-1555B", "-1.55T", "-1.55T", "-1.55T"},
        {std::numeric_limits<int64_t>::max(), "9223372036.85B", "9223372.04T", "9223372.04T", "9223372.04T"},
        {std::numeric_limits<int64_t>::min(), "-9223372036.85B", "-9223372.04T", "-9223372.04T", "-9223372.04T"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X::ToKMB(c.num), c.kmb) << c.num;
        EXPECT_EQ(X::ToKMBT(c.num), c.kmbt) << c.num;
        EXPECT_EQ(X::ToBT(c.num), c.bt) << c.num;
        EXPECT_EQ(X::ToTrillion(c.num), c.trillion) << c.num;
    }
}

TEST(CSharpExtensionsTest, AlphaNumericNames) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The empty text passes because it holds no forbidden character, while a single space already
    // fails.
    for (const Case c :
         {Case{"", true}, Case{"Guest1234", true}, Case{"abcXYZ09", true}, Case{"Guest 1234", false}, Case{" ", false},
          Case{"name_1", false}, Case{"é", false}, Case{"a-b", false}, Case{"tab\t", false}}) {
        EXPECT_EQ(X::isAlphaNumeric(c.text), c.ok) << '"' << c.text << '"';
    }
    // The length of 5 keeps the zero byte and the letters after it; built without a length, the
    // string would end at "ab" and pass.
    EXPECT_FALSE(X::isAlphaNumeric(std::string("ab\0cd", 5)));
}

TEST(CSharpExtensionsTest, ShuffleIsAPermutation) {
    // A fixed seed makes the last check repeatable, since a shuffle may in principle return the
    // starting order.
    engine::Random::InitState(7);
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    X::ShuffleContent(list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> original(50);
    std::iota(original.begin(), original.end(), 0);
    EXPECT_EQ(sorted, original);
    EXPECT_NE(list, original);
}

TEST(CSharpExtensionsTest, ShuffleRepeatsWithTheSameSeed) {
    std::vector<std::string> base = {"small", "big", "trible", "total4", "comb12", "single6", "double3"};
    // Each call sets the seed again and shuffles a new copy of base, so the result depends on the
    // seed alone.
    auto shuffled = [&](uint64_t seed) {
        engine::Random::InitState(seed);
        auto copy = base;
        X::ShuffleContent(copy);
        return copy;
    };
    EXPECT_EQ(shuffled(99), shuffled(99));
    // Different seeds give different orders for at least one of a few seeds.
    const auto first = shuffled(1);
    bool anyDiffers = false;
    for (uint64_t s = 2; s < 6; ++s) anyDiffers |= shuffled(s) != first;
    EXPECT_TRUE(anyDiffers);
}

TEST(CSharpExtensionsTest, ShuffleOfTinyListsIsHarmless) {
    std::vector<int> none;
    X::ShuffleContent(none);
    EXPECT_TRUE(none.empty());
    std::vector<int> one = {5};
    X::ShuffleContent(one);
    EXPECT_EQ(one, std::vector<int>{5});
}

TEST(CSharpExtensionsTest, GetDefaultFallsBackForAMissingKey) {
    const std::map<std::string, int64_t> stakes = {{"small", 500}};
    EXPECT_EQ(X::GetDefault(stakes, std::string("small"), int64_t{0}), 500);
    // The map is const, so the fallback has to be returned without inserting the missing key.
    EXPECT_EQ(X::GetDefault(stakes, std::string("big"), int64_t{0}), 0);
}

}  // namespace
}  // namespace sicbo
