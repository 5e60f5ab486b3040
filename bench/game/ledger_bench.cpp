// Round settlement at the shared tables with the ledger's records against settlement without
// them, in the same run: ROOMS rooms of four people each play rounds on a simulated clock
// (every person stakes once a round), once with no account book and once with the web API's
// book, its records going to a real web API (SQLite in a temporary folder) on loopback.
// Prints the rounds per second of each pass and their ratio, and how long the web API took
// to have every record.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "server/api/api_server.h"
#include "server/game/account_book.h"
#include "server/game/room.h"

namespace {

using namespace sicbo;
using namespace sicbo::server::game;
using Clock = std::chrono::steady_clock;

class NullLink final : public PlayerLink {
public:
    void Deliver(Text) override {}
    void LeftRoom(const void*) override {}
};

struct Pass {
    double roundsPerSecond = 0;
    int64_t rounds = 0;
};

// Plays `roundsEach` rounds in every room; ids are the accounts' ids, four to a room.
Pass Play(const GameServerSettings& settings, int rooms, int roundsEach, AccountBook* book) {
    Metrics metrics;
    std::vector<std::unique_ptr<Room>> all;
    auto link = std::make_shared<NullLink>();
    TimePoint now{};
    for (int r = 0; r < rooms; ++r) {
        RoomConfig config;
        config.table = settings.rooms[1];
        config.bots = false;
        RoomDeps deps;
        deps.settings = &settings;
        deps.metrics = &metrics;
        deps.book = book;
        deps.roundKeyPrefix = "bench/" + std::to_string(r) + "/";
        all.push_back(std::make_unique<Room>(config, deps));
        for (int s = 0; s < 4; ++s) {
            PlayerInfo info;
            info.server_id = std::to_string(r * 4 + s + 1);
            info.name = "p";
            info.level = 1;
            info.balance = 1000000000;
            all.back()->SeatPlayer(info, link, now);
        }
    }
    const int64_t target = static_cast<int64_t>(rooms) * roundsEach;
    std::vector<int> staked(static_cast<size_t>(rooms), -1);
    auto start = Clock::now();
    while (metrics.roundsPlayed.load() < target) {
        now += std::chrono::milliseconds(500);
        for (int r = 0; r < rooms; ++r) {
            Room& room = *all[static_cast<size_t>(r)];
            room.Advance(now);
            if (room.phase() == RoundPhase::Betting && staked[static_cast<size_t>(r)] != room.secondsLeft()) {
                staked[static_cast<size_t>(r)] = room.secondsLeft();
                if (room.secondsLeft() == settings.round.bettingSeconds) {
                    for (const auto& seat : room.seats())
                        if (seat.occupied) room.Bet(seat.info.server_id, link.get(), "big", 100);
                }
            }
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return Pass{static_cast<double>(metrics.roundsPlayed.load()) / seconds, metrics.roundsPlayed.load()};
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

}  // namespace

int main() {
    const int rooms = EnvInt("ROOMS", 500);
    const int roundsEach = EnvInt("ROUNDS", 20);
    GameServerSettings settings = DefaultGameServerSettings();
    settings.round = {3, 0.5, 1.0, 0.5};
    settings.idleSeatRounds = 0;

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("sicbo-ledger-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string key = "service-key-of-the-ledger-bench";
    server::ApiServerConfig c;
    c.http.address = "127.0.0.1";
    c.http.port = 0;
    c.store.dataDir = dir.string();
    c.api.serviceKey = key;
    c.boardRefreshSeconds = 0;
    auto api = std::make_unique<server::ApiServer>(c);
    std::string error;
    if (!api->Start(&error)) {
        std::fprintf(stderr, "ledger_bench: the web API did not start: %s\n", error.c_str());
        return 1;
    }
    std::vector<store::NewAccount> accounts(static_cast<size_t>(rooms) * 4);
    for (size_t i = 0; i < accounts.size(); ++i) {
        accounts[i].keyHash = "bench-" + std::to_string(i);
        accounts[i].session = store::SessionWrite{"p", 1000000000, 0, "{}", 1};
    }
    api->store().CreateAccounts(accounts);

    const Pass without = Play(settings, rooms, roundsEach, nullptr);
    auto book = MakeWebApiBook(api->baseUrl(), key, 3000, 600.0);
    const Pass with = Play(settings, rooms, roundsEach, book.get());
    const double ratio = with.roundsPerSecond / without.roundsPerSecond;
    // The ratio first: the web API may take a while to hold every record.
    std::printf("settlement with the ledger's records: %.1f%% of the rounds per second without (target: above 90%%)\n",
                ratio * 100.0);
    std::fflush(stdout);
    auto drainStart = Clock::now();
    while (book->pendingRecords() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double drain = std::chrono::duration<double>(Clock::now() - drainStart).count();
    std::printf(
        "{\"rooms\":%d,\"rounds\":%lld,\"without_ledger_rounds_per_s\":%.0f,\"with_ledger_rounds_per_s\":%.0f,"
        "\"ratio\":%.3f,\"records\":%lld,\"records_drained_after_s\":%.2f,\"records_per_s\":%.0f}\n",
        rooms, static_cast<long long>(with.rounds), without.roundsPerSecond, with.roundsPerSecond, ratio,
        static_cast<long long>(with.rounds * 4), drain,
        static_cast<double>(with.rounds * 4) / (static_cast<double>(with.rounds) / with.roundsPerSecond + drain));
    book.reset();
    api.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
