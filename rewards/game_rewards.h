#pragma once
// The rewards track: eleven long-term goals, each climbing a ladder of milestones. A goal
// whose milestone is reached becomes collectable; collected, it moves on to its next milestone
// with a larger reward. The records live as JSON texts in the profile (rewarddata,
// rewardsatus, rewardprevious, playerstats); every operation reads them from there and writes
// them back, so what the tables count and what the track shows never drift apart, and the
// session upload carries them as they are.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/json_record.h"
#include "player/records.h"

namespace sicbo {

class GameRewards {
public:
    static constexpr int kGoals = 11;
    using Status = RewardStatus::Status;

    static inline std::map<int, std::string> RewardsTask;  // goal -> text
    static inline std::vector<int> CompletedRewads;        // collectable at the last check
    static inline std::map<int, int64_t> RewardValues;     // goal -> reward in chips
    static inline std::map<int, int64_t> RewardTargets;    // goal -> the milestone shown
    static inline RewardData RewardsTaskVariable;
    static inline RewardStatus RewardStatusEnum;
    static inline RewardPreviousTask Rewardprevious;
    static inline PlayerStatistics playerStats;

    // Fresh records, overwritten by the profile's texts (an empty text keeps the defaults).
    static void GetRewardData();
    // The records back into the profile's texts, and the profile saved.
    static void SaveRewardData();
    // Each goal's target, text and reward; returns the texts.
    static std::map<int, std::string> SetRewards();
    // Marks the goals whose milestone is reached collectable; returns their numbers. Also asks
    // the web API for the player's weekly rank (with a server id), which arrives later.
    static std::vector<int> CheckforRewardStatus();
    static int64_t GetIncrementValue(int64_t basevalue, int64_t percentincrement, int64_t rewardcount,
                                     bool dontdecrease);
    // The progress text of a goal and its fill (0..1) as text; "nobar" for goals without one.
    static std::pair<std::string, std::string> GetProgressText(int index);
    static Status StatusOf(int goal);
    // Collects a collectable goal: paid, marked, saved in one step. The toast text, and
    // whether chips were paid.
    static std::pair<std::string, bool> Collect(int goal);
    // Single-player tables whose unlock level the player has reached.
    static int64_t UnlockedTables();
    // The web API's record of the player arrived: its message holds the weekly rank (0: none),
    // which becomes `rank`. A message that is not a rank from 0 up changes nothing (logged);
    // false then.
    static bool OnRankArrived(const json::Json& reply);

    // Registers the track with the start-up, the web API client and the tables.
    static void Register();

private:
    static void Load();
    static void Store();
    static Status& StatusRef(int goal);
};

}  // namespace sicbo
