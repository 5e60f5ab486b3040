#pragma once
// The web API's counters, served as text at GET /metrics: requests by route and status
// class, those refused by the pacing (429), a latency histogram and the requests in flight.
// Atomics only: counting takes no lock on the request path.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace sicbo::server {

class ApiMetrics {
public:
    // The label of a request's route: its path's first segment when that is one of the API's
    // routes, "other" for anything else (the path itself is never a label).
    static std::string_view RouteOf(std::string_view target);

    // One answered request: its target (only its route is kept), its status and how long it took.
    void Record(std::string_view target, int status, double seconds);
    // Counts a request in flight for as long as it lives, whatever way its handler leaves.
    class InFlight {
    public:
        explicit InFlight(ApiMetrics& m) : m_(m) { m_.inFlight_.fetch_add(1, std::memory_order_relaxed); }
        ~InFlight() { m_.inFlight_.fetch_sub(1, std::memory_order_relaxed); }
        InFlight(const InFlight&) = delete;
        InFlight& operator=(const InFlight&) = delete;

    private:
        ApiMetrics& m_;
    };

    // "name value" lines; a request series only once it has counted something.
    std::string Text() const;

    static constexpr std::array<double, 6> kBucketSeconds = {0.001, 0.005, 0.025, 0.1, 0.5, 2.5};

private:
    static constexpr size_t kRoutes = 25;  // the routes of RouteOf, "other" last
    static constexpr size_t kClasses = 4;  // 2xx, 3xx, 4xx, 5xx (anything else counts as 5xx)
    std::array<std::atomic<int64_t>, kRoutes * kClasses> requests_{};
    std::atomic<int64_t> limited_{0};
    std::array<std::atomic<int64_t>, kBucketSeconds.size() + 1> buckets_{};  // the last: above every bound
    std::atomic<int64_t> microsSum_{0};
    std::atomic<int64_t> inFlight_{0};
};

}  // namespace sicbo::server
