/*
 * Counts answered requests in fixed arrays of atomics and prints them as metrics text. Record
 * turns the target and the status into one index, picks a latency bucket and adds to the counters;
 * Text reads them back with the same index formula. Loads and adds are relaxed, so a text produced
 * under load is not a snapshot of one instant.
 */
#include "server/api/api_metrics.h"

#include <cstdio>

namespace sicbo::server {
namespace {

// Every first segment the API answers (api_service.h), and "other".
constexpr std::array<std::string_view, 25> kRouteNames = {
    "health",
    "usercreate",
    "usersession",
    "userleaderboard",
    "tournleaderboard",
    "socialleaderboard",
    "tsocialleaderboard",
    "userfblogin",
    "useremaillogin",
    "creategift",
    "sendgift",
    "giftpatch",
    "feedback",
    "feedbackhistory",
    "otherplayer",
    "gameticket",
    "operator",
    "ads",
    "adpicture",
    "adevent",
    "console",
    "seatbalance",
    "tableround",
    "metrics",
    "other",
};
constexpr std::array<const char*, 4> kClassNames = {"2xx", "3xx", "4xx", "5xx"};

// Cuts the first path segment at the next "/" or "?": "/usersession?x=1" gives "usersession",
// index 2. A target without a leading slash, or with an unknown segment, gets the last index,
// "other", which keeps the number of series fixed whatever clients send.
size_t RouteIndex(std::string_view target) {
    if (target.empty() || target[0] != '/') return kRouteNames.size() - 1;
    target.remove_prefix(1);
    auto end = target.find_first_of("/?");
    auto first = target.substr(0, end);
    for (size_t i = 0; i + 1 < kRouteNames.size(); ++i)
        if (kRouteNames[i] == first) return i;
    return kRouteNames.size() - 1;
}

size_t ClassIndex(int status) {
    // 204 gives 0 and 404 gives 2; a status outside 200 to 499, such as 101, falls through to 3.
    if (status >= 200 && status < 500) return static_cast<size_t>(status / 100 - 2);
    return 3;
}

}  // namespace

std::string_view ApiMetrics::RouteOf(std::string_view target) { return kRouteNames[RouteIndex(target)]; }

void ApiMetrics::Record(std::string_view target, int status, double seconds) {
    // A new route needs both its name in the table and a larger kRoutes in the header; this stops
    // the build when they differ.
    static_assert(kRouteNames.size() == kRoutes && kClassNames.size() == kClasses);
    // One row of four classes per route: a 404 on "usersession" lands at 2 * 4 + 2 = 10.
    requests_[RouteIndex(target) * kClasses + ClassIndex(status)].fetch_add(1, std::memory_order_relaxed);
    // A 429 is counted here on top of its 4xx entry.
    if (status == 429) limited_.fetch_add(1, std::memory_order_relaxed);
    // Bounds are inclusive: 0.005 s stops at bucket 1, and 3 s passes all six bounds into bucket
    // 6.
    size_t bucket = 0;
    while (bucket < kBucketSeconds.size() && seconds > kBucketSeconds[bucket]) ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    // Kept as whole microseconds so that an integer atomic can hold the sum; Text divides it back
    // into seconds.
    microsSum_.fetch_add(static_cast<int64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string ApiMetrics::Text() const {
    std::string out;
    char line[160];
    for (size_t r = 0; r < kRoutes; ++r) {
        for (size_t c = 0; c < kClasses; ++c) {
            auto n = requests_[r * kClasses + c].load(std::memory_order_relaxed);
            if (n == 0) continue;
            std::snprintf(line, sizeof line, "sicbo_api_requests{route=\"%.*s\",status=\"%s\"} %lld\n",
                          static_cast<int>(kRouteNames[r].size()), kRouteNames[r].data(), kClassNames[c],
                          static_cast<long long>(n));
            out += line;
        }
    }
    out += "sicbo_api_requests_limited " + std::to_string(limited_.load(std::memory_order_relaxed)) + "\n";
    out += "sicbo_api_requests_in_flight " + std::to_string(inFlight_.load(std::memory_order_relaxed)) + "\n";
    // Cumulative buckets, as the histogram format has them.
    int64_t total = 0;
    for (size_t b = 0; b < buckets_.size(); ++b) {
        // Record raises a single bucket per request, so the running sum is made here: stored
        // counts 2, 3, 0 print as 2, 5, 5.
        total += buckets_[b].load(std::memory_order_relaxed);
        if (b < kBucketSeconds.size())
            std::snprintf(line, sizeof line, "sicbo_api_request_seconds_bucket{le=\"%g\"} %lld\n", kBucketSeconds[b],
                          static_cast<long long>(total));
        else
            std::snprintf(line, sizeof line, "sicbo_api_request_seconds_bucket{le=\"+Inf\"} %lld\n",
                          static_cast<long long>(total));
        out += line;
    }
    std::snprintf(line, sizeof line, "sicbo_api_request_seconds_sum %.6f\n",
                  static_cast<double>(microsSum_.load(std::memory_order_relaxed)) / 1e6);
    out += line;
    // Taken from the bucket sum and not from a counter of its own, so it equals the "+Inf" line
    // even while requests are being recorded.
    out += "sicbo_api_request_seconds_count " + std::to_string(total) + "\n";
    return out;
}

}  // namespace sicbo::server
