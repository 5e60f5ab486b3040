/*
 * Turns table events into updates of the profile's JSON records. Each handler hands a small edit
 * to Change, which parses the text held in LocalPlayer, applies the edit and writes the whole
 * record back as text. Only memory changes here; the store sees it at the next SaveLocalPlayer.
 */
#include "player/reward_counters.h"

#include <algorithm>

#include "common/json_record.h"
#include "player/local_player.h"
#include "player/records.h"
#include "rules/settlement.h"

namespace sicbo::reward_counters {
namespace {

// R is named by the caller, as it cannot be deduced. An empty text leaves the record at its
// defaults, so the first event creates it.
template <class R, class F>
void Change(std::string& text, F&& change) {
    R record;
    if (!text.empty()) json::FromJsonOverwrite(text, record);
    change(record);
    text = json::ToJson(record);
}

int64_t Add(int64_t a, int64_t b) { return rules::SaturatingAdd(a, b); }

}  // namespace

void OnRoundPlayed(bool multiplayer, int64_t roundsInARow) {
    // Only read here. Without a stored record playfrorounds stays -1, and the > 0 test below then
    // leaves RoundRowcount alone.
    RewardPreviousTask previous;
    if (!LocalPlayer::rewardprevious.empty()) json::FromJsonOverwrite(LocalPlayer::rewardprevious, previous);
    Change<RewardData>(LocalPlayer::rewarddata, [&](RewardData& d) {
        d.RoundCount = Add(d.RoundCount, 1);
        // With a target of 5, a run of 4 changes nothing, while runs of 5 and 6 store 5 and 6.
        if (multiplayer && previous.playfrorounds > 0 && roundsInARow >= previous.playfrorounds)
            d.RoundRowcount = roundsInARow;
    });
    if (multiplayer) Change<PlayerStatistics>(LocalPlayer::playerstats, [](PlayerStatistics& s) { ++s.TRoundNo; });
}

void OnMultiplayerBet(int64_t totalBet, int64_t upperLimit) {
    if (totalBet <= 0) return;
    Change<RewardData>(LocalPlayer::rewarddata, [&](RewardData& d) {
        d.Bet = Add(d.Bet, totalBet);
        // A limit of 0 or less counts no round as a maximum bet.
        if (upperLimit > 0 && totalBet >= upperLimit) ++d.MaxBetCount;
    });
    Change<PlayerStatistics>(LocalPlayer::playerstats, [&](PlayerStatistics& s) {
        s.TBetAmt = Add(s.TBetAmt, totalBet);
        s.MaxBetNo = std::max(s.MaxBetNo, totalBet);
    });
}

void OnMultiplayerWin(int64_t win) {
    if (win <= 0) return;
    Change<PlayerStatistics>(LocalPlayer::playerstats, [&](PlayerStatistics& s) {
        s.TwinAmt = Add(s.TwinAmt, win);
        s.MaxWinNo = std::max(s.MaxWinNo, win);
    });
}

void OnHighestBetRound() {
    Change<RewardData>(LocalPlayer::rewarddata, [](RewardData& d) { d.ScoreHighCount = Add(d.ScoreHighCount, 1); });
}

void OnMultiplayerVisit(bool tournament) {
    Change<PlayerStatistics>(LocalPlayer::playerstats, [&](PlayerStatistics& s) {
        if (tournament)
            ++s.TourPlayNo;
        else
            ++s.MpPlayedNo;
    });
}

// Calling an empty std::function would throw, hence the test.
std::vector<std::string> CompletedGoalTexts() { return completedGoals ? completedGoals() : std::vector<std::string>{}; }

}  // namespace sicbo::reward_counters
