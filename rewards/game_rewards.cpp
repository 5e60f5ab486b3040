/*
 * Gives long-term goals their targets, judges them against counters, pays their rewards and moves
 * them on. The static records are a shared working copy of four JSON texts in LocalPlayer: Load
 * replaces them from the texts and Store writes them back, so a change not stored is lost at the
 * next Load. A goal turns Complete in CheckforRewardStatus and Collected in Collect, and
 * SetRewards returns it to NotComplete with a new target while its ladder lasts. SetRewards has to
 * run before the check, because a ladder goal whose target is still negative is not met.
 */
#include "rewards/game_rewards.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "common/json_record.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/reward_counters.h"
#include "player/stored_forms.h"
#include "rewards/reward_payout.h"
#include "shell/platform_services.h"
#include "single/table_catalogue.h"
#include "webapi/core_web_api.h"

namespace sicbo {
namespace {

using Status = RewardStatus::Status;
using Ladder = std::vector<int64_t>;

constexpr int64_t kM = 1000000, kB = 1000000000;

// The first ladder entry only opens the first range, so base is the reward for reaching the second
// entry; percent then compounds once per later milestone.
struct Goal {
    Ladder milestones;
    int64_t base;
    int64_t percent;
    int64_t fallback;  // the target shown once the ladder is climbed
};

// Goals 0, 1, 2, 3, 4, 6 and 7 climb plain ladders; 5 (rank), 8 (rounds in a row), 9 and 10
// have rules of their own.
const std::map<int, Goal>& Plain() {
    static const std::map<int, Goal> goals = {
        {0, {{1, 5, 10, 20, 30, 40, 50, 75, 100, 150, 200, 250, 300, 400, 500, 1000}, 10000, 100, 1}},
        {1, {{0, 25, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000}, 5000, 20, 25}},
        {2, {{0, kM, 10 * kM, 50 * kM, 100 * kM, 200 * kM, 500 * kM, kB, 10 * kB, 100 * kB, 500 * kB}, 50000, 20, kM}},
        {3, {{0, 5, 10, 24, 50}, 100000, 20, 5}},
        {4, {{0, 50, 100, 500, 1000, 2000, 5000}, 10000, 30, 0}},
        {6, {{0, 10, 20, 40, 70, 100, 200, 500, 1000, 2000, 5000}, 20000, 50, 10}},
        {7, {{0, 5, 10, 20, 50, 100, 500}, 20000, 50, 500}},
    };
    return goals;
}
// Descends because a better rank is a smaller number; the closing 0 is the target left after rank
// 1 is collected and marks the ladder as climbed.
const Ladder kRank = {500, 250, 100, 50, 25, 10, 5, 3, 2, 1, 0};
// The leading -1 puts 10 at index 1, so its reward is already raised once: 10000 at 100 percent
// gives 20000 for 10 rounds and 40000 for 30.
const Ladder kRounds = {-1, 10, 30, 60, 100, 200, 500};

int64_t Counter(int goal) {
    const RewardData& d = GameRewards::RewardsTaskVariable;
    switch (goal) {
        case 0: return LocalPlayer::level;
        case 1: return d.RoundCount;
        case 2: return d.Bet;
        case 3: return GameRewards::UnlockedTables();
        case 4: return d.ScoreHighCount;
        case 6: return d.MaxBetCount;
        case 7: return d.GiftCount;
        case 8: return d.RoundRowcount;
        case 9: return int64_t{d.Tab1} + int64_t{d.Tab2} + int64_t{d.Tab3};
        default: return 0;
    }
}

// Returns a reference so that SetRewards can move the target in place. The default case resets its
// scratch value to -1, so a write through it cannot carry over to a later call.
int64_t& Target(int goal) {
    RewardPreviousTask& p = GameRewards::Rewardprevious;
    static int64_t none = -1;
    switch (goal) {
        case 0: return p.LevelToset;
        case 1: return p.playGamesnum;
        case 2: return p.Betamount;
        case 3: return p.unlockcount;
        case 4: return p.scorehigh;
        case 6: return p.maxbetround;
        case 7: return p.giftcount;
        case 8: return p.playfrorounds;
        default: return none = -1;
    }
}

std::string Text(int goal, int64_t target) {
    const std::string t = std::to_string(target);
    switch (goal) {
        case 0: return "Reach level " + t;
        case 1: return "Play for " + t + " rounds";
        case 2: return "Bet " + CSharpExtensions::ToKMB(target) + " on table(Tournament and Multiplayer only).";
        case 3: return "Unlock " + t + " rooms.";
        case 4: return "Get highest score on table in " + t + " rounds.";
        case 5: return "Rank " + t + " on  weekly leaderboard.";
        case 6: return "Max bet for " + t + " rounds.";
        case 7: return "Send/Ask for " + t + " gifts.";
        case 8: return "Play for " + t + " rounds on single table in a row.";
        case 9: return "Play on all tournament tables.";
        default: return "Create private room and play.";
    }
}

// A value missing from the ladder counts as index 0, which leaves the reward at its base.
int64_t IndexOf(const Ladder& ladder, int64_t value) {
    const auto it = std::find(ladder.begin(), ladder.end(), value);
    return it == ladder.end() ? 0 : it - ladder.begin();
}

}  // namespace

void GameRewards::Load() {
    RewardsTaskVariable = {};
    RewardStatusEnum = {};
    Rewardprevious = {};
    playerStats = {};
    if (!LocalPlayer::rewarddata.empty()) json::FromJsonOverwrite(LocalPlayer::rewarddata, RewardsTaskVariable);
    if (!LocalPlayer::rewardsatus.empty()) json::FromJsonOverwrite(LocalPlayer::rewardsatus, RewardStatusEnum);
    if (!LocalPlayer::rewardprevious.empty()) json::FromJsonOverwrite(LocalPlayer::rewardprevious, Rewardprevious);
    if (!LocalPlayer::playerstats.empty()) json::FromJsonOverwrite(LocalPlayer::playerstats, playerStats);
}

void GameRewards::Store() {
    LocalPlayer::rewarddata = json::ToJson(RewardsTaskVariable);
    LocalPlayer::rewardsatus = json::ToJson(RewardStatusEnum);
    LocalPlayer::rewardprevious = json::ToJson(Rewardprevious);
    LocalPlayer::playerstats = json::ToJson(playerStats);
}

void GameRewards::GetRewardData() { Load(); }

// Loading first means the profile's texts win: a change made only in the in-memory records is
// dropped, not saved.
void GameRewards::SaveRewardData() {
    Load();
    Store();
    GameVar::LogString("reward string 1:" + LocalPlayer::rewarddata);
    GameVar::LogString("reward string status 1" + LocalPlayer::rewardsatus);
    LocalPlayer::SaveLocalPlayer();
}

// The reference points into the static record, so it outlives a Load, but Load replaces the value
// behind it. Goal 0 maps to task1, and a goal out of range is clamped to the nearest end.
Status& GameRewards::StatusRef(int goal) {
    RewardStatus& s = RewardStatusEnum;
    Status* all[] = {&s.task1, &s.task2, &s.task3, &s.task4,  &s.task5,  &s.task6,
                     &s.task7, &s.task8, &s.task9, &s.task10, &s.task11, &s.task12};
    return *all[std::clamp(goal, 0, 11)];
}

GameRewards::Status GameRewards::StatusOf(int goal) {
    Load();
    return StatusRef(goal);
}

int64_t GameRewards::UnlockedTables() {
    const int64_t level = LocalPlayer::level;
    return std::count_if(SinglePlayerTables::UnlocAt.begin(), SinglePlayerTables::UnlocAt.end(),
                         [level](int64_t at) { return at <= level; });
}

// Compounds in whole chips, multiplying before dividing so the percentage is not truncated away.
// Base 5000, 20 percent and index 3 take two steps without dontdecrease, 5000 to 6000 to 7200, and
// a third to 8640 with it. A count of zero or below returns the base.
int64_t GameRewards::GetIncrementValue(int64_t basevalue, int64_t percentincrement, int64_t rewardcount,
                                       bool dontdecrease) {
    int64_t n = dontdecrease ? rewardcount : rewardcount - 1;
    for (; n > 0; --n) basevalue += percentincrement * basevalue / 100;
    return basevalue;
}

std::map<int, std::string> GameRewards::SetRewards() {
    Load();
    RewardsTask.clear();
    RewardValues.clear();
    RewardTargets.clear();
    for (int goal = 0; goal < kGoals; ++goal) {
        Status& s = StatusRef(goal);
        int64_t shown = 0, reward = 0;
        if (const auto plain = Plain().find(goal); plain != Plain().end()) {
            const Goal& g = plain->second;
            int64_t& t = Target(goal);
            // A goal moves on only once its milestone is collected: a milestone reached between
            // two checks is never skipped.
            if (t < 0 || s == Status::Collected) {
                const int64_t counter = Counter(goal);
                bool found = false;
                // The new target is the upper end of the range holding the counter: goal 1 at 130
                // rounds lies between 100 and 200 and gets 200. Past the last milestone no range
                // matches, and a collected goal stays collected.
                for (size_t j = 0; j + 1 < g.milestones.size(); ++j)
                    if (g.milestones[j] <= counter && counter < g.milestones[j + 1]) {
                        t = g.milestones[j + 1];
                        s = Status::NotComplete;
                        found = true;
                        break;
                    }
                if (!found && t < 0) t = -1;
            }
            // The status is still Collected only if the search found no next milestone; the
            // fallback is then shown and priced, while the stored target is left alone.
            shown = t < 0 || (s == Status::Collected) ? g.fallback : t;
            reward = GetIncrementValue(g.base, g.percent, IndexOf(g.milestones, shown), false);
        } else if (goal == 5) {
            int32_t& t = Rewardprevious.ranktoset;
            // A completed rank goal keeps its target until it is collected. Otherwise an unset
            // target starts at 500 and a collected one drops to the next smaller entry, 500 to
            // 250; after 1 it becomes 0 and the status stays Collected.
            if (!(s == Status::Complete && t >= 0)) {
                if (t < 0) t = 500;
                if (s == Status::Collected) {
                    const auto it = std::find_if(kRank.begin(), kRank.end(), [&](int64_t m) { return m < t; });
                    t = static_cast<int32_t>(it == kRank.end() ? 0 : *it);
                }
                if (t != 0) s = Status::NotComplete;
            }
            shown = t == 0 ? 1 : t;
            reward = GetIncrementValue(20000, 50, IndexOf(kRank, shown), true);
        } else if (goal == 8) {
            int64_t& t = Rewardprevious.playfrorounds;
            if (t < 0 || s == Status::Collected) {
                const auto it = std::find_if(kRounds.begin(), kRounds.end(), [&](int64_t m) { return m > t; });
                // After the last milestone the goal stays collected.
                if (t < 0 || it != kRounds.end()) {
                    t = t < 0 ? 10 : *it;
                    s = Status::NotComplete;
                    // The count restarts with the new target, so rounds played for the previous
                    // milestone do not count towards the next.
                    RewardsTaskVariable.RoundRowcount = 0;
                }
            }
            shown = t;
            reward = GetIncrementValue(10000, 100, IndexOf(kRounds, shown), true);
        } else {
            // Goals 9 and 10 have one fixed target, and nothing here resets their status, so
            // collecting them is final.
            shown = goal == 9 ? 3 : 1;
            reward = goal == 9 ? 30000 : 100000;
        }
        RewardTargets[goal] = shown;
        RewardsTask[goal] = Text(goal, shown);
        RewardValues[goal] = reward;
    }
    Store();
    return RewardsTask;
}

// Loads right before changing the rank because the reply comes later: counters stored in the
// meantime survive when Store writes the whole record back.
bool GameRewards::OnRankArrived(const json::Json& reply) {
    Load();
    std::optional<int64_t> rank;
    std::string text;
    if (reply.is_object() && reply.contains("message") && reply["message"].is_string()) {
        text = reply["message"].get<std::string>();
        rank = stored::ParseInt64(text);
    }
    // The upper bound keeps the cast to int32_t below lossless.
    if (!rank || *rank < 0 || *rank > std::numeric_limits<int32_t>::max()) {
        GameVar::LogString("weekly rank not read from \"" + text.substr(0, 40) + "\"; kept " +
                           std::to_string(RewardsTaskVariable.rank));
        return false;
    }
    RewardsTaskVariable.rank = static_cast<int32_t>(*rank);
    Store();
    return true;
}

std::vector<int> GameRewards::CheckforRewardStatus() {
    // The reply may come after this check, so goal 5 is judged by the rank stored when Load runs;
    // a later one counts at the next check.
    if (CoreWebAPI* api = CoreWebAPI::instance; api && !LocalPlayer::serverID.empty())
        api->StartCoroutine(api->OtherUserData(LocalPlayer::serverID, [] { OnRankArrived(GameVar::PlayerData); }));
    Load();
    CompletedRewads.clear();
    const RewardData& d = RewardsTaskVariable;
    for (int goal = 0; goal < kGoals; ++goal) {
        Status& s = StatusRef(goal);
        // A goal already Complete is tested again. If its condition no longer holds, it is left
        // out of the list but stays Complete and can still be collected.
        if (s == Status::Collected) continue;
        bool met = false;
        if (goal == 5) {
            // Smaller is better: a target of 250 is met by rank 180 but not by rank 300, and rank
            // 0 means none.
            met = d.rank != 0 && Rewardprevious.ranktoset >= d.rank;
        } else if (goal == 9) {
            met = Counter(9) >= 3;
        } else if (goal == 10) {
            met = d.Privateroom;
        } else {
            const int64_t t = Target(goal);
            met = t >= 0 && Counter(goal) >= t;
        }
        if (!met) continue;
        s = Status::Complete;
        CompletedRewads.push_back(goal);
    }
    Store();
    return CompletedRewads;
}

std::pair<std::string, std::string> GameRewards::GetProgressText(int index) {
    if (index == 5 || index == 10) return {"nobar", "0"};
    const auto it = RewardTargets.find(index);
    const int64_t target = it == RewardTargets.end() ? 1 : it->second;
    const int64_t counter = Counter(index);
    std::string text = index == 2 ? CSharpExtensions::ToKMB(counter) + "/" + CSharpExtensions::ToKMB(target)
                                  : std::to_string(counter) + "/" + std::to_string(target);
    // A target of 0 gives a full bar instead of a division by zero. A counter past its target
    // fills only to 1, although the text still shows, say, 30/25.
    const double fill = target <= 0 ? 1.0 : std::min(1.0, static_cast<double>(counter) / static_cast<double>(target));
    return {text, std::to_string(std::max(0.0, fill))};
}

std::pair<std::string, bool> GameRewards::Collect(int goal) {
    if (goal < 0 || goal >= kGoals) return {"", false};
    const Status status = StatusOf(goal);
    if (status == Status::Collected) return {"You have already Completed this task", false};
    if (status == Status::NotComplete) return {"This task is not yet complete", false};
    // The goal is Complete here, so SetRewards leaves its target alone and the amount belongs to
    // the milestone reached, not the next one.
    SetRewards();  // the reward of the milestone as it stands
    const int64_t amount = RewardValues[goal];
    // The callback loads afresh so that the mark is added to the records as the profile holds them
    // then. The stored Collected status is what makes a repeated Collect refuse to pay.
    rewards::PayPrize(amount, [goal] {
        Load();
        StatusRef(goal) = Status::Collected;
        ++playerStats.RewardNo;
        Store();
    });
    return {"You have recieved $" + std::to_string(amount) + " chips", true};
}

namespace {

class RewardsTrack final : public RewardsTrackStore {
public:
    void GetRewardData() override { GameRewards::GetRewardData(); }
};

}  // namespace

void GameRewards::Register() {
    // Static because its address is handed over and has to stay valid after Register returns.
    static RewardsTrack track;
    PlatformServices::SetRewardsTrack(&track);
    reward_counters::completedGoals = [] {
        SetRewards();
        std::vector<std::string> texts;
        // A goal that is met but not yet collected is reported again on later calls.
        for (int goal : CheckforRewardStatus()) texts.push_back(RewardsTask[goal]);
        return texts;
    };
}

}  // namespace sicbo
