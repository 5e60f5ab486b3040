#include "multi/round_proof.h"

#include "common/fair_roll.h"
#include "common/json_record.h"
#include "net/zu_response.h"

namespace sicbo {

std::optional<RoundPledge> ReadPledge(const std::string& rawJson) {
    auto j = json::Parse(rawJson);
    if (!j || !j->is_object()) return std::nullopt;
    auto commit = j->find("ROLL_COMMIT");
    if (commit == j->end() || commit->is_null()) return std::nullopt;
    ZuResponse::RoundStartedMark started{};
    from_json(*j, started);
    return RoundPledge{started.ROUND_ID, started.ROLL_COMMIT};
}

ProofMark MarkOfRound(const std::optional<RoundPledge>& pledge, const ZuResponse::DiceRolledMark& rolled) {
    if (!pledge) return ProofMark::None;
    if (pledge->roundId != rolled.ROUND_ID) return ProofMark::Failed;
    const fair::Dice dice{rolled.DICE1, rolled.DICE2, rolled.DICE3};
    // Only a consistent round is verified; an empty commit (which the check takes for "not
    // proven") fails with the rest, since the round did pledge.
    return fair::CheckRound(pledge->commit, rolled.ROLL_SEED, rolled.ROUND_ID, dice) == fair::RoundProof::Consistent
               ? ProofMark::Verified
               : ProofMark::Failed;
}

}  // namespace sicbo
