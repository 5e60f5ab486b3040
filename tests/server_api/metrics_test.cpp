// The web API's GET /metrics: requests by route and status class, the pacing's refusals, the
// latency histogram and the requests in flight; never a path of the request itself.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "server/api/api_metrics.h"

namespace sicbo::testing {
namespace {

// The value of the line named `name` (labels included), or -1 when there is none.
double Value(const std::string& text, const std::string& name) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The space after the name keeps "sicbo_api_requests" from matching
        // "sicbo_api_requests_limited 1". The length is tested first so that the index stays
        // inside the line.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ' ')
            return std::stod(line.substr(name.size() + 1));
    }
    // No figure checked here is negative, so a missing line cannot pass for a count of 0.
    return -1;
}

// Each named line holds its value.
void ExpectFigures(const std::string& text, const std::vector<std::pair<std::string, double>>& figures) {
    for (const auto& [name, value] : figures) EXPECT_EQ(Value(text, name), value) << name << " in\n" << text;
}

TEST(ApiMetricsRoute, IsAKnownFirstSegmentOrOther) {
    // The match is exact: the query is cut off, but case is not folded, %68 is not decoded and a
    // longer word such as healthz does not count. The last case holds a quote and a line break
    // that would forge a line of figures if the target were copied into the label.
    const std::pair<const char*, const char*> cases[] = {
        {"/health", "health"},
        {"/operator/feedback?page=2", "operator"},
        {"/userleaderboard/7/3", "userleaderboard"},
        {"/usercreate?x=1", "usercreate"},
        {"/metrics", "metrics"},
        {"", "other"},
        {"health", "other"},
        {"/", "other"},
        {"//health", "other"},
        {"/Health", "other"},
        {"/%68ealth", "other"},
        {"/healthz", "other"},
        {"/health\"} 9\nsicbo_api_requests_limited", "other"},
    };
    for (const auto& [target, route] : cases) EXPECT_EQ(server::ApiMetrics::RouteOf(target), route) << target;
}

// Buckets are cumulative: each counts the durations up to its bound. 0.0005 and 0.001 give 2 at
// the first bound, 0.02 makes it 3 from 0.025 on, and 3.0 shows only in +Inf, which therefore
// equals the count.
TEST(ApiMetricsHistogram, PutsEachDurationInTheFirstBucketThatHoldsItAndCountsEveryOne) {
    server::ApiMetrics m;
    m.Record("/health", 200, 0.0005);
    m.Record("/health", 200, 0.001);  // a bound holds its own value
    m.Record("/health", 200, 0.02);
    m.Record("/health", 503, 3.0);  // above every bound
    const auto text = m.Text();
    ExpectFigures(text, {
                            {"sicbo_api_request_seconds_bucket{le=\"0.001\"}", 2},
                            {"sicbo_api_request_seconds_bucket{le=\"0.005\"}", 2},
                            {"sicbo_api_request_seconds_bucket{le=\"0.025\"}", 3},
                            {"sicbo_api_request_seconds_bucket{le=\"2.5\"}", 3},
                            {"sicbo_api_request_seconds_bucket{le=\"+Inf\"}", 4},
                            {"sicbo_api_request_seconds_count", 4},
                        });
    // 0.0005 + 0.001 + 0.02 + 3.0 = 3.0215. The sum is a floating-point figure read back from
    // text, so it is compared with a tolerance.
    EXPECT_NEAR(Value(text, "sicbo_api_request_seconds_sum"), 3.0215, 1e-5) << text;
    EXPECT_EQ(Value(text, "sicbo_api_requests{route=\"health\",status=\"2xx\"}"), 3) << text;
    EXPECT_EQ(Value(text, "sicbo_api_requests{route=\"health\",status=\"5xx\"}"), 1) << text;
}

class Metrics : public ApiTest {};

TEST_P(Metrics, CountRequestsByRouteAndClassWithoutTheKeyAndNeverShowTheirPath) {
    registrations = {2, 1};  // every attempt counts: the third is refused
    RestartServer();
    const char* const guest = R"({"username":"Guest","appid":"7"})";
    // Mixes markup, an encoded line break, parent directories and a quoted label, so that a piece
    // of the path copied into the figures would be found below.
    const std::string hostile = "/zzevil<script>%0d%0aInjected:1/../../etc/passwd?route=\"x\"";
    EXPECT_EQ(Call("GET", "/health").status, 200);
    EXPECT_EQ(Call("POST", "/usercreate", guest).status, 200);
    // Lacks the appid and gets a 400, yet it uses up the second of the two attempts, so the valid
    // request after it gets the 429.
    EXPECT_EQ(Call("POST", "/usercreate", R"({"username":"Guest"})").status, 400);
    EXPECT_EQ(Call("POST", "/usercreate", guest).status, 429);
    EXPECT_EQ(Call("GET", hostile).status, 404);

    // Open like the game server's: no operator key asked.
    auto r = Call("GET", "/metrics");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.headers["content-type"], "text/plain; charset=utf-8");
    const auto& text = r.body;
    // Five requests were sent. The two usercreate failures, 400 and 429, share the 4xx class, but
    // only the 429 counts as limited. In flight is 0 although this very request is still being
    // answered, because reading the metrics is left out.
    ExpectFigures(text, {
                            {"sicbo_api_requests{route=\"health\",status=\"2xx\"}", 1},
                            {"sicbo_api_requests{route=\"usercreate\",status=\"2xx\"}", 1},
                            {"sicbo_api_requests{route=\"usercreate\",status=\"4xx\"}", 2},
                            {"sicbo_api_requests{route=\"other\",status=\"4xx\"}", 1},
                            {"sicbo_api_requests_limited", 1},
                            {"sicbo_api_requests_in_flight", 0},
                            {"sicbo_api_request_seconds_count", 5},
                            {"sicbo_api_request_seconds_bucket{le=\"+Inf\"}", 5},
                        });
    // Looks for the pieces one by one, so that a partly escaped or shortened path is noticed too.
    for (const char* part : {"zzevil", "script", "Injected", "passwd", "route=\"x\""})
        EXPECT_EQ(text.find(part), std::string::npos) << part << " in\n" << text;
    // Every line is "name value" or "name{labels} value".
    std::istringstream lines(text);
    // rfind from position 0 is a test for the beginning of the line. Comment lines and blank lines
    // would fail it as well.
    std::string line;
    while (std::getline(lines, line)) EXPECT_EQ(line.rfind("sicbo_api_", 0), 0u) << line;

    // Reading the figures is not one of the requests they count.
    EXPECT_EQ(Value(Call("GET", "/metrics").body, "sicbo_api_request_seconds_count"), 5);
}

// Four threads send 25 requests each, so an update lost between them would leave a total below
// 100.
TEST_P(Metrics, CountEveryRequestOfManyAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread opens a connection of its own, so the requests can overlap instead of
            // queuing on a shared one.
            server::HttpConnection conn("127.0.0.1", server().port());
            for (int i = 0; i < kEach; ++i)
                if (conn.Send("GET", "/health").status == 200) answered++;
        });
    }
    for (auto& t : threads) t.join();
    // Stops if a request went unanswered, since the totals below would then be wrong for another
    // reason than the counting.
    ASSERT_EQ(answered.load(), kThreads * kEach);
    // Read after the join, when every request has had its answer, so in flight must be back at 0.
    const auto text = Call("GET", "/metrics").body;
    ExpectFigures(text, {
                            {"sicbo_api_requests{route=\"health\",status=\"2xx\"}", kThreads * kEach},
                            {"sicbo_api_request_seconds_count", kThreads * kEach},
                            {"sicbo_api_requests_in_flight", 0},
                        });
}

// Runs on sqlite alone, unlike the gift and ledger suites, which also run on postgresql.
INSTANTIATE_TEST_SUITE_P(Backends, Metrics, ::testing::Values(std::string("sqlite")), BackendName);

}  // namespace
}  // namespace sicbo::testing
