#pragma once
// The leaderboard week: it starts on Monday at 00:00 in the server's local time zone (the TZ
// of the process) and lasts until the next Monday 00:00 (7 days, give or take a daylight-saving
// hour).
#include <cstdint>
#include <string>

namespace sicbo::server {

// Unix seconds of the Monday 00:00 that starts the week holding `now`.
int64_t WeekStart(int64_t now);
// "YYYY-MM-DD HH:MM:SS" in the server's local time zone.
std::string LocalDateTimeText(int64_t unixSeconds);

}  // namespace sicbo::server
