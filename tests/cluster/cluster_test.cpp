// The web API as several servers behind one address, and the game-server nodes on Redis, on
// the local cluster of scripts/cluster.sh: PostgreSQL, two web API servers, HAProxy in front,
// Redis and three game-server nodes. Each test starts a cluster of its own and stops it at
// the end.
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/json_record.h"
#include "server/api/http_fetch.h"
#include "server/store/store.h"
#include "tests/server_game/test_player.h"
#include "webapi/records.h"

namespace sicbo {
namespace {

// Start and stop both run this script, found through the source root set at build time.
const std::string kScript = std::string(SICBO_SOURCE_ROOT) + "/scripts/cluster.sh";

// An account as registration returns it; the key goes out as the bearer token of later calls.
struct Player {
    int64_t id = 0;
    std::string key;
};

// Starts the cluster through the script, keeps the variables it prints, and turns them into URLs,
// ports, pid files and a database connection for the tests. Calls go either through the front or
// straight to one web API server, which is how the tests compare the two.
class LocalCluster : public ::testing::Test {
protected:
    void SetUp() override {
        // Short rounds, so that a test sees one settled and the next one open within seconds.
        const std::string command =
            "SICBO_CLUSTER_BETTING_SECONDS=3 SICBO_CLUSTER_PAUSE_SECONDS=1 SICBO_SERVER_BIN='" SICBO_SERVER_BINARY
            "' bash '" +
            kScript + "' start";
        // The pipe carries only the script's standard output; its error output goes to the test's
        // own log.
        FILE* out = popen(command.c_str(), "r");
        ASSERT_NE(out, nullptr);
        char line[4096];
        while (std::fgets(line, sizeof line, out)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            // Other output is ignored. For "export A=b" the '=' is at 8, so the name is the one
            // character from 7 and the value starts at 9. Only the first '=' splits, so a value
            // may contain more of them.
            if (text.rfind("export ", 0) != 0) continue;
            auto eq = text.find('=');
            if (eq != std::string::npos) vars_[text.substr(7, eq - 7)] = text.substr(eq + 1);
        }
        const int status = pclose(out);
        // pclose gives a wait status, not an exit code. A script ended by a signal becomes -1 and
        // fails the check below.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == 77) GTEST_SKIP() << "haproxy cannot be installed on this machine (cluster.sh says why above)";
        ASSERT_EQ(code, 0) << "scripts/cluster.sh start failed (its messages are above)";
        // Looking up a missing name yields an empty string, so an absent variable would otherwise
        // surface much later as a broken URL or path.
        for (const char* name : {"SICBO_CLUSTER_API_URL", "SICBO_CLUSTER_API1_URL", "SICBO_CLUSTER_API2_URL",
                                 "SICBO_CLUSTER_PG_URL", "SICBO_CLUSTER_DIR", "SICBO_CLUSTER_GAME1_URL",
                                 "SICBO_CLUSTER_GAME2_URL", "SICBO_CLUSTER_GAME3_URL", "SICBO_CLUSTER_REDIS"}) {
            ASSERT_FALSE(vars_[name].empty()) << name << " was not printed";
        }
        front = vars_["SICBO_CLUSTER_API_URL"];
        servers = {vars_["SICBO_CLUSTER_API1_URL"], vars_["SICBO_CLUSTER_API2_URL"]};
    }
    void TearDown() override {
        // TearDown also runs after a skipped or failed SetUp; with no directory printed there is
        // nothing to stop.
        if (vars_["SICBO_CLUSTER_DIR"].empty()) return;
        const std::string command =
            "SICBO_CLUSTER_DIR='" + vars_["SICBO_CLUSTER_DIR"] + "' bash '" + kScript + "' stop";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Reads the cluster's PostgreSQL directly, so a test can check what was stored without relying
    // on a web API server's answer.
    std::unique_ptr<store::Store> Database() {
        store::StoreConfig config;
        config.url = vars_["SICBO_CLUSTER_PG_URL"];
        config.poolSize = 2;
        return store::OpenStore(config);
    }
    // Returns 0 when the file is missing or unreadable. Callers must check for a positive value
    // before kill(), because pid 0 would signal the test's own process group.
    pid_t PidOf(const std::string& name) {
        std::ifstream in(vars_["SICBO_CLUSTER_DIR"] + "/" + name + ".pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    // A request as a client at `address` sends it (HAProxy adds the peer it saw).
    static server::FetchResult Call(const std::string& base, const std::string& method, const std::string& target,
                                    const std::string& body, const std::string& address, const std::string& key = "") {
        // All calls come from this one process; this header is what makes them look like separate
        // clients to the per-address registration limit.
        server::HeaderList headers{{"X-Forwarded-For", address}};
        if (!key.empty()) headers.emplace_back("Authorization", "Bearer " + key);
        if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
        return server::Fetch(method, base + target, body, headers, 10000);
    }
    // Gives nullopt for a status other than 200, an unreadable reply or one without success. The
    // status is stored before those checks, so a caller can tell a 429 from other refusals.
    static std::optional<Player> Register(const std::string& base, const std::string& address, int* status = nullptr) {
        auto r = Call(base, "POST", "usercreate", R"({"username":"Guest","appid":"7"})", address);
        if (status) *status = r.status;
        auto reply = json::FromJson<webapi::UserRegistrationHeader>(r.body);
        if (r.status != 200 || !reply || !reply->success) return std::nullopt;
        return Player{reply->payload.id, reply->payload.apikey};
    }
    static std::string SessionBody(int64_t balance, int64_t multibalance) {
        webapi::UserSession s;
        s.appid = "7";
        s.username = "Player";
        s.balance = std::to_string(balance);
        s.multibalance = std::to_string(multibalance);
        s.level = "1";
        return json::ToJson(s);
    }
    // Returns the bare status, so a caller can tell an answered upload from one that failed.
    static int Upload(const std::string& base, const Player& p, int64_t balance, int64_t multibalance,
                      const std::string& address) {
        return Call(base, "PATCH", "usersession/" + std::to_string(p.id), SessionBody(balance, multibalance), address,
                    p.key)
            .status;
    }

    // The port of game-server node n (1 to 3).
    uint16_t GamePort(int n) {
        const std::string url = vars_["SICBO_CLUSTER_GAME" + std::to_string(n) + "_URL"];
        // Searches for the last colon because the scheme has one too; a URL ending in ":7002"
        // gives 7002.
        return static_cast<uint16_t>(std::stoi(url.substr(url.rfind(':') + 1)));
    }
    // A player at the game servers with the web API's ticket for its account.
    static std::unique_ptr<testing::TestPlayer> GamePlayer(const std::string& base, const Player& p,
                                                           const std::string& address) {
        auto r = Call(base, "GET", "gameticket/7/" + std::to_string(p.id), "", address, p.key);
        auto reply = json::FromJson<webapi::GameTicketHeader>(r.body);
        // Not fatal, as this helper returns a value: the player comes back even without a ticket.
        // It is not connected yet; the test chooses the node with Connect.
        EXPECT_TRUE(r.status == 200 && reply && reply->success) << r.body;
        auto player = std::make_unique<testing::TestPlayer>(std::to_string(p.id), 0);
        if (reply) player->ticket = reply->payload.ticket;
        return player;
    }

    std::string front;
    std::vector<std::string> servers;

private:
    std::map<std::string, std::string> vars_;
};

// Six threads register ten guests each at the same time, so the servers compete for the next id.
// The expected ids start at 1, which relies on the cluster being new for this test.
TEST_F(LocalCluster, RegistrationsThroughEitherServerGetUniqueDenseIds) {
    // Each client at an address of its own, through the front and past it to each server.
    const std::vector<std::string> bases = {front, servers[0], servers[1]};
    std::vector<std::vector<int64_t>> ids(6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < ids.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string address = "10.0." + std::to_string(t) + "." + std::to_string(i + 1);
                // Each thread rotates through the three addresses: thread 4 at i = 3 uses 7 % 3 =
                // 1, the first server directly. The client address is unique for each pair of t
                // and i, so the registration limit stays out of the way.
                if (auto p = Register(bases[(t + static_cast<size_t>(i)) % bases.size()], address)) {
                    // No lock is needed: each thread appends to its own vector, and they are read
                    // only after the joins.
                    ids[t].push_back(p->id);
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<int64_t> all;
    for (const auto& v : ids) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    // A failed registration is silently left out in the threads, so this count is what reveals it.
    ASSERT_EQ(all.size(), 60u) << "every registration is answered";
    // After sorting, position i must hold i + 1; a duplicate or a gap would break the match from
    // there on.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int64_t>(i) + 1);
    auto db = Database();
    EXPECT_TRUE(db->GetAccount(60));
    EXPECT_FALSE(db->GetAccount(61));
}

TEST_F(LocalCluster, BoardsAndLimitsAgreeWhicheverServerAnswers) {
    // Players registered at one server upload at the other.
    std::vector<Player> players;
    for (int i = 0; i < 5; ++i) {
        auto p = Register(servers[0], "10.1.0." + std::to_string(i + 1));
        ASSERT_TRUE(p);
        players.push_back(*p);
    }
    // Deliberately unsorted, so registration order cannot pass for board order. By balance the
    // players rank 3, 0, 2, 4, 1.
    const int64_t balances[] = {5000, 1000, 3000, 7000, 2000};
    for (size_t i = 0; i < players.size(); ++i) {
        ASSERT_EQ(Upload(servers[1], players[i], balances[i], 10 * static_cast<int64_t>(i), "10.1.0.9"), 200);
    }
    // Returns the raw body, so the comparisons below cover the whole reply and not just the order
    // of the rows.
    auto boardAt = [&](const std::string& base, const char* board, const Player& p) {
        auto r = Call(base, "GET", std::string(board) + "/7/" + std::to_string(p.id), "", "10.1.0.9");
        EXPECT_EQ(r.status, 200) << r.body;
        return r.body;
    };
    // An unreadable reply gives an empty list, which then fails the comparison with the expected
    // order.
    auto order = [](const std::string& body) {
        std::vector<int64_t> ids;
        if (auto board = json::FromJson<webapi::DashboardHeader>(body)) {
            for (const auto& row : board->payload) ids.push_back(row.id);
        }
        return ids;
    };
    for (const char* board : {"userleaderboard", "tournleaderboard"}) {
        const std::string first = boardAt(servers[0], board, players[2]);
        EXPECT_EQ(boardAt(servers[1], board, players[2]), first) << board;
        EXPECT_EQ(boardAt(front, board, players[2]), first) << board;
    }
    const std::string weekly = boardAt(servers[0], "userleaderboard", players[2]);
    EXPECT_EQ(order(weekly),
              (std::vector<int64_t>{players[3].id, players[0].id, players[2].id, players[4].id, players[1].id}));
    // The message carries the asking player's rank: players[2], with 3000, comes after 7000 and
    // 5000.
    EXPECT_EQ(json::FromJson<webapi::DashboardHeader>(weekly)->message, "3");
    // A later upload at the first server moves the player on the second server's board at once.
    ASSERT_EQ(Upload(servers[0], players[1], 9000, 0, "10.1.0.9"), 200);
    // 9000 passes the former best of 7000, so the player who was last must now lead.
    EXPECT_EQ(order(boardAt(servers[1], "userleaderboard", players[1])).front(), players[1].id);
    EXPECT_EQ(json::FromJson<webapi::DashboardHeader>(boardAt(servers[1], "userleaderboard", players[1]))->message,
              "1");

    // One address has the shipped 20 registrations in a burst, counted by both servers alike.
    int granted = 0, status = 0;
    for (int i = 0; i < 20; ++i) {
        // Ten go to each server. If each kept a count of its own, both would still have room after
        // this loop and the refusals below would not come.
        if (Register(servers[static_cast<size_t>(i) % 2], "10.2.0.1")) ++granted;
    }
    EXPECT_EQ(granted, 20);
    for (const auto& base : {servers[0], servers[1], front}) {
        EXPECT_FALSE(Register(base, "10.2.0.1", &status));
        EXPECT_EQ(status, 429) << base;
    }
    EXPECT_TRUE(Register(front, "10.2.0.2")) << "another address has its own bucket";
}

// Kills one web API server under steady uploads and checks that each upload answered with 200 is
// in the ledger. An upload without an answer may or may not have been stored, so those are only
// counted.
TEST_F(LocalCluster, AServerKilledMidStreamLosesNoAnsweredWrite) {
    std::vector<Player> players;
    for (int i = 0; i < 4; ++i) {
        auto p = Register(front, "10.3.0." + std::to_string(i + 1));
        ASSERT_TRUE(p);
        players.push_back(*p);
    }
    // Each player uploads a new balance after another through the front; the answered ones
    // are noted, with the moment of the kill between them.
    std::atomic<bool> stop{false}, killed{false};
    std::mutex mu;
    std::vector<std::set<int64_t>> answered(players.size());
    std::atomic<int> afterKill{0}, refused{0};
    std::vector<std::thread> threads;
    for (size_t t = 0; t < players.size(); ++t) {
        threads.emplace_back([&, t] {
            // The balance rises after failures too, so a value is not sent twice by the same
            // player and can identify a single upload in the ledger.
            for (int64_t balance = 1000; !stop; ++balance) {
                // Read before the request goes out, so that afterKill counts only uploads begun
                // after the kill, not ones already under way.
                const bool late = killed;
                const int code = Upload(front, players[t], balance, 0, "10.3.1." + std::to_string(t + 1));
                if (code != 200) {
                    ++refused;
                    continue;
                }
                std::lock_guard lock(mu);
                answered[t].insert(balance);
                if (late) ++afterKill;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const pid_t victim = PidOf("api1");
    ASSERT_GT(victim, 0);
    ASSERT_EQ(kill(victim, SIGKILL), 0);
    // Set once the signal has been sent, so no upload is counted as late too early.
    killed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    stop = true;
    for (auto& t : threads) t.join();

    auto db = Database();
    size_t total = 0;
    for (size_t t = 0; t < players.size(); ++t) {
        std::set<int64_t> stored;
        // The page is far larger than a few seconds of uploads can fill, so one read covers the
        // player's ledger.
        for (const auto& e : db->LedgerOf(players[t].id, store::Page{1000000, 0})) {
            if (e.kind == store::ledger_kind::kUpload) stored.insert(e.balanceAfter);
        }
        // Checked in one direction only: stored balances that were never answered are allowed.
        for (int64_t b : answered[t]) EXPECT_TRUE(stored.count(b)) << "player " << t << ": answered upload " << b;
        total += answered[t].size();
    }
    // Keeps the test from passing with hardly any uploads, when the loop above would have little
    // to check.
    EXPECT_GT(total, 20u);
    EXPECT_GT(afterKill.load(), 0) << "the other server took the writes on";
    std::printf("uploads answered: %zu (%d after the kill), not answered: %d\n", total, afterKill.load(),
                refused.load());
}

}  // namespace
}  // namespace sicbo

namespace sicbo {
namespace {

using testing::Eventually;

// Asks for the lobby and waits for the answer. No answer gives an empty set, so callers polling
// with Eventually simply try again.
std::set<std::string> LobbyNames(testing::TestPlayer& p) {
    std::set<std::string> names;
    p.Send({{"type", "static_lobby_info"}});
    if (auto lobby = p.Next("static_lobby_info")) {
        for (const auto& r : (*lobby)["rooms"]) names.insert(r["name"].get<std::string>());
    }
    return names;
}

// Plays one round to its end on node 2, kills the node with a stake lying in the next round, then
// checks the lobby, the ledger and a new seat on node 1. The stake of the unfinished round must
// leave no trace in the account.
TEST_F(LocalCluster, ANodeKilledMidRoundLeavesTheLobbyAndTheLedgerHoldsEachSettledRoundOnceAndNoOpenStake) {
    auto account = Register(front, "10.4.0.1");
    ASSERT_TRUE(account);
    ASSERT_EQ(Upload(front, *account, 50000, 0, "10.4.0.1"), 200);
    auto watcher = GamePlayer(front, *account, "10.4.0.1");
    auto player = GamePlayer(front, *account, "10.4.0.1");
    // The watcher, at node 1, sees every node's tables; the player sits at node 2's "Table 3".
    ASSERT_TRUE(player->Connect(GamePort(2)));
    ASSERT_TRUE(player->Announce(50000));
    // Six names mean that the tables of all three nodes, two each, are visible from node 2.
    ASSERT_TRUE(Eventually([&] { return LobbyNames(*player).size() == 6; }, 5));
    auto joined = player->Join("join_static_room", {{"room_name", "Table 3"}});
    ASSERT_TRUE(joined.value("success", false)) << joined.dump();

    // Round one: a stake, settled and recorded in the ledger.
    ASSERT_TRUE(player->Next("ROUND_STARTED", 10));
    ASSERT_TRUE(player->Send({{"type", "SICBO_BET"}, {"chip_index", 1}, {"bet_name", "big"}, {"bet_value", 1000}}));
    ASSERT_TRUE(player->Next("DICE_ROLLED", 10));
    auto db = Database();
    // The ledger also holds the upload of 50000 made above, so only table rounds are kept.
    auto rounds = [&] {
        std::vector<store::LedgerEntry> out;
        for (const auto& e : db->LedgerOf(account->id, store::Page{1000, 0}))
            if (e.kind == store::ledger_kind::kTableRound) out.push_back(e);
        return out;
    };
    // Polled because the roll reaching the player does not mean that the ledger entry is already
    // written.
    ASSERT_TRUE(Eventually([&] { return rounds().size() == 1; }, 10)) << "round one is recorded";
    const int64_t settled = rounds()[0].amount;

    // Round two: stakes down, and node 2 dies before the roll.
    ASSERT_TRUE(player->Next("ROUND_STARTED", 10));
    ASSERT_TRUE(player->Send({{"type", "SICBO_BET"}, {"chip_index", 1}, {"bet_name", "small"}, {"bet_value", 2000}}));
    // The answer shows the stake on the table, so the kill cannot come before the node has handled
    // the bet.
    ASSERT_TRUE(player->Send({{"type", "table_info"}}));
    auto table = player->Next("table_info", 5);
    ASSERT_TRUE(table);
    ASSERT_EQ((*table)["bets_v"], json::Json::array({2000})) << "the stake is on the table when the node dies";
    const pid_t victim = PidOf("game2");
    ASSERT_GT(victim, 0);
    // SIGKILL cannot be caught, so the node has no chance to withdraw its tables or release the
    // seat itself.
    ASSERT_EQ(kill(victim, SIGKILL), 0);
    const auto killedAt = std::chrono::steady_clock::now();

    // Its tables leave every other node's lobby within a few seconds.
    ASSERT_TRUE(watcher->Connect(GamePort(1)));
    // Announces 0 rather than the real balance, so the figure checked at the end cannot have come
    // from the client.
    ASSERT_TRUE(watcher->Announce(0));
    // Waits up to 8 s, longer than the 6 s checked below, so a slightly slow removal is still
    // measured and the rest of the test goes on.
    ASSERT_TRUE(Eventually(
        [&] {
            auto names = LobbyNames(*watcher);
            return names.size() == 4 && !names.count("Table 3") && !names.count("Table 4");
        },
        8));
    const double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - killedAt).count();
    EXPECT_LT(gone, 6.0);
    std::printf("node 2's tables left the lobby %.1f s after its kill\n", gone);

    // The ledger has round one once and nothing of round two: the open stake was never taken
    // from the account, so the seat the player takes next starts from the same figure.
    auto recorded = rounds();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].amount, settled);
    // The amount is the round's net change: -1000 would make 49000 expected here.
    const int64_t expected = 50000 + settled;
    EXPECT_EQ(db->SeatBalance(account->id), expected);
    // The dead node's claim on the player's seat expires with its record.
    json::Json seated;
    // The join is refused while the dead node's claim lasts, so it is repeated; the last reply is
    // kept for the failure message.
    ASSERT_TRUE(Eventually(
        [&] {
            seated = watcher->Join("join_static_room", {{"room_name", "Table 2"}});
            return seated.value("success", false);
        },
        5))
        << seated.dump();
    ASSERT_TRUE(watcher->Send({{"type", "table_info"}}));
    auto there = watcher->Next("table_info", 5);
    ASSERT_TRUE(there);
    // Stays -1 if the player is not in the list, which cannot match the expected balance.
    int64_t balance = -1;
    for (const auto& p : (*there)["players"])
        if (p["server_id"] == std::to_string(account->id)) balance = p["balance"];
    EXPECT_EQ(balance, expected) << "the seat at node 1 starts from the ledger's figure";
}

}  // namespace
}  // namespace sicbo
