#pragma once
// The proof mark of a round in the shared table's history. "ROUND_STARTED" pledges the
// round's id and the commit to its seed before any bet; "DICE_ROLLED" shows the seed beside the
// dice. The table checks them itself with the rule both ends share (common/fair_roll.h).
#include <optional>
#include <string>

namespace sicbo {

namespace ZuResponse {
struct DiceRolledMark;
}

enum class ProofMark {
    None,      // no commit seen for the round (an older server, or a round joined late)
    Verified,  // the seed matches the commit and the dice and round id follow from it
    Failed,    // anything else: another seed, other dice, another round id, a malformed seed or commit
};

// What a "ROUND_STARTED" pledged.
struct RoundPledge {
    std::string roundId;
    std::string commit;  // as sent; "" when ROLL_COMMIT is there but not text (it then matches nothing)
};

// The pledge of a "ROUND_STARTED"; nothing when it carries no ROLL_COMMIT (or a null one) or does
// not parse.
std::optional<RoundPledge> ReadPledge(const std::string& rawJson);

// The mark of a rolled round, from the pledge of its start (nothing when none was seen).
ProofMark MarkOfRound(const std::optional<RoundPledge>& pledge, const ZuResponse::DiceRolledMark& rolled);

}  // namespace sicbo
