#pragma once
// The records the profile keeps as JSON text (statistics and the rewards track) and a social
// friend. Field names are the JSON keys.
#include <cstdint>
#include <string>

#include "common/json_record.h"

namespace sicbo {

// The player's play statistics (LocalPlayer::playerstats).
struct PlayerStatistics {
    int64_t TRoundNo = 0;
    int64_t TBetAmt = 0;
    int64_t TwinAmt = 0;
    int32_t UTournment = 0;
    int32_t uMultiplayer = 0;
    std::string Winrate = "0";
    int64_t MaxBetNo = 0;
    int64_t MaxWinNo = 0;
    int32_t RewardNo = 0;
    int32_t BadgesNo = 0;
    int64_t TourPlayNo = 0;
    int64_t MpPlayedNo = 0;
};
SICBO_JSON_RECORD(PlayerStatistics, TRoundNo, TBetAmt, TwinAmt, UTournment, uMultiplayer, Winrate, MaxBetNo, MaxWinNo,
                  RewardNo, BadgesNo, TourPlayNo, MpPlayedNo)

// Progress counters of the rewards track (LocalPlayer::rewarddata).
struct RewardData {
    int64_t RoundCount = 0;
    int64_t MaxBetCount = 0;
    int64_t ScoreHighCount = 0;
    bool Tab1 = false, Tab2 = false, Tab3 = false, Tab4 = false, Tab5 = false, Tab6 = false;
    int64_t GiftCount = 0;
    int64_t RoundRowcount = 0;
    int64_t Bet = 0;
    int32_t rank = 0;
    bool Privateroom = false;
    int32_t invite = 0;
};
SICBO_JSON_RECORD(RewardData, RoundCount, MaxBetCount, ScoreHighCount, Tab1, Tab2, Tab3, Tab4, Tab5, Tab6, GiftCount,
                  RoundRowcount, Bet, rank, Privateroom, invite)

// Status of each rewards-track goal (LocalPlayer::rewardsatus), written as numbers 0..2.
struct RewardStatus {
    enum class Status : int32_t { NotComplete = 0, Complete = 1, Collected = 2 };
    Status task1 = Status::NotComplete, task2 = Status::NotComplete, task3 = Status::NotComplete,
           task4 = Status::NotComplete, task5 = Status::NotComplete, task6 = Status::NotComplete,
           task7 = Status::NotComplete, task8 = Status::NotComplete, task9 = Status::NotComplete,
           task10 = Status::NotComplete, task11 = Status::NotComplete, task12 = Status::NotComplete;
};
// A stored number outside 0..2 reads as NotComplete rather than as a status nobody knows.
NLOHMANN_JSON_SERIALIZE_ENUM(RewardStatus::Status, {{RewardStatus::Status::NotComplete, 0},
                                                    {RewardStatus::Status::Complete, 1},
                                                    {RewardStatus::Status::Collected, 2}})
SICBO_JSON_RECORD(RewardStatus, task1, task2, task3, task4, task5, task6, task7, task8, task9, task10, task11, task12)

// The current milestone of each rewards-track goal (LocalPlayer::rewardprevious); -1: not set.
struct RewardPreviousTask {
    int64_t LevelToset = -1;
    int64_t playGamesnum = -1;
    int64_t Betamount = -1;
    int64_t unlockcount = -1;
    int64_t scorehigh = -1;
    int32_t ranktoset = -1;
    int64_t maxbetround = -1;
    int64_t giftcount = -1;
    int64_t playfrorounds = -1;
};
SICBO_JSON_RECORD(RewardPreviousTask, LevelToset, playGamesnum, Betamount, unlockcount, scorehigh, ranktoset,
                  maxbetround, giftcount, playfrorounds)

// One of the player's social friends (filled after sign-in, not stored).
struct PlayerFriend {
    std::string friendName;
    std::string friendFacebookID;
};
SICBO_JSON_RECORD(PlayerFriend, friendName, friendFacebookID)

}  // namespace sicbo
