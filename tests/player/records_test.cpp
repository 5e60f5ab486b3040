/*
 * Pins the JSON form of the player's records: start values are compared as exact text, key order
 * included, and reading is checked with a status number outside the enum and with keys missing or
 * unknown.
 */
#include <gtest/gtest.h>

#include "common/json_record.h"
#include "player/records.h"

namespace sicbo {
namespace {

TEST(PlayerRecordsTest, NewRecordsHoldTheirStartValues) {
    EXPECT_EQ(json::ToJson(RewardPreviousTask{}),
              R"({"LevelToset":-1,"playGamesnum":-1,"Betamount":-1,"unlockcount":-1,"scorehigh":-1,)"
              R"("ranktoset":-1,"maxbetround":-1,"giftcount":-1,"playfrorounds":-1})");
    EXPECT_EQ(json::ToJson(PlayerStatistics{}),
              R"({"TRoundNo":0,"TBetAmt":0,"TwinAmt":0,"UTournment":0,"uMultiplayer":0,"Winrate":"0",)"
              R"("MaxBetNo":0,"MaxWinNo":0,"RewardNo":0,"BadgesNo":0,"TourPlayNo":0,"MpPlayedNo":0})");
}

TEST(PlayerRecordsTest, RewardStatusTravelsAsNumbers) {
    RewardStatus status;
    status.task1 = RewardStatus::Status::Collected;
    status.task3 = RewardStatus::Status::Complete;
    const std::string text = json::ToJson(status);
    // The first 30 characters end right after task3's digit, so whatever fields follow do not
    // matter here.
    EXPECT_EQ(text.substr(0, 30), R"({"task1":2,"task2":0,"task3":1)");

    auto back = json::FromJson<RewardStatus>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->task1, RewardStatus::Status::Collected);
    EXPECT_EQ(back->task3, RewardStatus::Status::Complete);
}

TEST(PlayerRecordsTest, AnUnknownStatusNumberReadsAsNotComplete) {
    // 7 matches no status, yet the record as a whole must still load and task2 after it must be
    // read.
    auto back = json::FromJson<RewardStatus>(R"({"task1":7,"task2":2})");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->task1, RewardStatus::Status::NotComplete);
    EXPECT_EQ(back->task2, RewardStatus::Status::Collected);
}

TEST(PlayerRecordsTest, ReadingOverwritesOnlyTheKeysPresent) {
    RewardData data;
    // Bet is absent from the text below, so keeping 5 shows that missing keys are not reset.
    data.Bet = 5;
    ASSERT_TRUE(json::FromJsonOverwrite(R"({"RoundCount":27,"Tab2":true,"unknown":1})", data));
    EXPECT_EQ(data.RoundCount, 27);
    EXPECT_TRUE(data.Tab2);
    EXPECT_EQ(data.Bet, 5);
}

}  // namespace
}  // namespace sicbo
