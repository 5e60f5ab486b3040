/*
 * Turns the rounds newly reported between two uploads into the most chips they could explain,
 * reading both counters from the sessions' rewards text.
 */
#include "server/api/upload_check.h"

#include <algorithm>
#include <climits>

#include "common/json_record.h"
#include "rules/chip_limits.h"
#include "webapi/text_forms.h"

namespace sicbo::server {

int64_t ReportedRounds(const webapi::UserSession& session) {
    auto record = json::Parse(session._rewarddata);
    if (!record || !record->is_object()) return 0;
    auto it = record->find("RoundCount");
    if (it == record->end() || !it->is_number_integer()) return 0;
    // A negative counter is raised to 0, so the subtraction in UploadGainLimit cannot overflow.
    return std::max<int64_t>(0, it->get<int64_t>());
}

int64_t UploadGainLimit(const webapi::UserSession& previous, const webapi::UserSession& upload) {
    const int64_t before = ReportedRounds(previous);
    const int64_t now = ReportedRounds(upload);
    // A counter that went down was started again (a profile reset on the device): it counts
    // from 0 since.
    const int64_t rounds = now >= before ? now - before : now;
    const int64_t level =
        std::max(webapi::ParseInt64(previous.level).value_or(1), webapi::ParseInt64(upload.level).value_or(1));
    int64_t limit = 0;
    // Counters 10 then 15 allow six gains; 40 then 3 allow four. INT64_MAX is tested first because
    // adding 1 to it would overflow.
    if (rounds == INT64_MAX || __builtin_mul_overflow(rounds + 1, rules::LargestRoundGain(level), &limit))
        return INT64_MAX;
    return limit;
}

}  // namespace sicbo::server
