#pragma once
// How much an upload may gain with no ledger entry explaining it: the single-player rounds it
// reports since the previous upload, each at the largest gain the highest table open to the
// account's level allows, and one more such round for the chips the game pays outside a round
// (rewards, level-ups, a fresh profile's opening chips). An upload past it flags the account:
// no player gets there by luck. The derivation is in server/api/README.md.
#include <cstdint>

#include "webapi/records.h"

namespace sicbo::server {

// previous: the profile of the account's previous upload (a default one before the first).
int64_t UploadGainLimit(const webapi::UserSession& previous, const webapi::UserSession& upload);

// The rounds counter of a session's rewards record (`_rewarddata`, RoundCount); 0 when absent.
int64_t ReportedRounds(const webapi::UserSession& session);

}  // namespace sicbo::server
