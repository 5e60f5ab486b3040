// The rewards track's ladders as tables of cases: a new player's targets and rewards, the
// reward growth, each goal moving on after collection, a milestone reached between two checks
// kept, the end of a ladder, and stored records that do not read.
#include <gtest/gtest.h>

#include "common/json_record.h"
#include "player/local_player.h"
#include "player/records.h"
#include "player/reward_counters.h"
#include "rewards/game_rewards.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;
using S = RewardStatus::Status;

// Works on the reward goals without a scene. The state lies in JSON texts in the player's profile,
// which is reset before each test. GameRewards holds its texts and values in static members, so
// SetRewards has to rebuild them from the profile before a test reads them.
class RewardsTrack : public ::testing::Test {
protected:
    void SetUp() override { P::Reset(); }
    // Sets the total number of rounds; it does not add to it. The record is read first and written
    // back whole, so the other counters in it survive.
    static void Rounds(int64_t n) {
        RewardData d;
        json::FromJsonOverwrite(P::rewarddata, d);
        d.RoundCount = n;
        P::rewarddata = json::ToJson(d);
    }
    // Checks, collects and rebuilds, as a press on the goal's collect button does.
    static bool CollectNow(int goal) {
        // The order matters: SetRewards builds the current targets, the check marks those that are
        // reached, and Collect pays only a goal so marked. The second SetRewards then moves a
        // collected goal to its next target.
        GameRewards::SetRewards();
        GameRewards::CheckforRewardStatus();
        const bool paid = GameRewards::Collect(goal).second;
        GameRewards::SetRewards();
        return paid;
    }
};

TEST_F(RewardsTrack, ANewPlayersGoals) {
    P::level = 1;
    GameRewards::GetRewardData();
    const auto texts = GameRewards::SetRewards();
    ASSERT_EQ(texts.size(), 11u);
    struct Case {
        int goal;
        const char* text;
        int64_t reward;
    };
    // The goals are numbered 0 to 10; this table covers eight of them and leaves out 3, 4 and 7.
    const Case cases[] = {
        {0, "Reach level 5", 10000},
        {1, "Play for 25 rounds", 5000},
        {2, "Bet 1M on table(Tournament and Multiplayer only).", 50000},
        {5, "Rank 500 on  weekly leaderboard.", 20000},
        {6, "Max bet for 10 rounds.", 20000},
        {8, "Play for 10 rounds on single table in a row.", 20000},
        {9, "Play on all tournament tables.", 30000},
        {10, "Create private room and play.", 100000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(texts.at(c.goal), c.text) << c.goal;
        EXPECT_EQ(GameRewards::RewardValues.at(c.goal), c.reward) << c.goal;
    }
    // A new player has no weekly rank, stored as 0, and that must not pass for a rank better than
    // 500.
    EXPECT_TRUE(GameRewards::CheckforRewardStatus().empty());
    // The pair is the text of the count and the filled share of the bar, printed with six
    // decimals. A goal that has no bar gives "nobar" in the first place.
    EXPECT_EQ(GameRewards::GetProgressText(1), std::make_pair(std::string("0/25"), std::string("0.000000")));
    EXPECT_EQ(GameRewards::GetProgressText(5).first, "nobar");
}

TEST_F(RewardsTrack, RewardGrowth) {
    struct Case {
        int64_t base, percent, count;
        bool dontdecrease;
        int64_t value;
    };
    // Without the last flag the base grows count - 1 times: 10000 at 100 percent and count 3 is
    // doubled twice, to 40000. With the flag it grows count times, so 20000 at 50 percent and
    // count 2 gives 45000. Fractions are cut off: 5000 times 1.2 to the fifth is 12441.6 and gives
    // 12441. A count of 0 returns the base.
    const Case cases[] = {{10000, 100, 2, false, 20000}, {10000, 100, 3, false, 40000}, {5000, 20, 2, false, 6000},
                          {5000, 20, 6, false, 12441},   {20000, 50, 0, true, 20000},   {20000, 50, 2, true, 45000},
                          {10000, 100, 1, true, 20000},  {10000, 100, 2, true, 40000},  {100, 20, 0, false, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(GameRewards::GetIncrementValue(c.base, c.percent, c.count, c.dontdecrease), c.value)
            << c.base << " " << c.count;
}

TEST_F(RewardsTrack, AGoalMovesOnOnlyAfterItsMilestoneIsCollected) {
    GameRewards::SetRewards();  // targets 25 rounds
    // 27 is past the first target but short of the second, 50, so one collection is due and no
    // more.
    Rounds(27);
    GameRewards::SetRewards();
    // Reached between two checks: the 25 is kept until collected, never skipped.
    EXPECT_EQ(GameRewards::RewardsTask[1], "Play for 25 rounds");
    EXPECT_EQ(GameRewards::CheckforRewardStatus(), std::vector<int>({1}));
    EXPECT_EQ(GameRewards::StatusOf(1), S::Complete);
    const int64_t before = P::balance;
    ASSERT_TRUE(CollectNow(1));
    EXPECT_EQ(P::balance.value(), before + 5000);
    EXPECT_EQ(GameRewards::RewardsTask[1], "Play for 50 rounds");
    // 5000 grown once by 20 percent, as in the third case of RewardGrowth.
    EXPECT_EQ(GameRewards::RewardValues[1], 6000);
    EXPECT_EQ(GameRewards::StatusOf(1), S::NotComplete);
    EXPECT_FALSE(CollectNow(1));  // 27 of 50: nothing
    // Called directly, Collect explains the refusal in the first half of its result; CollectNow
    // passes on just the second half.
    EXPECT_EQ(GameRewards::Collect(1).first, "This task is not yet complete");
    EXPECT_EQ(P::balance.value(), before + 5000);
    // Only the paid collection is counted, not the two refused ones.
    EXPECT_EQ(GameRewards::playerStats.RewardNo, 1);
}

TEST_F(RewardsTrack, RankAndRoundsInARowClimbTheirOwnLadders) {
    GameRewards::SetRewards();
    RewardData d;
    json::FromJsonOverwrite(P::rewarddata, d);
    // For the rank a smaller number is better: 420 is within the first target of 500 but not
    // within the next, 250.
    d.rank = 420;
    d.RoundRowcount = 10;
    P::rewarddata = json::ToJson(d);
    EXPECT_EQ(GameRewards::CheckforRewardStatus(), std::vector<int>({5, 8}));
    ASSERT_TRUE(CollectNow(5));
    EXPECT_EQ(GameRewards::RewardsTask[5], "Rank 250 on  weekly leaderboard.");
    EXPECT_EQ(GameRewards::RewardValues[5], 30000);
    ASSERT_TRUE(CollectNow(8));
    EXPECT_EQ(GameRewards::RewardsTask[8], "Play for 30 rounds on single table in a row.");
    EXPECT_EQ(GameRewards::RewardValues[8], 40000);
    json::FromJsonOverwrite(P::rewarddata, d);
    // Collecting uses up the rounds in a row, so the goal of 30 starts from zero.
    EXPECT_EQ(d.RoundRowcount, 0);
    // The last rung of rounds in a row: after 500 the goal stays collected.
    RewardPreviousTask previous;
    json::FromJsonOverwrite(P::rewardprevious, previous);
    // Puts goal 8 straight on its last target of 500, without climbing the rungs between.
    previous.playfrorounds = 500;
    P::rewardprevious = json::ToJson(previous);
    d.RoundRowcount = 500;
    P::rewarddata = json::ToJson(d);
    ASSERT_TRUE(CollectNow(8));
    // With no further target the rebuild leaves the goal Collected instead of NotComplete, so the
    // 500 rounds still stored cannot pay again.
    EXPECT_FALSE(CollectNow(8));
    EXPECT_EQ(GameRewards::StatusOf(8), S::Collected);
}

TEST_F(RewardsTrack, CountersOfBothTables) {
    GameRewards::SetRewards();
    reward_counters::OnRoundPlayed(false);
    reward_counters::OnRoundPlayed(true, 3);
    // Both bets add to the total, 1000 + 400 = 1400, but only the one equal to the second argument
    // counts as a maximum bet.
    reward_counters::OnMultiplayerBet(1000, 1000);
    reward_counters::OnMultiplayerBet(400, 1000);
    RewardData d;
    json::FromJsonOverwrite(P::rewarddata, d);
    EXPECT_EQ(d.RoundCount, 2);
    EXPECT_EQ(d.Bet, 1400);
    EXPECT_EQ(d.MaxBetCount, 1);
    EXPECT_EQ(d.RoundRowcount, 0);  // 3 in a row is short of the 10
    reward_counters::OnRoundPlayed(true, 10);
    // The counters write to the profile, not to d, so d has to be read again after each change.
    json::FromJsonOverwrite(P::rewarddata, d);
    EXPECT_EQ(d.RoundRowcount, 10);
    reward_counters::OnMultiplayerVisit(false);
    reward_counters::OnMultiplayerVisit(true);
    reward_counters::OnMultiplayerWin(700);
    reward_counters::OnMultiplayerWin(300);
    PlayerStatistics s;
    json::FromJsonOverwrite(P::playerstats, s);
    // The two wins add up to 1000, while MaxWinNo keeps the larger one, 700.
    EXPECT_EQ(s.TwinAmt, 1000);
    EXPECT_EQ(s.MpPlayedNo, 1);
    EXPECT_EQ(s.TourPlayNo, 1);
    EXPECT_EQ(s.MaxWinNo, 700);
    // Three rounds have been noted by now, so TRoundNo does not count every round.
    EXPECT_EQ(s.TRoundNo, 2);
    EXPECT_EQ(s.TBetAmt, 1400);
    EXPECT_EQ(s.MaxBetNo, 1000);
}

TEST_F(RewardsTrack, TablesLearnTheCollectableGoalsToAnnounce) {
    // Register connects the goals to reward_counters, which is where the tables ask for the
    // finished ones.
    GameRewards::Register();
    EXPECT_TRUE(reward_counters::CompletedGoalTexts().empty());
    Rounds(25);
    // The goal shows up with no check made by the test in between, so asking for the texts must
    // bring the goals up to date.
    EXPECT_EQ(reward_counters::CompletedGoalTexts(), std::vector<std::string>({"Play for 25 rounds"}));
    ASSERT_TRUE(CollectNow(1));
    EXPECT_TRUE(reward_counters::CompletedGoalTexts().empty());
}

TEST_F(RewardsTrack, TheWeeklyRankIsTakenOnlyFromAMessageThatIsARank) {
    struct Case {
        const char* reply;
        bool taken;
        int32_t rank;
    };
    // The message must be a string holding a whole number from 0 to 2147483647, the largest 32-bit
    // value; spaces around it are allowed. One more is refused instead of wrapping to a negative
    // rank. The success field need not be there.
    const Case cases[] = {
        {R"({"message":"7","success":true})", true, 7},
        {R"({"message":" 12 ","success":true})", true, 12},
        {R"({"message":"0","success":true})", true, 0},  // off the board this week
        {R"({"message":"2147483647"})", true, 2147483647},
        {R"({"message":"2147483648"})", false, 3},
        {R"({"message":"-1"})", false, 3},
        {R"({"message":"first"})", false, 3},
        {R"({"message":""})", false, 3},
        {R"({"message":5})", false, 3},
        {R"({"success":true})", false, 3},
        {R"([1,2])", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        RewardData d;
        // Starting from 3 makes a refused reply visible: the stored rank must still be 3
        // afterwards.
        d.rank = 3;
        P::rewarddata = json::ToJson(d);
        auto reply = json::Parse(c.reply);
        ASSERT_TRUE(reply);
        EXPECT_EQ(GameRewards::OnRankArrived(*reply), c.taken);
        json::FromJsonOverwrite(P::rewarddata, d);
        EXPECT_EQ(d.rank, c.rank);
    }
    // Rank 3 reaches the first target (500); no rank (0) reaches nothing.
    GameRewards::SetRewards();
    // The last case left rank 3 in the profile. The 0 has to replace it, or the check below would
    // find 3 and complete the goal.
    ASSERT_TRUE(GameRewards::OnRankArrived(*json::Parse(R"({"message":"0"})")));
    EXPECT_NE(GameRewards::StatusOf(5), S::Complete);
    GameRewards::CheckforRewardStatus();
    EXPECT_NE(GameRewards::StatusOf(5), S::Complete);
    ASSERT_TRUE(GameRewards::OnRankArrived(*json::Parse(R"({"message":"3"})")));
    GameRewards::CheckforRewardStatus();
    EXPECT_EQ(GameRewards::StatusOf(5), S::Complete);
}

TEST_F(RewardsTrack, StoredRecordsThatDoNotReadLeaveTheGoalsUsable) {
    // In turn: a word where a number belongs, a number under task2, an array instead of an object,
    // a number too large for a double, and text that breaks off.
    const char* texts[] = {"{\"RoundCount\":\"many\"}", "{\"task2\":7}", "[1,2]", "{\"RoundCount\":1e400}", "{"};
    for (const char* text : texts) {
        P::Reset();
        P::rewarddata = text;
        // The same bad text goes into all three records, so no good one can make up for another.
        P::rewardsatus = text;
        P::rewardprevious = text;
        EXPECT_NO_THROW(GameRewards::GetRewardData()) << text;
        EXPECT_NO_THROW(GameRewards::SetRewards()) << text;
        EXPECT_NO_THROW(GameRewards::CheckforRewardStatus()) << text;
        // The goals must still be built in full, with nothing to collect.
        EXPECT_EQ(GameRewards::RewardsTask.size(), 11u) << text;
        EXPECT_EQ(GameRewards::Collect(1).second, false) << text;
    }
}

}  // namespace
}  // namespace sicbo::testing
