#pragma once
// What the tables tell the daily tasks besides the bet and win counters the ledger keeps.
#include <string_view>

namespace sicbo::daily_tasks {

// A winning spot paid at a table: the slot-3 task ("Win any double", "any triple", "specific
// triple", "a Sum of three bet") is done when the spot is of its kind.
void NoteWinningSpot(std::string_view betKey);
// Whether a winning spot of betKey completes slot-3 task `task` (5..8).
bool SpotCompletes(int task, std::string_view betKey);

}  // namespace sicbo::daily_tasks
