// Reading the felt's spots from a layout file.
#include <gtest/gtest.h>

#include "engine/log.h"
#include "render/felt_layout_file.h"

namespace render {
namespace {

// Only entries under "lines" become spots. The "chips" list and the extra keys "color" and
// "touchable" must be accepted without adding anything, so two spots are expected.
TEST(FeltLayoutFile, ReadsReferenceAndLines) {
    auto layout = ParseFeltLayout(R"({"reference": {"width": 1600, "height": 900},
        "lines": [{"name": "small", "x": 0, "y": 100, "w": 220, "h": 270, "color": [1,1,1,0]},
                  {"name": "chips", "x": 1280, "y": 830, "w": 300, "h": 60, "touchable": false}],
        "chips": [{"name": "small", "x": 110, "y": 235}]})",
                                  "test");
    // ASSERT leaves the test here when parsing failed. With EXPECT the lines below would go on to
    // dereference an empty result.
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->referenceWidth, 1600);
    EXPECT_EQ(layout->referenceHeight, 900);
    ASSERT_EQ(layout->spots.size(), 2u);
    EXPECT_EQ(layout->spots[0].name, "small");
    EXPECT_EQ(layout->spots[0].y, 100);
    EXPECT_EQ(layout->spots[1].w, 300);
}

// One good line stands among a text coordinate, a missing name, a zero width and a bare number. A
// bad line costs only itself, and the good one must survive.
TEST(FeltLayoutFile, BadLinesAreSkippedWithALogLine) {
    engine::LogCapture log;
    auto layout = ParseFeltLayout(R"({"reference": {"width": 100, "height": 50},
        "lines": [{"name": "small", "x": 0, "y": 0, "w": 10, "h": 10},
                  {"name": "big", "x": "left", "y": 0, "w": 10, "h": 10},
                  {"x": 0, "y": 0, "w": 10, "h": 10},
                  {"name": "total4", "x": 0, "y": 0, "w": 0, "h": 10},
                  17]})",
                                  "test");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->spots.size(), 1u);
    EXPECT_EQ(layout->spots[0].name, "small");
    EXPECT_GE(log.Count("skipped"), 3u);
}

// Here the whole file is refused: broken syntax, a root that is no object, a zero reference width,
// "lines" that is no list, and a path that cannot be opened. The log must name that path.
TEST(FeltLayoutFile, UnusableFilesGiveNothing) {
    engine::LogCapture log;
    EXPECT_FALSE(ParseFeltLayout("{not json", "a"));
    EXPECT_FALSE(ParseFeltLayout("[1, 2]", "b"));
    EXPECT_FALSE(ParseFeltLayout(R"({"reference": {"width": 0, "height": 900}, "lines": []})", "c"));
    EXPECT_FALSE(ParseFeltLayout(R"({"reference": {"width": 100, "height": 90}, "lines": 5})", "d"));
    EXPECT_FALSE(LoadFeltLayout("/nonexistent/layout.json"));
    EXPECT_TRUE(log.Contains("/nonexistent/layout.json"));
}

// 1e300 fits a double but not a float, and converting it would be undefined behaviour. -2e6 fits a
// float, so it needs a limit of its own.
TEST(FeltLayoutFile, NumbersFarOutOfRangeAndDeepNestingAreRefused) {
    engine::LogCapture log;
    // Beyond a float (1e39, 1e300) or far beyond any felt: such a line is skipped.
    auto layout = ParseFeltLayout(R"({"reference": {"width": 100, "height": 50},
        "lines": [{"name": "small", "x": 0, "y": 0, "w": 10, "h": 10},
                  {"name": "big", "x": 1e300, "y": 0, "w": 10, "h": 10},
                  {"name": "odd", "x": 0, "y": 0, "w": 1e39, "h": 10},
                  {"name": "even", "x": 0, "y": -2e6, "w": 10, "h": 10}]})",
                                  "test");
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->spots.size(), 1u);
    EXPECT_EQ(layout->spots[0].name, "small");
    // A bad reference refuses the whole file, unlike a bad line, which is only skipped.
    EXPECT_FALSE(ParseFeltLayout(R"({"reference": {"width": 1e300, "height": 50}, "lines": []})", "huge"));

    // The brackets balance, so the depth alone is the trouble: a parser that calls itself for each
    // level could run out of stack.
    const std::string deep = R"({"reference": {"width": 100, "height": 50}, "lines": )" + std::string(5000, '[') +
                             std::string(5000, ']') + "}";
    EXPECT_FALSE(ParseFeltLayout(deep, "deep"));
    EXPECT_TRUE(log.Contains("deep is not a layout"));
}

TEST(FeltLayoutFile, TheGamesLayoutsNameEveryBetSpot) {
    for (const char* file : {"singleplayer.json", "multiplayer.json"}) {
        auto layout = LoadFeltLayout(std::string(SICBO_SOURCE_DIR) + "/assets/layouts/" + file);
        ASSERT_TRUE(layout) << file;
        int bets = 0;
        // Only bets have a payout text, so this leaves out boxes such as the dealer, the player
        // and the tray.
        for (const FeltSpot& s : layout->spots) bets += !DescribeSpot(s.name).payout.empty();
        // Small and big 2, doubles 6, any triple 1, triples 6, totals 4 to 17 14, combinations 15
        // and singles 6 make 50.
        EXPECT_EQ(bets, 50) << file;
    }
}

}  // namespace
}  // namespace render
