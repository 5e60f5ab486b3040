#pragma once
// What the tables count for the rewards track, in the profile's reward records: rounds at
// both tables, chips bet and maximum-bet rounds at the shared table, the visits. The rewards
// track (which judges the goals) plugs in the texts of the goals that are collectable now, so
// a table can announce them.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sicbo::reward_counters {

// A round played at a single-player table or started at a multiplayer one: RoundCount +1;
// at a multiplayer table also TRoundNo +1, and the rounds in a row of this visit are copied
// into RoundRowcount once they reach the goal's target.
void OnRoundPlayed(bool multiplayer, int64_t roundsInARow = 0);
// A multiplayer round's total bet: Bet and TBetAmt grow, MaxBetNo keeps the largest, and
// MaxBetCount +1 when the total reached the table's upper limit.
void OnMultiplayerBet(int64_t totalBet, int64_t upperLimit);
// A multiplayer round's win: TwinAmt grows, MaxWinNo keeps the largest.
void OnMultiplayerWin(int64_t win);
// A multiplayer round in which the player's total bet was the highest at the table:
// ScoreHighCount +1.
void OnHighestBetRound();
// A multiplayer scene opened: MpPlayedNo or TourPlayNo +1.
void OnMultiplayerVisit(bool tournament);

// The texts of the goals that are collectable now (empty until the rewards track plugs in).
inline std::function<std::vector<std::string>()> completedGoals;
std::vector<std::string> CompletedGoalTexts();

}  // namespace sicbo::reward_counters
