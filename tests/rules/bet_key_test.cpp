/*
 * Holds the text keys of the bet spots, their catalogue positions and the digit helpers to one
 * another, so that a key goes to text and back without changing spot. The dice tests ask the same
 * of rolls: an outcome number becomes three valid faces and then the same number again. Parsing is
 * also fed near misses, which must be refused rather than mapped to a similar spot.
 */
#include "rules/bet_key.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "rules/catalogue.h"

namespace sicbo::rules {
namespace {

TEST(BetKey, EveryKeyParsesBackToItsPosition) {
    std::set<std::string_view> seen;
    for (std::size_t i = 0; i < kBetCount; ++i) {
        const auto key = ParseBetKey(kBetKeys[i]);
        ASSERT_TRUE(key.has_value()) << kBetKeys[i];
        EXPECT_EQ(Index(*key), i) << kBetKeys[i];
        EXPECT_EQ(KeyName(*key), kBetKeys[i]);
        seen.insert(kBetKeys[i]);
    }
    // Two positions sharing one text would leave the set smaller than the catalogue.
    EXPECT_EQ(seen.size(), kBetCount);
}

TEST(BetKey, DigitHelpersNameTheKeysOfTheirDigits) {
    for (int n = 1; n <= 6; ++n) {
        const std::string digit = std::to_string(n);
        EXPECT_EQ(KeyName(DoubleKey(n)), "double" + digit);
        EXPECT_EQ(KeyName(TribleKey(n)), "trible" + digit);
        EXPECT_EQ(KeyName(SingleKey(n)), "single" + digit);
        // The smaller digit comes first, so comb12 exists and comb21 is refused by the parser.
        for (int b = n + 1; b <= 6; ++b) EXPECT_EQ(KeyName(CombKey(n, b)), "comb" + digit + std::to_string(b));
    }
    for (int n = 4; n <= 17; ++n) EXPECT_EQ(KeyName(TotalKey(n)), "total" + std::to_string(n));
}

TEST(BetKey, CatalogueOrderGroupsTheSpotsAsTheyAreSettled) {
    const std::vector<std::string_view> firstOfGroup = {"small",   "big",    "double1", "trible",
                                                        "trible1", "total4", "comb12",  "single1"};
    // The gaps give the group sizes: 6 doubles from 2, 14 totals from 15, 15 combinations from 29.
    const std::vector<std::size_t> position = {0, 1, 2, 8, 9, 15, 29, 44};
    for (std::size_t i = 0; i < position.size(); ++i) EXPECT_EQ(kBetKeys[position[i]], firstOfGroup[i]);
    EXPECT_EQ(kBetKeys.back(), "single6");
}

TEST(BetKey, RejectsEverythingThatIsNotExactlyAKey) {
    for (const char* text :
         {"",        "Small",   "SMALL",   " small",  "small ",   "smal",    "bigg",    "triple",  "trible0",
          "trible7", "double",  "double0", "double7", "double10", "single",  "single0", "single7", "total",
          "total3",  "total18", "total04", "total1",  "total171", "total1a", "comb",    "comb1",   "comb11",
          "comb21",  "comb17",  "comb123", "comb0a",  "stack",    "player",  "chips",   "player1"}) {
        EXPECT_FALSE(ParseBetKey(text).has_value()) << '"' << text << '"';
    }
    // The explicit length keeps the zero byte in the view; as a plain C string this would end at
    // "small" and parse.
    EXPECT_FALSE(ParseBetKey(std::string_view("small\0", 6)).has_value());
}

TEST(Dice, OnlyFacesOneToSixAreDice) {
    EXPECT_TRUE(IsValidDice(1, 1, 1));
    EXPECT_TRUE(IsValidDice(6, 3, 6));
    for (const Dice d : {Dice{0, 1, 1}, Dice{1, 7, 1}, Dice{1, 1, -3}, Dice{0, 0, 0}, Dice{6, 6, 2147483647}})
        EXPECT_FALSE(IsValidDice(d)) << d.dice1 << d.dice2 << d.dice3;
}

TEST(Dice, OutcomeNumberingCoversEveryRollOnce) {
    std::set<int> seen;
    for (int i = 0; i < kOutcomeCount; ++i) {
        const Dice d = OutcomeDice(i);
        ASSERT_TRUE(IsValidDice(d));
        EXPECT_EQ(OutcomeIndex(d), i);
        // Packs the faces as decimal digits, so 3, 1, 6 becomes 316 and different rolls cannot
        // collide.
        seen.insert(d.dice1 * 100 + d.dice2 * 10 + d.dice3);
    }
    EXPECT_EQ(seen.size(), 216u);
}

}  // namespace
}  // namespace sicbo::rules
