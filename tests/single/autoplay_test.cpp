// The scripted player's visits: every round's money and counters must add up exactly as the
// rules say, and the command line's JSON lines must say what happened.
#include <gtest/gtest.h>

#include <sstream>

#include "common/json_record.h"
#include "rules/settlement.h"
#include "scenes/autoplay.h"
#include "single/table_catalogue.h"

namespace sicbo::scenes {
namespace {

// Sorts a stake into class 0 to 3 by the table's chip values. A stake equal to a chip value
// belongs to the higher class: exactly chips[1] gives 2. Class 0 earns no level progress in the
// formula below.
int32_t ChipClass(int64_t stake, const SinglePlayerTables::ChipValues& chips) {
    if (stake < chips[0]) return 0;
    if (stake < chips[1]) return 1;
    if (stake < chips[2]) return 2;
    return 3;
}

struct Visit {
    AutoplaySummary summary;
    std::vector<AutoplayRound> rounds;
};

// Plays one visit and keeps a copy of each round as the callback reports it. Equal arguments give
// an equal visit, which the JSON test relies on.
Visit Play(int rounds, int table, uint64_t seed) {
    AutoplayOptions options;
    options.rounds = rounds;
    options.table = table;
    options.seed = seed;
    Visit visit;
    visit.summary = PlayAutoplay(options, [&](const AutoplayRound& r) { visit.rounds.push_back(r); });
    return visit;
}

TEST(Autoplay, TwoHundredRoundsAddUpExactly) {
    const Visit visit = Play(200, 0, 424242);
    const AutoplaySummary& summary = visit.summary;
    const std::vector<AutoplayRound>& rounds = visit.rounds;
    ASSERT_EQ(summary.stopped, "");
    ASSERT_EQ(summary.roundsPlayed, 200);
    ASSERT_EQ(rounds.size(), 200u);
    EXPECT_TRUE(summary.leftThroughExitDialog);
    // The history panel keeps 19 entries, however many rounds were played.
    EXPECT_EQ(summary.historyEntries, 19);
    EXPECT_FALSE(summary.hot.empty());
    EXPECT_FALSE(summary.cold.empty());

    const auto& chips = SinglePlayerTables::ChipValuesOf(0);
    int levelUps = 0, clears = 0, rebets = 0;
    // Carries the balance from one round to the next, so a change between two rounds fails in the
    // round where it first shows.
    int64_t previousBalance = summary.balanceStart;
    for (const AutoplayRound& r : rounds) {
        SCOPED_TRACE("round " + std::to_string(r.round));
        ASSERT_FALSE(r.stakes.empty());
        EXPECT_EQ(r.balance_before, previousBalance) << "nothing moves the balance between rounds";
        previousBalance = r.balance_after;

        // What the rules pay for these stakes and dice.
        rules::Stakes stakes{};
        for (const auto& [key, amount] : r.stakes) {
            const auto parsed = rules::ParseBetKey(key);
            ASSERT_TRUE(parsed) << key;
            stakes[rules::Index(*parsed)] = amount;
            EXPECT_LE(amount, 5000);
        }
        // The expected payout is worked out afresh from the dice and stakes. The recorded credits
        // must agree in amount and also in order, since they are compared index by index.
        const auto settled = rules::EvaluateRoll({r.dice[0], r.dice[1], r.dice[2]}, stakes);
        ASSERT_TRUE(settled);
        ASSERT_EQ(r.credits.size(), settled->winningBets.size());
        for (size_t i = 0; i < r.credits.size(); ++i) {
            EXPECT_EQ(r.credits[i].first, rules::KeyName(settled->winningBets[i]));
            EXPECT_EQ(r.credits[i].second, settled->winningBetsValue[i]);
        }
        EXPECT_LE(r.staked(), 5000) << "the table's limit";

        // Level progress per staked spot, in the table's order, with the level-ups it causes.
        float progress = r.progress_before;
        int64_t level = r.level_before;
        int ups = 0;
        // The step index is fixed for the round, while the level may rise between two spots of the
        // same round.
        const int64_t i = r.level_step_index;
        for (const auto& [key, amount] : r.stakes) {
            // A class 2 stake at level 1 with step index 0 adds 200 / (300 + 0 + 60) = 0.56. After
            // a level-up inside the round, the same stake adds 200 / 420 = 0.48, so the order of
            // the stakes matters.
            progress += static_cast<float>(int64_t{ChipClass(amount, chips)} * 100) /
                        static_cast<float>(300 + 30 * i + 60 * (level - i));
            // Whatever goes past 100 is dropped, not carried over: 99.8 + 0.56 restarts at 0.
            if (progress >= 100.0f) {
                progress = 0.0f;
                ++level;
                ++ups;
            }
        }
        EXPECT_FLOAT_EQ(r.progress_after, progress);
        EXPECT_EQ(r.level, level);
        ASSERT_EQ(r.levelBonuses.size(), static_cast<size_t>(ups));
        for (int64_t bonus : r.levelBonuses) {
            // Bonuses go in steps of 1000 from 3500 up to a limit set by the level after the
            // round: level 2 allows just 3500, level 3 allows 3500 or 4500.
            EXPECT_EQ((bonus - 2500) % 1000, 0);
            EXPECT_GE(bonus, 3500);
            EXPECT_LE(bonus, level * 1000 + 1500);
        }
        levelUps += ups;

        EXPECT_EQ(r.balance_after, r.balance_before - r.staked() + r.credited() + r.level_bonus());
        // The daily counters follow stakes and bet credits; a level bonus moves the balance but
        // not the win counter.
        EXPECT_EQ(r.dailybettask1_after - r.dailybettask1_before, r.staked());
        EXPECT_EQ(r.dailywintask1_after - r.dailywintask1_before, r.credited());
        clears += r.clears;
        rebets += r.rebets;
    }
    EXPECT_EQ(summary.balanceEnd, previousBalance);
    // The seed made the player use every move, and the visit crossed a level.
    EXPECT_GT(levelUps, 0);
    EXPECT_GT(clears, 0);
    EXPECT_GT(rebets, 0);
    EXPECT_EQ(summary.levelEnd, summary.levelStart + levelUps);
}

TEST(Autoplay, PrintsOneJsonLinePerRoundThenTheSummary) {
    AutoplayOptions options;
    options.rounds = 6;
    options.seed = 77;
    std::ostringstream out;
    EXPECT_EQ(RunAutoplay(options, out), 0);

    // Plays the visit a second time to get the expected rounds. The options above leave the table
    // unset, so the match depends on its default being table 0.
    const std::vector<AutoplayRound> rounds = Play(6, 0, 77).rounds;
    ASSERT_EQ(rounds.size(), 6u);

    std::istringstream lines(out.str());
    std::string line;
    for (const AutoplayRound& r : rounds) {
        ASSERT_TRUE(std::getline(lines, line));
        const auto j = json::Parse(line);
        ASSERT_TRUE(j && j->is_object()) << line;
        std::vector<std::string> keys;
        for (const auto& [k, v] : j->items()) keys.push_back(k);
        // The keys are compared as a list, so their order in the printed line counts as well as
        // their names.
        EXPECT_EQ(keys, (std::vector<std::string>{"round", "dice", "stakes", "credits", "level_bonus", "balance_before",
                                                  "balance_after", "level"}));
        EXPECT_EQ(line, RoundJson(r)) << "the same seed plays the same visit";
        EXPECT_EQ((*j)["round"], r.round);
        EXPECT_EQ((*j)["dice"], (json::Json{r.dice[0], r.dice[1], r.dice[2]}));
        int64_t staked = 0, credited = 0;
        for (const auto& [k, v] : (*j)["stakes"].items()) staked += v.get<int64_t>();
        for (const auto& [k, v] : (*j)["credits"].items()) credited += v.get<int64_t>();
        EXPECT_EQ((*j)["balance_after"].get<int64_t>(),
                  (*j)["balance_before"].get<int64_t>() - staked + credited + (*j)["level_bonus"].get<int64_t>());
    }
    ASSERT_TRUE(std::getline(lines, line));
    const auto summary = json::Parse(line);
    ASSERT_TRUE(summary && summary->contains("summary")) << line;
    EXPECT_EQ((*summary)["summary"]["rounds"], 6);
    EXPECT_EQ((*summary)["summary"]["left_through_exit_dialog"], true);
    EXPECT_EQ((*summary)["summary"]["stopped"], "");
    // The summary must be the last line of the output.
    EXPECT_FALSE(std::getline(lines, line));
}

// Table 3 is played from level 7 with 50000, and both rounds must finish without the visit being
// stopped.
TEST(Autoplay, ALockedTableIsOpenedForTheFreshProfile) {
    const Visit visit = Play(2, 3, 5);
    const AutoplaySummary& summary = visit.summary;
    const std::vector<AutoplayRound>& rounds = visit.rounds;
    EXPECT_EQ(summary.stopped, "");
    EXPECT_EQ(summary.levelStart, 7);
    EXPECT_EQ(summary.balanceStart, 50000);
    ASSERT_EQ(rounds.size(), 2u);
    for (const auto& [key, amount] : rounds[0].stakes) EXPECT_EQ(amount % 100, 0) << "table 3's chips start at 100";
}

}  // namespace
}  // namespace sicbo::scenes
