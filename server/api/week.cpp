/*
 * Converts Unix seconds to local calendar time, either to find the week's start or to print it.
 */
#include "server/api/week.h"

#include <cstdio>
#include <ctime>

namespace sicbo::server {

int64_t WeekStart(int64_t now) {
    std::time_t t = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&t, &local);
    // tm_wday counts from Sunday as 0, so Monday gives 0 and Sunday gives 6.
    int daysSinceMonday = (local.tm_wday + 6) % 7;
    // The day may drop below 1; mktime carries it into the previous month.
    local.tm_mday -= daysSinceMonday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let the zone say whether that Monday is in summer time
    return static_cast<int64_t>(std::mktime(&local));
}

std::string LocalDateTimeText(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

}  // namespace sicbo::server
