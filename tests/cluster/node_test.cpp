// Game-server nodes on one Redis, in this process: each test starts a redis-server of its own
// on a free loopback port (Debian's redis-server; the test is skipped without it) and stops
// it at the end.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "server/game/account_book.h"
#include "server/game/directory.h"
#include "server/game/game_server.h"
#include "server/game/node_registry.h"
#include "server/game/redis_client.h"
#include "tests/server_game/test_player.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::server::game {
namespace {

using sicbo::testing::Eventually;
using sicbo::testing::TestPlayer;

uint16_t FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// A throw-away redis-server: no file written, gone with the test.
class RedisFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = nullptr;
        for (const char* candidate : {"/usr/bin/redis-server", "/usr/local/bin/redis-server"})
            if (::access(candidate, X_OK) == 0) bin = candidate;
        if (!bin) GTEST_SKIP() << "redis-server is not installed (scripts/setup.sh installs it)";
        port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        const std::string portText = std::to_string(port);
        pid_ = ::fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            ::execl(bin, bin, "--port", portText.c_str(), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                    "--dir", "/tmp", "--loglevel", "warning", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        RedisClient probe({"127.0.0.1", port}, 500);
        ASSERT_TRUE(Eventually([&] { return probe.Run({{"PING"}}).has_value(); }, 10)) << "redis-server did not start";
    }
    void TearDown() override {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
    RegistrySettings Registry(const std::string& node) const {
        RegistrySettings s;
        s.redis = {"127.0.0.1", port};
        s.node = node;
        s.heartbeatMs = 100;
        s.ttlMs = 400;
        return s;
    }

    uint16_t port = 0;

private:
    pid_t pid_ = -1;
};

NodeRegistry::CodeAnswer Reserve(NodeRegistry& registry, const std::string& code) {
    std::promise<NodeRegistry::CodeAnswer> answer;
    auto future = answer.get_future();
    registry.ReserveCode(code, [&answer](NodeRegistry::CodeAnswer a) { answer.set_value(a); });
    return future.get();
}

using Answer = NodeRegistry::CodeAnswer;

TEST_F(RedisFixture, ACodeIsReservedOnceAcrossNodesAndFreedWithItsRoomOrItsNode) {
    auto none = [] { return std::vector<ListedRoom>{}; };
    NodeRegistry a(Registry("a"), none);
    auto b = std::make_unique<NodeRegistry>(Registry("b"), none);
    EXPECT_EQ(Reserve(a, "123456"), Answer::Reserved);
    EXPECT_EQ(Reserve(*b, "123456"), Answer::Taken);
    EXPECT_EQ(Reserve(*b, "654321"), Answer::Reserved);
    // Held past several lifetimes: the heartbeat renews it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(Reserve(*b, "123456"), Answer::Taken);
    a.ReleaseCode("123456");
    EXPECT_TRUE(Eventually([&] { return Reserve(*b, "123456") == Answer::Reserved; }, 3));
    // One node holds the tournaments.
    EXPECT_TRUE(Eventually([&] { return a.HoldsTournaments() != b->HoldsTournaments(); }, 3));
    // A node that stops gives its codes back; one whose heartbeat stops loses them once their
    // lifetime is over (its process killed: here the claim is made by hand and never renewed).
    b.reset();
    EXPECT_EQ(Reserve(a, "654321"), Answer::Reserved);
    RedisClient direct({"127.0.0.1", port}, 500);
    ASSERT_TRUE(direct.Run({{"SET", "sicbo:code:111111", "gone", "NX", "PX", "400"}}));
    EXPECT_EQ(Reserve(a, "111111"), Answer::Taken);
    EXPECT_TRUE(Eventually([&] { return Reserve(a, "111111") == Answer::Reserved; }, 3));
    EXPECT_TRUE(Eventually([&] { return a.HoldsTournaments(); }, 3)) << "the tournaments pass to a live node";
}

TEST_F(RedisFixture, WithoutRedisAReservationIsRefusedAtOnceAndNothingWaits) {
    RegistrySettings s = Registry("lonely");
    s.redis.port = FreeLoopbackPort();  // nothing listens there
    Metrics metrics;
    NodeRegistry r(
        s,
        [] {
            return std::vector<ListedRoom>{{"Table 1", 10, 1000, 0, "", false}};
        },
        &metrics);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Reserve(r, "123456"), Answer::Unavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(Eventually([&] { return metrics.redisFailures > 1; }, 3));
    EXPECT_EQ(metrics.redisUp, 0);
    EXPECT_FALSE(r.HoldsTournaments());
    EXPECT_TRUE(r.Others().empty());
}

// Three game servers on the one Redis, each with a lobby room of its own.
class GameNodes : public RedisFixture {
protected:
    void SetUp() override {
        RedisFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int i = 0; i < 3; ++i) {
            GameServerSettings s = DefaultGameServerSettings();
            s.address = "127.0.0.1";
            s.port = 0;
            s.threads = 2;
            s.round = {2, 0.5, 1.0, 0.5};
            s.perAddress = {256, 256, 64};
            s.metricsLogSeconds = 0;
            s.serviceKey = sicbo::testing::kTestServiceKey;
            s.rooms = {s.rooms[static_cast<size_t>(i)]};  // "Table 1" on n1, and so on
            s.node = "n" + std::to_string(i + 1);
            s.redis = Address();
            nodes.push_back(std::make_unique<GameServer>(std::move(s), DiceSource{}, book));
            std::string error;
            ASSERT_TRUE(nodes.back()->Start(&error)) << error;
        }
    }
    std::unique_ptr<TestPlayer> Player(size_t node, const std::string& id, const std::string& fb = "") {
        auto p = std::make_unique<TestPlayer>(id, 1000000, fb);
        EXPECT_TRUE(p->Connect(nodes[node]->port()));
        EXPECT_TRUE(p->Announce());
        return p;
    }
    static std::map<std::string, int64_t> Lobby(TestPlayer& p) {
        std::map<std::string, int64_t> rooms;
        p.Send({{"type", "static_lobby_info"}});
        if (auto lobby = p.Next("static_lobby_info")) {
            for (const auto& r : (*lobby)["rooms"]) rooms[r["name"]] = r["active_players"];
        }
        return rooms;
    }
    std::shared_ptr<MemoryAccountBook> book = std::make_shared<MemoryAccountBook>(1000000);
    std::vector<std::unique_ptr<GameServer>> nodes;
};

TEST_F(GameNodes, EveryLobbyListsEveryNodesRoomsWithTheSameCounts) {
    auto watchers = std::vector<std::unique_ptr<TestPlayer>>{};
    for (size_t i = 0; i < nodes.size(); ++i) watchers.push_back(Player(i, std::to_string(2001 + i)));
    auto a = Player(0, "1001");
    auto b = Player(1, "1002");
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 1"}}).value("success", false));
    ASSERT_TRUE(b->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    // The bots sit down with the first round; after that the counts stay.
    ASSERT_TRUE(a->Next("ROUND_STARTED", 5));
    ASSERT_TRUE(b->Next("ROUND_STARTED", 5));
    std::vector<std::map<std::string, int64_t>> seen;
    const bool agree = Eventually(
        [&] {
            seen.clear();
            for (auto& w : watchers) seen.push_back(Lobby(*w));
            return seen[0].size() == 3 && seen[1] == seen[0] && seen[2] == seen[0];
        },
        5);
    ASSERT_TRUE(agree) << "lobbies differ";
    EXPECT_EQ(seen[0]["Table 1"], 4);  // a and three bots
    EXPECT_EQ(seen[0]["Table 2"], 4);
    EXPECT_EQ(seen[0]["Table 3"], 0);
    // A room of another node is refused with the reason; the node's own rooms are not.
    auto c = Player(0, "1003");
    auto refused = c->Join("join_static_room", {{"room_name", "Table 3"}});
    EXPECT_FALSE(refused.value("success", true));
    EXPECT_EQ(refused.value("msg", ""), refusal::kOnAnotherNode);
    EXPECT_EQ(c->Join("join_static_room", {{"room_name", "No such table"}}).value("msg", ""), refusal::kUnknownRoom);
}

TEST_F(GameNodes, APlayerSitsAtOneNodeAtATime) {
    auto here = Player(0, "1001");
    auto there = Player(1, "1001");  // the same player on a connection to another node
    ASSERT_TRUE(here->Join("join_static_room", {{"room_name", "Table 1"}}).value("success", false));
    auto refused = there->Join("join_static_room", {{"room_name", "Table 2"}});
    EXPECT_FALSE(refused.value("success", true));
    EXPECT_EQ(refused.value("msg", ""), refusal::kAlreadySeated);
    // Standing up at the first node frees the player for the other.
    here->Send({{"type", "leave_room"}});
    json::Json joined;
    EXPECT_TRUE(Eventually(
        [&] {
            joined = there->Join("join_static_room", {{"room_name", "Table 2"}});
            return joined.value("success", false);
        },
        5))
        << joined.dump();
    // And now the first node refuses, also for a room that does not exist there.
    EXPECT_EQ(here->Join("join_static_room", {{"room_name", "Table 1"}}).value("msg", ""), refusal::kAlreadySeated);
}

TEST_F(GameNodes, APrivateCodeOfOneNodeIsRefusedAtAnotherAndTournamentsAreOnce) {
    auto admin = Player(0, "1001", "fb1001");
    auto created = admin->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}, {"room_index", 0}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    const std::string code = created["room_name"];
    auto guest = Player(1, "1002");
    json::Json reply;
    ASSERT_TRUE(Eventually(
        [&] {
            reply = guest->Join("join_private_room", {{"room_name", "room" + code}});
            return reply.value("msg", "") == refusal::kOnAnotherNode;
        },
        5))
        << reply.dump();
    // At its own node the code seats the guest.
    auto local = Player(0, "1003");
    EXPECT_TRUE(local->Join("join_private_room", {{"room_name", "room" + code}}).value("success", false));
    // The code is this node's in Redis until the room closes.
    RedisClient direct({"127.0.0.1", port}, 500);
    auto held = direct.Run({{"GET", "sicbo:code:" + code}});
    ASSERT_TRUE(held);
    EXPECT_EQ((*held)[0].text, "n1");
    admin->Send({{"type", "leave_room"}});
    EXPECT_TRUE(Eventually(
        [&] {
            auto r = direct.Run({{"GET", "sicbo:code:" + code}});
            return r && (*r)[0].type == RedisReply::Type::Nil;
        },
        5))
        << "the code is given back when its room closes";

    // The tournaments: one node holds them and seats; the others refuse with the reason.
    int holders = 0;
    ASSERT_TRUE(Eventually(
        [&] {
            holders = 0;
            for (auto& n : nodes) holders += n->metrics().holdsTournaments.load() ? 1 : 0;
            return holders == 1;
        },
        5))
        << holders << " nodes hold the tournaments";
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto p = Player(i, std::to_string(3001 + i));
        auto r = p->Join("join_tournment", {{"tournment_name", "tournment_1"}});
        if (nodes[i]->metrics().holdsTournaments.load()) {
            EXPECT_TRUE(r.value("success", false)) << r.dump();
        } else {
            EXPECT_EQ(r.value("msg", ""), refusal::kOnAnotherNode) << r.dump();
        }
    }
}

}  // namespace
}  // namespace sicbo::server::game
