// sicbo-odds run as a program: its JSON and its readable table.
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "rules/bet_key.h"

namespace {

// An exitCode of -1 means that the pipe could not be opened or that the program did not exit
// normally.
struct ToolRun {
    int exitCode = -1;
    std::string out;
};

// The command goes through the shell, so arguments may hold redirections; the quotes keep a path
// with spaces in one piece. Only standard output is captured unless the caller redirects the rest.
ToolRun RunOdds(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string("\"") + SICBO_ODDS_BIN + "\" " + arguments;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Closing waits for the program and yields its wait status, from which the exit code still has
    // to be extracted. The output is read to its end first, so the program is not cut off while
    // writing.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs the tool once for the whole suite and shares the parsed result. The ordered JSON type keeps
// the keys as the tool printed them; the default type would sort them and hide a wrong catalogue
// order.
class OddsJson : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const ToolRun run = RunOdds("--json");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        odds = nlohmann::ordered_json::parse(run.out);
    }
    static double Value(const char* dice, const char* key, const char* field) {
        return odds.at(dice).at(key).at(field).get<double>();
    }
    static inline nlohmann::ordered_json odds;
};

TEST_F(OddsJson, EverySpotForBothDiceInCatalogueOrder) {
    for (const char* dice : {"fair", "weighted"}) {
        const auto& spots = odds.at(dice);
        // Must stop the test on a mismatch, because the loop below indexes kBetKeys once per spot.
        ASSERT_EQ(spots.size(), sicbo::rules::kBetCount);
        std::size_t i = 0;
        for (const auto& [key, spot] : spots.items()) {
            EXPECT_EQ(key, sicbo::rules::kBetKeys[i++]);
            const double p = spot.at("win_probability").get<double>();
            EXPECT_GT(p, 0.0);
            EXPECT_LT(p, 1.0);
            EXPECT_NEAR(spot.at("house_edge").get<double>(), 1.0 - spot.at("return").get<double>(), 1e-12) << key;
        }
    }
}

TEST_F(OddsJson, FairDice) {
    // 1/36 rounded to six places, hence a tolerance of half a unit in the last place.
    EXPECT_NEAR(Value("fair", "small", "house_edge"), 0.027778, 5e-7);
    EXPECT_NEAR(Value("fair", "small", "return"), 210.0 / 216, 1e-12);
    EXPECT_NEAR(Value("fair", "trible", "win_probability"), 6.0 / 216, 1e-12);
    EXPECT_NEAR(Value("fair", "single1", "return"), 199.0 / 216, 1e-12);
    EXPECT_NEAR(Value("fair", "total4", "win_probability"), 3.0 / 216, 1e-12);
}

TEST_F(OddsJson, WeightedDiceDifferWhereTheFacesDo) {
    EXPECT_NEAR(Value("weighted", "total4", "win_probability"), 300.0 / 17576, 1e-12);
    // 6615 x 2 + 1575 x 3 + 125 x 4 = 18455, more than the 17576 weighted rolls, so the return is
    // above 1.
    EXPECT_NEAR(Value("weighted", "single1", "return"), 18455.0 / 17576, 1e-12);
    EXPECT_NE(Value("weighted", "single1", "win_probability"), Value("fair", "single1", "win_probability"));
    // Faces 1 and 6 weigh alike, so the two ends of the table mirror each other.
    EXPECT_DOUBLE_EQ(Value("weighted", "total4", "return"), Value("weighted", "total17", "return"));
    EXPECT_DOUBLE_EQ(Value("weighted", "single1", "return"), Value("weighted", "single6", "return"));
    EXPECT_LT(Value("weighted", "single2", "win_probability"), Value("fair", "single2", "win_probability"));
}

TEST(OddsTable, ShowsTheHouseEdgeOfSmallAsAPercentage) {
    const ToolRun run = RunOdds("");
    ASSERT_EQ(run.exitCode, 0);
    std::istringstream lines(run.out);
    std::string line;
    bool found = false;
    while (std::getline(lines, line)) {
        // A match at position 0 means the line starts with the key; the space ends the key.
        if (line.rfind("small ", 0) != 0) continue;
        found = true;
        // Cuts the line at its second bar, so a percentage in a later column cannot satisfy the
        // check.
        const std::string fairPart = line.substr(0, line.find('|', line.find('|') + 1));
        EXPECT_NE(fairPart.find("2.78 %"), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << run.out;
}

TEST(OddsTable, UnknownOptionFailsWithUsage) {
    EXPECT_NE(RunOdds("--no-such-option 2>&1").exitCode, 0);
    const ToolRun help = RunOdds("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--json"), std::string::npos);
}

}  // namespace
