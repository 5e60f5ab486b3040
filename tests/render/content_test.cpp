// The art painted by code: dice, chips, spot labels and the felt.
#include <gtest/gtest.h>

#include <set>

#include "render/content.h"

namespace render {
namespace {

// A fingerprint of a picture's pixels (FNV-1a).
uint64_t Fingerprint(const Image& img) {
    uint64_t h = 1469598103934665603ull;
    // Unsigned multiplication wraps round, so the hash is well defined for any number of bytes.
    // Width and height are not mixed in, so only pictures of equal size should be compared.
    for (uint8_t b : img.pixels()) h = (h ^ b) * 1099511628211ull;
    return h;
}

float Distance(Rgba a, Rgba b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Samples each painted face at the positions PipLayout reports, so the layout and the painter have
// to agree. It then samples fixed probe points that must stay blank.
TEST(PaintedDice, EachFaceHasItsPipsWhereTheyBelong) {
    DieStyle style;
    const int size = 96;
    for (int face = 1; face <= 6; ++face) {
        Image img = PaintDieFace(face, size, style);
        auto pips = PipLayout(face);
        ASSERT_EQ(static_cast<int>(pips.size()), face);
        Rgba expected = (face == 1 || face == 4) ? style.redPip : style.pip;
        for (glm::vec2 p : pips) {
            // Pip positions are fractions of the face, so 0.25 on a 96 pixel face lands on pixel
            // 24.
            Rgba at = img.At(static_cast<int>(p.x * size), static_cast<int>(p.y * size));
            EXPECT_LT(Distance(at, expected), 0.15f) << "face " << face;
        }
        // Corners of the pip grid that hold no pip show the face.
        const glm::vec2 probes[] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.5f, 0.5f}, {0.25f, 0.5f}};
        for (glm::vec2 q : probes) {
            bool pip = false;
            // Positions are floats, so a probe counts as a pip when it lies within 0.01 of one. On
            // face 1 this drops the probe at (0.5, 0.5) and leaves the other three to be tested.
            for (glm::vec2 p : pips) pip = pip || glm::length(p - q) < 0.01f;
            if (pip) continue;
            Rgba at = img.At(static_cast<int>(q.x * size), static_cast<int>(q.y * size));
            // The three channels add up to 3 at most, so 2.4 asks for an average above 0.8: a pale
            // face, whatever its exact tint.
            EXPECT_GT(at.r + at.g + at.b, 2.4f) << "face " << face << " at " << q.x << "," << q.y;
        }
    }
}

// Faces outside 1..6 get an empty layout. They are not clamped to the nearest real face, and
// negative numbers are covered too.
TEST(PaintedDice, NoPipsForFacesThatDoNotExist) {
    EXPECT_TRUE(PipLayout(0).empty());
    EXPECT_TRUE(PipLayout(7).empty());
    EXPECT_TRUE(PipLayout(-3).empty());
}

TEST(PaintedDice, AtlasPutsFaceNInItsCell) {
    const int cell = 60;
    Image atlas = PaintDiceAtlas(cell);
    ASSERT_EQ(atlas.width(), cell * 3);
    ASSERT_EQ(atlas.height(), cell * 2);
    // The centre pip exists only on 1, 3 and 5.
    for (int face = 1; face <= 6; ++face) {
        // Faces run left to right in two rows of three. Face 5 gives column 4 % 3 = 1 and row 4 /
        // 3 = 1, so with 60 pixel cells its centre is sampled at (90, 90).
        int col = (face - 1) % 3, row = (face - 1) / 3;
        Rgba centre = atlas.At(col * cell + cell / 2, row * cell + cell / 2);
        // The limit has to hold for the red pip of face 1 as well as for the pips of 3 and 5,
        // while the bare face of an even number stays above it.
        bool dark = centre.r + centre.g + centre.b < 1.6f;
        EXPECT_EQ(dark, face % 2 == 1) << "face " << face;
    }
}

TEST(PaintedChips, LabelsAreShortAndExact) {
    // The cases cover both sides of the K, M and B steps: 500 stays plain and 1000 becomes 1K,
    // 500000 is still in K and 1000000 becomes 1M. A fraction is shown only when there is one, as
    // in 2.5K against 1K.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},           {10, "10"},           {500, "500"},     {1000, "1K"},    {2500, "2.5K"},
        {10000, "10K"},     {500000, "500K"},     {1000000, "1M"},  {5000000, "5M"}, {10000000, "10M"},
        {1000000000, "1B"}, {1500000000, "1.5B"}, {250000, "250K"},
    };
    for (auto [value, label] : cases) EXPECT_EQ(ChipLabel(value), label) << value;
}

TEST(PaintedChips, TheFourChipsOfEveryTableLookDifferent) {
    const int64_t tables[11][4] = {
        {10, 20, 50, 100},
        {20, 50, 100, 200},
        {50, 100, 200, 500},
        {100, 200, 500, 1000},
        {100, 500, 1000, 5000},
        {500, 1000, 5000, 10000},
        {5000, 10000, 50000, 100000},
        {10000, 50000, 100000, 500000},
        {20000, 100000, 500000, 1000000},
        {100000, 500000, 1000000, 5000000},
        {500000, 1000000, 5000000, 10000000},
    };
    for (const auto& t : tables) {
        // Starting j at i + 1 compares each pair once, six pairs to a row. Body colours are only
        // compared within a row, so two values that never share a row here may look alike.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_GT(Distance(ChipStyleFor(t[i]).body, ChipStyleFor(t[j]).body), 0.1f) << t[i] << " vs " << t[j];
    }
}

TEST(PaintedChips, PictureIsARoundChipOfItsColour) {
    const int size = 128;
    Image img = PaintChip(100, size);
    EXPECT_EQ(img.At(0, 0).a, 0.0f);  // outside the disc
    EXPECT_EQ(img.At(size - 1, size - 1).a, 0.0f);
    // For a size of 128 this is pixel (64, 6), since 128 / 40 is 3 in whole numbers.
    Rgba rim = img.At(size / 2, 3 + size / 40);  // on the rim, between edge spots? either body or insert
    EXPECT_GT(rim.a, 0.9f);
    // Somewhere on the ring the body colour shows.
    ChipStyle st = ChipStyleFor(100);
    bool bodySeen = false;
    for (int a = 0; a < 360 && !bodySeen; a += 5) {
        // The ring has a radius of 57.6 pixels round (64, 64), so samples stay between about 6 and
        // 122, inside the picture. Steps of 5 degrees give up to 72 samples, enough to find body
        // colour between the inserts without knowing where those sit.
        float r = size * 0.45f, rad = a * 3.14159f / 180.0f;
        Rgba c = img.At(static_cast<int>(size / 2 + r * std::cos(rad)), static_cast<int>(size / 2 + r * std::sin(rad)));
        bodySeen = Distance(c, st.body) < 0.1f;
    }
    EXPECT_TRUE(bodySeen);
}

TEST(SpotLabels, LabelsFollowTheBetKeys) {
    using K = SpotLabel::Kind;
    struct Case {
        const char* key;
        K kind;
        std::vector<int> dice;
        const char* payout;
    };
    // For a bet, the dice are the faces to draw: a double repeats its number, the any-triple spot
    // lists all six, and a total has none. The keys near the end pin the limits of the parser:
    // combinations need two different numbers in rising order, totals run from 4 to 17, and
    // missing or extra digits are refused. A refused key becomes Other with no dice and no payout.
    const Case cases[] = {
        {"small", K::Small, {}, "1:1"},
        {"big", K::Big, {}, "1:1"},
        {"double1", K::Double, {1, 1}, "8:1"},
        {"double6", K::Double, {6, 6}, "8:1"},
        {"trible", K::AnyTriple, {1, 2, 3, 4, 5, 6}, "24:1"},
        {"trible3", K::Triple, {3, 3, 3}, "150:1"},
        {"total4", K::Total, {}, "50:1"},
        {"total9", K::Total, {}, "6:1"},
        {"total10", K::Total, {}, "5:1"},
        {"total11", K::Total, {}, "5:1"},
        {"total17", K::Total, {}, "50:1"},
        {"comb12", K::Combination, {1, 2}, "5:1"},
        {"comb56", K::Combination, {5, 6}, "5:1"},
        {"single4", K::Single, {4}, "1:1  2:1  3:1"},
        {"stack", K::Dealer, {}, ""},
        {"player", K::Player, {}, ""},
        {"chips", K::Tray, {}, ""},
        // Not keys of the catalogue: drawn as plain named boxes.
        {"comb21", K::Other, {}, ""},
        {"comb11", K::Other, {}, ""},
        {"double7", K::Other, {}, ""},
        {"total3", K::Other, {}, ""},
        {"total18", K::Other, {}, ""},
        {"totalx", K::Other, {}, ""},
        {"single", K::Other, {}, ""},
        {"trible12", K::Other, {}, ""},
    };
    for (const Case& c : cases) {
        SpotLabel l = DescribeSpot(c.key);
        EXPECT_EQ(l.kind, c.kind) << c.key;
        EXPECT_EQ(l.dice, c.dice) << c.key;
        EXPECT_EQ(l.payout, c.payout) << c.key;
    }
    EXPECT_EQ(DescribeSpot("total12").lines, std::vector<std::string>{"12"});
    // at() throws when there are no lines, which the test framework reports as a failure, where
    // plain indexing would be undefined.
    EXPECT_EQ(DescribeSpot("small").lines.at(0), "SMALL");
}

class FeltPainting : public ::testing::Test {
protected:
    FeltLayout layout;
    FeltStyle style;
    // Runs on a new fixture object before each test, so a test may change the layout without
    // affecting the next. The reference is 400 by 200, so a felt painted 800 wide has a scale k of
    // 2.
    void SetUp() override {
        layout.referenceWidth = 400;
        layout.referenceHeight = 200;
        layout.spots = {{"small", 10, 10, 120, 100}, {"total9", 200, 20, 80, 120}, {"comb25", 300, 20, 60, 150}};
    }
    // Share of pixels in a rectangle (reference units) that are neither felt-like nor transparent.
    static float InkShare(const Image& img, float k, const FeltSpot& s) {
        // The 6 unit inset on each side keeps the spot's border out of the count. For "small" at k
        // = 2, x runs from (10 + 6) * 2 = 32 up to (10 + 120 - 6) * 2 = 248.
        int ink = 0, all = 0;
        for (int y = static_cast<int>((s.y + 6) * k); y < static_cast<int>((s.y + s.h - 6) * k); ++y)
            for (int x = static_cast<int>((s.x + 6) * k); x < static_cast<int>((s.x + s.w - 6) * k); ++x) {
                Rgba c = img.At(x, y);
                ++all;
                // Cloth is recognised by green leading red by more than 0.1 and blue by more than
                // 0.05. Relative limits hold when the cloth varies in brightness.
                if (!(c.g > c.r + 0.1f && c.g > c.b + 0.05f)) ++ink;
            }
        // A spot no more than 12 units wide or high has nothing left after the inset, and this
        // avoids dividing by zero.
        return all ? static_cast<float>(ink) / all : 0.0f;
    }
};

TEST_F(FeltPainting, SizeFollowsTheReferenceAspect) {
    Image img = PaintFelt(layout, 800, style);
    EXPECT_EQ(img.width(), 800);
    // The height follows from the width: 800 * 200 / 400 = 400.
    EXPECT_EQ(img.height(), 400);
}

TEST_F(FeltPainting, ClothIsGreenOutsideTheSpots) {
    Image img = PaintFelt(layout, 800, style);
    Rgba c = img.At(2 * 160, 2 * 170);  // below "small", left of "total9": bare cloth
    EXPECT_GT(c.g, c.r + 0.15f);
    EXPECT_GT(c.g, c.b + 0.1f);
    EXPECT_EQ(c.a, 1.0f);
}

TEST_F(FeltPainting, EverySpotGetsAGoldBorderAndALabel) {
    // Must equal the painted width over the reference width, here 800 / 400. Change it together
    // with the width passed to PaintFelt.
    const float k = 2.0f;
    Image img = PaintFelt(layout, 800, style);
    for (const FeltSpot& s : layout.spots) {
        // Middle of the top edge.
        Rgba edge = img.At(static_cast<int>((s.x + s.w / 2) * k), static_cast<int>(s.y * k));
        EXPECT_LT(Distance(edge, style.line), 0.25f) << s.name;
        EXPECT_GT(InkShare(img, k, s), 0.05f) << s.name << " has no label";
    }
}

// A triple's payout ("150:1") stands at least a fifth of its small spot's height: rows of the
// spot holding the payout's colour, counted from its bottom.
TEST_F(FeltPainting, ATriplesPayoutIsLargeEnoughToRead) {
    // Replaces the fixture's spots, so no other label can add rows in the payout colour.
    layout.spots = {{"trible3", 100, 40, 90, 60}};
    const float k = 4.0f;
    const Image img = PaintFelt(layout, 1600, style);
    const FeltSpot& s = layout.spots[0];
    int rows = 0;
    // Starting 45% down leaves out the upper part of the spot. Here the rows run from (40 + 27) *
    // 4 = 268 up to 400.
    for (int y = static_cast<int>((s.y + s.h * 0.45f) * k); y < static_cast<int>((s.y + s.h) * k); ++y) {
        bool payout = false;
        // The scan of a row stops at its first payout pixel, so a row counts once however many
        // glyphs cross it.
        for (int x = static_cast<int>(s.x * k); x < static_cast<int>((s.x + s.w) * k) && !payout; ++x)
            payout = Distance(img.At(x, y), style.payout) < 0.12f;
        rows += payout;
    }
    // The spot is 60 * 4 = 240 pixels high, so a fifth is 48 rows.
    EXPECT_GE(rows, static_cast<int>(s.h * k * 0.2f));
}

TEST_F(FeltPainting, WhatIsNotInTheLayoutIsNotPainted) {
    // Works on a copy because the original spots are still needed below, to say where to look for
    // stray ink.
    FeltLayout empty = layout;
    empty.spots.clear();
    Image bare = PaintFelt(empty, 800, style);
    const float k = 2.0f;
    for (const FeltSpot& s : layout.spots) EXPECT_LT(InkShare(bare, k, s), 0.01f) << s.name;
}

TEST_F(FeltPainting, BadRectanglesAreSkippedNotFatal) {
    layout.spots.push_back({"big", -500, -500, 100, 100});     // wholly outside
    layout.spots.push_back({"double2", 50, 50, -20, 30});      // negative size
    layout.spots.push_back({"total5", 390, 190, 1000, 1000});  // runs off the felt
    // At the reference width the scale is 1. The call has to return a full picture although one
    // rectangle lies outside, one has a negative width and one crosses the edge.
    Image img = PaintFelt(layout, 400, style);
    EXPECT_EQ(img.width(), 400);
    layout.referenceWidth = 0;  // unusable reference: falls back to the standard one
    // The bad spots are still in the layout, so this call meets them and the unusable reference
    // together.
    EXPECT_FALSE(PaintFelt(layout, 64, style).empty());
}

TEST(PaintedAvatars, AreDistinctRoundPortraits) {
    std::set<uint64_t> seen;
    for (int i = 0; i < AvatarCount(); ++i) {
        Image a = PaintAvatar(i, 64);
        EXPECT_EQ(a.At(0, 0).a, 0.0f);
        EXPECT_GT(a.At(32, 32).a, 0.9f);
        // Equal portraits would fall together in the set, so its final size shows whether all of
        // them differ.
        seen.insert(Fingerprint(a));
    }
    EXPECT_EQ(static_cast<int>(seen.size()), AvatarCount());
    // Indices wrap round in both directions. The negative case needs its own line because -1 % n
    // is -1 in C++, so a bare remainder would not reach the last portrait.
    EXPECT_EQ(Fingerprint(PaintAvatar(AvatarCount() + 2, 64)), Fingerprint(PaintAvatar(2, 64)));
    EXPECT_EQ(Fingerprint(PaintAvatar(-1, 64)), Fingerprint(PaintAvatar(AvatarCount() - 1, 64)));
}

TEST(PaintedIcons, EveryIconHasInkAndAName) {
    std::set<std::string> names;
    // Relies on the icons being numbered from 0 without gaps and on Count staying last. An icon
    // added before Count is then tested with no change here.
    for (int i = 0; i < static_cast<int>(Icon::Count); ++i) {
        Image img = PaintIcon(static_cast<Icon>(i), 48);
        int ink = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) ink += img.At(x, y).a > 0.5f;
        EXPECT_GT(ink, 20) << IconName(static_cast<Icon>(i));
        names.insert(IconName(static_cast<Icon>(i)));
    }
    // A name used twice would be stored once and leave the set smaller than Count.
    EXPECT_EQ(names.size(), static_cast<size_t>(Icon::Count));
}

}  // namespace
}  // namespace render

namespace render {
namespace {

// Ranges from 0 for black to 3 for white and ignores alpha.
float Brightness(const Rgba& c) { return c.r + c.g + c.b; }

// The room: the floor is lit warm round the table in its middle and falls dark towards the
// walls; the wood shows its grain across the board (rings), not one flat brown.
TEST(PaintedRoom, TheFloorIsLitRoundTheTableAndDarkAway) {
    const Rgba byTable = FloorColour({0.0f, 0.7f}), far = FloorColour({11.0f, 11.0f});
    EXPECT_GT(Brightness(byTable), Brightness(far) * 3.0f);
    EXPECT_GT(byTable.r, byTable.b);  // warm light
    const Image wood = PaintWood(128, 64);
    // The limits start at the opposite ends of the scale, so the first sample replaces both. Only
    // column 64 is walked, from top to bottom, so the spread measured is across the board.
    float lo = 3.0f, hi = 0.0f;
    for (int y = 0; y < 64; ++y) {
        lo = std::min(lo, Brightness(wood.At(64, y)));
        hi = std::max(hi, Brightness(wood.At(64, y)));
    }
    EXPECT_GT(hi - lo, 0.25f);
    const Rgba grain = wood.At(10, 10);
    EXPECT_GT(grain.r, grain.b + 0.1f);  // brown
}

}  // namespace
}  // namespace render
