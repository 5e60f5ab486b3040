// Throughput and tail latency of the web API on loopback, each figure beside a trivial
// endpoint of the same server measured in the same run:
//   health      GET /health (the baseline: routing and HTTP only)
//   board       GET /userleaderboard/7/{id} over a store of --accounts accounts
//   upload      PATCH /usersession/{id} (durable write, ranking update)
//   side        health and board clients at once, half each: the ratio of their p99s is
//               the figure the target is about
//   mixed       board and upload clients at once (the board's cached rows are rebuilt
//               whenever an upload reaches its top)
//   register    POST /usercreate (a new account, its key and its ledger entry, durable), on
//               the SQLite store as shipped (registrations waiting for the writer commit
//               together) and, in turns with it, on a second server of the same build whose
//               store commits each registration on its own (the baseline)
// Targets: board p99 within 2x the health p99; 10,000 registrations a second.
// Each line also gives the cores the whole process kept busy (clients included).
//
//   api_bench [--accounts 100000] [--clients 64] [--seconds 3] [--board-size 100] [--db URL] [--data DIR]
//             [--turns 2] [--phases all|registrations]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

#include "common/json_record.h"
#include "common/settings.h"
#include "server/api/account_keys.h"
#include "server/api/api_server.h"
#include "server/api/http_fetch.h"
#include "webapi/records.h"

namespace {

using Clock = std::chrono::steady_clock;
using sicbo::server::HttpConnection;

struct Options {
    int accounts = 100000;
    int clients = 64;
    double seconds = 3.0;
    int maxRequestsPerClient = 200000;
    int boardSize = 100;
    int turns = 2;                   // registration turns of each store
    bool registrationsOnly = false;  // --phases registrations
    std::string db, data;
};

struct Result {
    std::string name;
    size_t requests = 0, failures = 0;
    double seconds = 0, p50 = 0, p99 = 0;
    double cores = 0;  // CPU seconds of the whole process per second of the phase
};

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// One kind of request, sent by `clients` threads for a fixed time (or count), each on its own
// kept-alive connection.
using MakeRequest = std::function<sicbo::server::FetchResult(HttpConnection&, std::mt19937&)>;

Result RunPhase(const std::string& name, uint16_t port, int clients, double seconds, int maxPerClient,
                const MakeRequest& make) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::atomic<size_t> failures{0};
    const double cpuStart = CpuSeconds();
    auto start = Clock::now();
    auto end = start + std::chrono::duration<double>(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            HttpConnection conn("127.0.0.1", port, 10000);
            std::mt19937 rng(static_cast<unsigned>(c * 7919 + 1));
            auto& mine = latencies[static_cast<size_t>(c)];
            mine.reserve(20000);
            for (int i = 0; i < maxPerClient && Clock::now() < end; ++i) {
                auto t0 = Clock::now();
                auto r = make(conn, rng);
                auto t1 = Clock::now();
                if (!r.ok || r.status != 200) ++failures;
                mine.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            }
        });
    }
    for (auto& t : threads) t.join();
    Result res;
    res.name = name;
    res.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    res.cores = (CpuSeconds() - cpuStart) / res.seconds;
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    res.requests = all.size();
    res.failures = failures;
    if (!all.empty()) {
        res.p50 = all[all.size() / 2];
        res.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return res;
}

void Print(const Result& r) {
    std::printf("%-22s %9zu req %9.0f req/s   p50 %7.0f us   p99 %7.0f us   %4.2f cores   failures %zu\n",
                r.name.c_str(), r.requests, r.requests / r.seconds, r.p50, r.p99, r.cores, r.failures);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--accounts")
            o.accounts = std::max(1, std::atoi(v.c_str()));
        else if (a == "--clients")
            o.clients = std::max(1, std::atoi(v.c_str()));
        else if (a == "--seconds")
            o.seconds = std::max(0.2, std::atof(v.c_str()));
        else if (a == "--board-size")
            o.boardSize = std::max(1, std::atoi(v.c_str()));
        else if (a == "--db")
            o.db = v;
        else if (a == "--data")
            o.data = v;
        else if (a == "--turns")
            o.turns = std::max(1, std::atoi(v.c_str()));
        else if (a == "--phases" && (v == "all" || v == "registrations"))
            o.registrationsOnly = v == "registrations";
        else {
            std::cerr << "usage: api_bench [--accounts N] [--clients N] [--seconds S] [--board-size N] [--db URL] "
                         "[--data DIR] [--turns N] [--phases all|registrations]\n";
            return 2;
        }
    }
    std::filesystem::path temp;
    if (o.db.empty() && o.data.empty()) {
        temp = std::filesystem::temp_directory_path() / ("sicbo_api_bench_" + std::to_string(getpid()));
        o.data = temp.string();
    }

    // The server as the settings configure it, on a free port and a store of its own.
    auto config = sicbo::server::ApiConfigFromSettings(sicbo::Settings::Global());
    config.http.address = "127.0.0.1";
    config.http.port = 0;
    config.store.url = o.db;
    config.store.dataDir = o.data;
    config.boardRefreshSeconds = 0;
    config.api.boardSize = static_cast<size_t>(o.boardSize);
    config.social = sicbo::server::MakeRefusingSocialCheck();
    config.api.registrations = {};  // every client is 127.0.0.1: no pacing per address

    // Seed the store before the server loads its ranking.
    constexpr int kKeyed = 1000;  // accounts whose keys the upload clients hold
    std::vector<std::pair<int64_t, std::string>> keyed;
    std::vector<int64_t> ids;
    {
        auto store = sicbo::store::OpenStore(config.store);
        std::mt19937_64 rng(42);
        auto seedStart = Clock::now();
        int64_t now = static_cast<int64_t>(std::time(nullptr));
        sicbo::webapi::UserSession profile;
        profile.appid = "7";
        profile.level = "12";
        profile.userstats = R"({"TRoundNo":120,"TBetAmt":50000,"TwinAmt":61000,"Winrate":"52"})";
        std::vector<std::string> keys;
        for (int done = 0; done < o.accounts;) {
            std::vector<sicbo::store::NewAccount> batch;
            for (int i = 0; i < 5000 && done < o.accounts; ++i, ++done) {
                std::string key = done < kKeyed ? sicbo::server::NewAccountKey() : "seed-" + std::to_string(done);
                if (done < kKeyed) keys.push_back(key);
                profile.username = "Player" + std::to_string(done);
                profile.balance = std::to_string(rng() % 10000000);
                profile.multibalance = std::to_string(rng() % 100000);
                batch.push_back({sicbo::server::KeyHash(key),
                                 {profile.username, std::stoll(profile.balance), std::stoll(profile.multibalance),
                                  sicbo::json::ToJson(profile), now}});
            }
            auto got = store->CreateAccounts(batch);
            ids.insert(ids.end(), got.begin(), got.end());
        }
        for (size_t i = 0; i < keys.size(); ++i) keyed.emplace_back(ids[i], keys[i]);
        std::printf("seeded %d accounts in %.1f s (%s)\n", o.accounts,
                    std::chrono::duration<double>(Clock::now() - seedStart).count(), store->Describe().c_str());
    }

    auto loadStart = Clock::now();
    sicbo::server::ApiServer server(config);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "api_bench: " << error << "\n";
        return 1;
    }
    std::printf("server up with its ranking in %.2f s; %d clients, %.1f s per phase\n\n",
                std::chrono::duration<double>(Clock::now() - loadStart).count(), o.clients, o.seconds);

    auto health = [](HttpConnection& c, std::mt19937&) { return c.Send("GET", "/health"); };
    auto board = [&](HttpConnection& c, std::mt19937& rng) {
        return c.Send("GET", "/userleaderboard/7/" + std::to_string(ids[rng() % ids.size()]));
    };
    auto upload = [&](HttpConnection& c, std::mt19937& rng) {
        const auto& [id, key] = keyed[rng() % keyed.size()];
        sicbo::webapi::UserSession s;
        s.appid = "7";
        s.username = "Uploader" + std::to_string(id);
        s.level = "20";
        s.balance = std::to_string(rng() % 10000000);
        s.multibalance = "0";
        return c.Send("PATCH", "/usersession/" + std::to_string(id), sicbo::json::ToJson(s),
                      {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}});
    };

    const uint16_t port = server.port();
    auto phase = [&](const std::string& name, int clients, const MakeRequest& make) {
        return RunPhase(name, port, clients, o.seconds, o.maxRequestsPerClient, make);
    };
    // Two kinds of request at once, half the clients each, so both see the same machine.
    auto sideBySide = [&](const std::string& a, const MakeRequest& ma, const std::string& b, const MakeRequest& mb) {
        Result ra, rb;
        std::thread other([&] { rb = phase(b, o.clients / 2, mb); });
        ra = phase(a, o.clients - o.clients / 2, ma);
        other.join();
        return std::make_pair(ra, rb);
    };

    RunPhase("warm-up", port, o.clients, 0.5, o.maxRequestsPerClient, health);
    std::vector<Result> results;
    if (!o.registrationsOnly) {
        results.push_back(phase("health", o.clients, health));
        results.push_back(phase("board", o.clients, board));
        results.push_back(phase("upload", o.clients, upload));
        auto [sideHealth, sideBoard] = sideBySide("side health", health, "side board", board);
        results.push_back(sideHealth);
        results.push_back(sideBoard);
        auto [mixedBoard, mixedUpload] = sideBySide("mixed board", board, "mixed upload", upload);
        results.push_back(mixedBoard);
        results.push_back(mixedUpload);
        for (const auto& r : results) Print(r);

        double alone = results[1].p99 / results[0].p99;
        double side = sideBoard.p99 / sideHealth.p99;
        std::printf("\nboard p99 / health p99: %.2f side by side, %.2f in separate phases (target <= 2.00): %s\n", side,
                    alone, side <= 2.0 ? "met" : "NOT met");
    }

    // Registrations. On the embedded SQLite store: two more servers of this build on fresh
    // stores of their own, one as shipped and one that commits every registration alone (the
    // baseline), in turns. On another store: the server above.
    auto registration = [](HttpConnection& c, std::mt19937&) {
        return c.Send("POST", "/usercreate", R"({"username":"Guest","appid":"7"})",
                      {{"Content-Type", "application/json"}});
    };
    std::unique_ptr<sicbo::server::ApiServer> shipped, oneByOne;
    if (o.db.empty()) {
        auto fresh = [&](const char* folder, bool group) {
            auto c = config;
            c.store.dataDir = (std::filesystem::path(o.data) / folder).string();
            c.store.groupCommit = group;
            auto s = std::make_unique<sicbo::server::ApiServer>(c);
            if (!s->Start(&error)) throw std::runtime_error(error);
            return s;
        };
        shipped = fresh("grouped", true);
        oneByOne = fresh("one-by-one", false);
    }
    const uint16_t registrationPort = shipped ? shipped->port() : port;
    std::printf("\n");
    std::vector<Result> grouped, single;
    for (int turn = 0; turn < o.turns; ++turn) {
        if (oneByOne) {
            single.push_back(RunPhase("register one by one", oneByOne->port(), o.clients, o.seconds,
                                      o.maxRequestsPerClient, registration));
            Print(single.back());
        }
        grouped.push_back(RunPhase(oneByOne ? "register grouped" : "register", registrationPort, o.clients, o.seconds,
                                   o.maxRequestsPerClient, registration));
        Print(grouped.back());
    }
    auto rate = [](const std::vector<Result>& rs) {
        size_t n = 0;
        double t = 0;
        for (const auto& r : rs) n += r.requests, t += r.seconds;
        return t > 0 ? static_cast<double>(n) / t : 0.0;
    };
    const double groupedRate = rate(grouped);
    if (oneByOne) {
        const double singleRate = rate(single);
        std::printf("\nregistrations/s: %.0f grouped, %.0f one by one (%.2fx)", groupedRate, singleRate,
                    singleRate > 0 ? groupedRate / singleRate : 0.0);
    } else {
        std::printf("\nregistrations/s: %.0f", groupedRate);
    }
    std::printf(" (target >= 10000): %s\n", groupedRate >= 10000 ? "met" : "NOT met");
    for (const auto& r : grouped) results.push_back(r);
    for (const auto& r : single) results.push_back(r);
    if (oneByOne) oneByOne->Stop();
    if (shipped) shipped->Stop();
    server.Stop();
    if (!temp.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(temp, ec);
    }
    size_t failures = 0;
    for (const auto& r : results) failures += r.failures;
    return failures == 0 ? 0 : 1;
}
