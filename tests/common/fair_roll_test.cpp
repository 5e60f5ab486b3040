// Provably fair rolls: the hashes against published vectors, the dice rule (its rejection of
// bytes from 252 up and its continuation), the check a player makes of a round, and the
// distribution of many derived rolls.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "common/crypto.h"
#include "common/fair_roll.h"

namespace sicbo::fair {
namespace {

using crypto::Bytes;
using crypto::Digest;

TEST(Crypto, HashesMatchThePublishedVectors) {
    // FIPS 180-2 "abc", and RFC 4231 test case 2 (key "Jefe").
    EXPECT_EQ(crypto::ToHex(crypto::Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crypto::ToHex(crypto::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, HexReadsBackAndRefusesWhatIsNotHex) {
    const Bytes bytes{0x00, 0x0f, 0xa0, 0xff};
    EXPECT_EQ(crypto::ToHex(bytes), "000fa0ff");
    EXPECT_EQ(crypto::FromHex("000FA0ff"), bytes);
    for (const char* bad : {"0", "0g", "zz", " 00", "0x00"}) EXPECT_FALSE(crypto::FromHex(bad)) << bad;
    EXPECT_TRUE(crypto::FromHex("") && crypto::FromHex("")->empty());
}

TEST(Crypto, RandomSeedsAreFreshEachTime) {
    auto a = DrawSeed();
    auto b = DrawSeed();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->seed.size(), kSeedBytes);
    EXPECT_NE(a->seed, b->seed);
    EXPECT_EQ(a->commit, crypto::ToHex(crypto::Sha256(a->seed.data(), a->seed.size())));
    EXPECT_EQ(a->seedHex.size(), 64u);
}

// A digest of the given leading bytes; the rest 0xff (always dropped).
Digest DigestOf(std::vector<uint8_t> lead) {
    Digest d;
    d.fill(0xff);
    std::copy(lead.begin(), lead.end(), d.begin());
    return d;
}

TEST(FairRoll, BytesFrom252UpAreDroppedAndTheRuleGoesOnWithNumberedMessages) {
    std::vector<std::string> asked;
    // The first digest holds one usable byte among dropped ones, the second none, the third two.
    const std::vector<Digest> digests = {DigestOf({252, 255, 17, 253}), DigestOf({}), DigestOf({251, 0, 6})};
    const Dice dice = DiceFromDigests("Table 2:9", [&](std::string_view message) {
        asked.emplace_back(message);
        return digests.at(asked.size() - 1);
    });
    EXPECT_EQ(dice, (Dice{17 % 6 + 1, 251 % 6 + 1, 0 % 6 + 1}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Table 2:9", "Table 2:9:1", "Table 2:9:2"}));
}

TEST(FairRoll, TheFirstThreeUsableBytesOfTheHmacOverTheRoundIdAreTheDice) {
    const Bytes seed(kSeedBytes, 0x42);
    const std::string id = RoundId("Table 2", 17);
    EXPECT_EQ(id, "Table 2:17");
    const Digest h = crypto::HmacSha256(seed.data(), seed.size(), id);
    Dice expected{};
    size_t n = 0;
    for (uint8_t b : h)
        if (b < 252 && n < 3) expected[n++] = b % 6 + 1;
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(DeriveDice(seed, id), expected);
    EXPECT_NE(DeriveDice(seed, "Table 2:18"), DeriveDice(seed, id)) << "another round, other dice (for this seed)";
}

TEST(FairRoll, APlayerCheckOfARoundTellsEachWayItCanBeWrong) {
    const ServerSeed s = SeedFrom(Bytes(kSeedBytes, 7));
    const std::string id = "Table 1:3";
    const Dice dice = DeriveDice(s.seed, id);
    Dice otherDice = dice;
    otherDice[2] = dice[2] % 6 + 1;
    std::string tampered = s.seedHex;
    tampered[10] = tampered[10] == '0' ? '1' : '0';
    std::string upperCommit = s.commit;
    for (char& c : upperCommit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string commit, seed;
        Dice dice;
        RoundProof want;
    };
    const std::vector<Case> cases = {
        {s.commit, s.seedHex, dice, RoundProof::Consistent},
        {"", "", dice, RoundProof::Unproven},
        {"", s.seedHex, dice, RoundProof::Unproven},
        {s.commit, tampered, DeriveDice(*ParseSeed(tampered), id), RoundProof::SeedMismatch},
        {s.commit, "", dice, RoundProof::SeedMismatch},
        {s.commit, s.seedHex.substr(2), dice, RoundProof::SeedMismatch},
        {s.commit, s.seedHex + "00", dice, RoundProof::SeedMismatch},
        {s.commit, s.seedHex, otherDice, RoundProof::DiceMismatch},
        {upperCommit, s.seedHex, dice, RoundProof::Consistent},
        {std::string(64, 'g'), s.seedHex, dice, RoundProof::SeedMismatch},
        {s.commit.substr(1), s.seedHex, dice, RoundProof::SeedMismatch},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckRound(c.commit, c.seed, id, c.dice), c.want) << c.seed;
}

// Chi-square of observed counts against equal expectation.
double ChiSquare(const std::vector<int>& counts, double expected) {
    double x = 0;
    for (int c : counts) x += (c - expected) * (c - expected) / expected;
    return x;
}

struct Tally {
    std::array<std::vector<int>, 3> faces{std::vector<int>(6), std::vector<int>(6), std::vector<int>(6)};
    std::vector<int> outcomes = std::vector<int>(216);
    void Add(const Dice& d) {
        for (int i = 0; i < 3; ++i) faces[i][d[i] - 1]++;
        outcomes[(d[0] - 1) * 36 + (d[1] - 1) * 6 + (d[2] - 1)]++;
    }
};

// Critical values at p = 0.001: 5 degrees of freedom (faces of one die) and 215 (the 216
// ordered outcomes, which are equally likely only when the dice are uniform and independent).
constexpr double kFacesLimit = 20.515;
constexpr double kOutcomesLimit = 284.9;
constexpr int kRolls = 100000;

// The seeds are fixed (the hash of their number), so the test gives the same answer every run.
Bytes FixedSeed(int i) {
    const Digest d = crypto::Sha256("seed " + std::to_string(i));
    return Bytes(d.begin(), d.end());
}

TEST(FairRoll, AHundredThousandDerivedRollsAreUniformAndIndependent) {
    Tally t;
    for (int i = 0; i < kRolls; ++i) t.Add(DeriveDice(FixedSeed(i), RoundId("Table 2", i + 1)));
    std::vector<int> pooled(6);
    for (int die = 0; die < 3; ++die) {
        EXPECT_LT(ChiSquare(t.faces[die], kRolls / 6.0), kFacesLimit) << "die " << die;
        for (int f = 0; f < 6; ++f) pooled[f] += t.faces[die][f];
    }
    EXPECT_LT(ChiSquare(pooled, 3 * kRolls / 6.0), kFacesLimit);
    EXPECT_LT(ChiSquare(t.outcomes, kRolls / 216.0), kOutcomesLimit);
}

TEST(FairRoll, TheSameChiSquareCatchesTheBiasOfAPlainModulo) {
    // Without dropping bytes from 252 up, faces 1 to 4 come 43 times in 256 and 5, 6 only 42.
    Tally t;
    for (int i = 0; i < kRolls; ++i) {
        const Bytes seed = FixedSeed(i);
        const Digest h = crypto::HmacSha256(seed.data(), seed.size(), RoundId("Table 2", i + 1));
        t.Add({h[0] % 6 + 1, h[1] % 6 + 1, h[2] % 6 + 1});
    }
    // All 300,000 faces together: a chi-square of about 36 is expected, far over the limit.
    std::vector<int> pooled(6);
    for (const auto& die : t.faces)
        for (int f = 0; f < 6; ++f) pooled[f] += die[f];
    EXPECT_GT(ChiSquare(pooled, 3 * kRolls / 6.0), kFacesLimit);
}

}  // namespace
}  // namespace sicbo::fair
