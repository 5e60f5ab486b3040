/*
 * Matches a winning bet key against the active slot-3 task and raises the profile's flag on a
 * match; a later spot that does not match leaves the flag raised.
 */
#include "player/daily_task_counters.h"

#include "player/local_player.h"

namespace sicbo::daily_tasks {
namespace {

bool Starts(std::string_view key, std::string_view prefix) {
    // Strictly longer than the prefix, so a bare "trible" completes task 6 but not task 7.
    return key.size() > prefix.size() && key.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool SpotCompletes(int task, std::string_view betKey) {
    switch (task) {
        case 5: return Starts(betKey, "double");
        case 6: return betKey == "trible" || Starts(betKey, "trible");
        case 7: return Starts(betKey, "trible");
        case 8: return Starts(betKey, "total");
        default: return false;
    }
}

void NoteWinningSpot(std::string_view betKey) {
    if (SpotCompletes(LocalPlayer::activetask3, betKey)) LocalPlayer::dailybetspottask3 = true;
}

}  // namespace sicbo::daily_tasks
