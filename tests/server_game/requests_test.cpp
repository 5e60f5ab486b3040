// The request handling on its own (no sockets), for input no client sends: nesting as deep
// as the largest message allows, handled on a thread with a small stack, so that anything
// that recurses once per level (a parser, writing the value back out for a log line) shows.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

#include "server/game/requests.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::server::game {
namespace {

class QuietHost : public RoomHost {
public:
    explicit QuietHost(RoomConfig config) : config_(std::move(config)) {}
    void Post(Operation) override {}
    const RoomConfig& config() const override { return config_; }
    const void* roomId() const override { return this; }

private:
    RoomConfig config_;
};

// A room host on one of the server's numbered event loops.
class LoopHost final : public QuietHost {
public:
    LoopHost(RoomConfig config, int loop) : QuietHost(std::move(config)), loop_(loop) {}
    int loop() const override { return loop_; }

private:
    int loop_;
};

class RecordingConnection : public Connection {
public:
    void Deliver(Text text) override { texts.push_back(*text); }
    void LeftRoom(const void*) override {}
    void RunLater(std::function<void()> work) override { work(); }  // the tests run on one thread
    std::vector<std::string> texts;
};

// Runs f on a thread of its own with a stack of the given size, and waits for it.
void RunOnSmallStack(size_t stackBytes, std::function<void()> f) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stackBytes), 0);
    pthread_t thread;
    auto body = [](void* p) -> void* {
        (*static_cast<std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &f), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// head + as many "[" as fit + as many "]" + tail, the whole exactly size bytes with "<EOF>".
std::string Nested(const std::string& head, const std::string& tail, size_t size) {
    size_t room = size - head.size() - tail.size() - 5;
    size_t depth = room / 2;
    return head + std::string(depth, '[') + std::string(depth, ']') + std::string(room % 2, ' ') + tail + "<EOF>";
}

TEST(Requests, NestingAsDeepAsTheLargestMessageIsRefusedOnASmallStack) {
    GameServerSettings settings = DefaultGameServerSettings();
    settings.serviceKey = sicbo::testing::kTestServiceKey;
    settings.maxMessageBytes = 16 * 1024 * 1024;  // the most the settings allow
    Directory directory(settings,
                        [](RoomConfig c, RoomObserver*) { return std::make_shared<QuietHost>(std::move(c)); });
    Metrics metrics;
    MemoryAccountBook book(1000000);
    GameService service(settings, directory, metrics, book);
    const size_t size = settings.maxMessageBytes;

    struct Case {
        const char* what;
        std::string head, tail;
        bool announced;  // sent after a valid set_player_info
    };
    const Case cases[] = {
        {"bare arrays", "", "", false},
        {"player info without an id", R"({"type":"set_player_info","x":)", "}", false},
        {"a bet in the client's form but one", R"({"type":"SICBO_BET","chip_index":)",
         R"(,"bet_name":"big","bet_value":100})", true},
        {"a join's room name", R"({"type":"join_static_room","room_name":)", "}", true},
        {"a join before the player info", R"({"type":"join_tournment","tournment_name":)", "}", false},
        {"a private room's chips", R"({"type":"create_private_room","chips":)", "}", true},
        {"an unknown request", R"({"type":"no_such_thing","x":)", "}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Nested(c.head, c.tail, size);
        ASSERT_EQ(text.size(), size);
        auto conn = std::make_shared<RecordingConnection>();
        conn->address = "127.0.0.1";
        if (c.announced) {
            service.OnText(
                *conn, conn,
                R"({"type":"set_player_info","server_id":"77","name":"Guest77","balance":1000000,"level":2,"ticket":")" +
                    sicbo::testing::TestTicket("77") + "\"}");
            ASSERT_TRUE(conn->announced);
            conn->texts.clear();
        }
        int64_t ignoredBefore = metrics.messagesIgnored;
        RunOnSmallStack(256 * 1024, [&] { service.OnText(*conn, conn, text); });
        EXPECT_EQ(metrics.messagesIgnored, ignoredBefore + 1) << "refused with a log line";
        EXPECT_TRUE(conn->texts.empty()) << "text this deep is not read, so it names no request to answer";
        directory.Forget("77", conn.get());
    }

    // Brackets inside a text are no nesting: a name made of them is a name.
    auto conn = std::make_shared<RecordingConnection>();
    std::string head =
        R"({"type":"set_player_info","server_id":"78","ticket":")" + sicbo::testing::TestTicket("78") + R"(","name":")";
    std::string name(size - head.size() - 7, '[');
    RunOnSmallStack(256 * 1024, [&] { service.OnText(*conn, conn, head + name + "\"}<EOF>"); });
    EXPECT_TRUE(conn->announced);
    EXPECT_EQ(conn->info.name, std::string(64, '['));
}

// An announcement is believed only with a ticket for its own id; the refusal is the request's
// own reply, and the log line names the id but never quotes the ticket (a credential while
// it lasts: here a valid one of another account).
TEST(Requests, AnAnnouncementNeedsATicketOfItsOwnIdAndTheTicketIsNeverLogged) {
    GameServerSettings settings = DefaultGameServerSettings();
    settings.serviceKey = sicbo::testing::kTestServiceKey;
    Directory directory(settings,
                        [](RoomConfig c, RoomObserver*) { return std::make_shared<QuietHost>(std::move(c)); });
    Metrics metrics;
    MemoryAccountBook book(1000000);
    GameService service(settings, directory, metrics, book);
    auto conn = std::make_shared<RecordingConnection>();
    conn->address = "127.0.0.1";
    const std::string others = sicbo::testing::TestTicket("81");
    ::testing::internal::CaptureStderr();
    service.OnText(*conn, conn, R"({"type":"set_player_info","server_id":"80","ticket":")" + others + "\"}");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(conn->announced);
    ASSERT_EQ(conn->texts.size(), 1u);
    auto reply = json::Parse(conn->texts[0]);
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["type"], "set_player_info");
    EXPECT_EQ((*reply)["success"], false);
    EXPECT_EQ((*reply)["msg"], ticket::RefusalText(ticket::Verdict::OtherAccount));
    EXPECT_NE(log.find("set_player_info for 80 without a valid ticket"), std::string::npos) << log;
    EXPECT_EQ(log.find(others.substr(others.rfind('.'))), std::string::npos) << log;

    service.OnText(*conn, conn, R"({"type":"set_player_info","server_id":"81","ticket":")" + others + "\"}");
    EXPECT_TRUE(conn->announced);
    EXPECT_EQ(conn->info.server_id, "81");
}

// A seated player's bet in the general form: a bet value beyond the 64-bit range, or not a
// whole number, is refused with a log line; it never turns into some other amount.
TEST(Requests, BetValuesOutOfRangeAreRefusedAsSuch) {
    GameServerSettings settings = DefaultGameServerSettings();
    settings.serviceKey = sicbo::testing::kTestServiceKey;
    Directory directory(settings,
                        [](RoomConfig c, RoomObserver*) { return std::make_shared<QuietHost>(std::move(c)); });
    Metrics metrics;
    MemoryAccountBook book(1000000);
    GameService service(settings, directory, metrics, book);
    auto conn = std::make_shared<RecordingConnection>();
    conn->address = "127.0.0.1";
    service.OnText(
        *conn, conn,
        R"({"type":"set_player_info","server_id":"79","name":"Guest79","balance":1000000,"level":2,"ticket":")" +
            sicbo::testing::TestTicket("79") + "\"}");
    service.OnText(*conn, conn, R"({"type":"join_static_room","player_id":"79","room_name":"Table 2"})");
    ASSERT_TRUE(conn->room.lock());
    for (const char* value : {"18446744073709551615", "9223372036854775808", "99999999999999999999", "1e30", "100.5"}) {
        SCOPED_TRACE(value);
        int64_t ignoredBefore = metrics.messagesIgnored;
        service.OnText(*conn, conn, std::string(R"({"type":"SICBO_BET","bet_name":"big","bet_value":)") + value + "}");
        EXPECT_EQ(metrics.messagesIgnored, ignoredBefore + 1);
    }
}

// A loop that has fallen behind seats nobody new at its rooms, with a reply the client shows
// as it is; a player taking their own seat back is not refused, rooms on a loop that keeps
// up take players, and once the loop has caught up its rooms take them again. A new room is
// refused only while every loop is behind, and then none is left open.
TEST(Requests, ANewSeatWaitsWhileItsRoomsLoopIsBehind) {
    GameServerSettings settings = DefaultGameServerSettings();
    settings.serviceKey = sicbo::testing::kTestServiceKey;
    settings.perAddress = {0, 0, 0};
    LoopLag lag(2, std::chrono::milliseconds(100));
    Metrics metrics;
    int made = 0;  // rooms go to the two loops in turn: Table 1 on loop 0, Table 2 on loop 1, ...
    Directory directory(
        settings, [&](RoomConfig c, RoomObserver*) { return std::make_shared<LoopHost>(std::move(c), made++ % 2); },
        &lag, &metrics);
    MemoryAccountBook book(1000000000);
    GameService service(settings, directory, metrics, book);
    std::vector<std::shared_ptr<RecordingConnection>> players;
    auto player = [&](const std::string& id, const std::string& fb = "") {
        auto conn = std::make_shared<RecordingConnection>();
        conn->address = "127.0.0.1";
        service.OnText(*conn, conn,
                       R"({"type":"set_player_info","server_id":")" + id + R"(","fb_id":")" + fb + R"(","ticket":")" +
                           sicbo::testing::TestTicket(id) + R"("})");
        EXPECT_TRUE(conn->announced);
        players.push_back(conn);
        return conn.get();
    };
    // The join's own reply.
    auto join = [&](RecordingConnection* conn, const std::string& request) {
        for (auto& p : players)
            if (p.get() == conn) service.OnText(*conn, p, request);
        auto reply = json::Parse(conn->texts.back());
        return reply ? *reply : json::Json();
    };
    auto joinTable = [&](RecordingConnection* conn, const std::string& table) {
        return join(conn, R"({"type":"join_static_room","room_name":")" + table + R"("})");
    };
    const auto now = LoopLag::Clock::now();

    auto seated = player("90");
    ASSERT_EQ(joinTable(seated, "Table 2")["success"], true);
    lag.Armed(1, now - std::chrono::seconds(1));  // loop 1's probe is a second overdue

    auto late = player("91");
    json::Json refused = joinTable(late, "Table 2");
    EXPECT_EQ(refused["type"], "join_static_room");
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["msg"], refusal::kServerBusy);
    EXPECT_EQ(metrics.joinsRefusedBusy, 1);
    EXPECT_FALSE(directory.RoomOf("91"));
    EXPECT_EQ(joinTable(seated, "Table 2")["success"], true) << "the player's own seat, taken back";
    EXPECT_EQ(joinTable(late, "Table 1")["success"], true) << "loop 0 keeps up";
    EXPECT_EQ(join(player("92", "fb92"), R"({"type":"create_private_room","chips":[1000,2000,5000,10000]})")["success"],
              true);

    lag.Armed(0, now - std::chrono::seconds(1));
    json::Json none = join(player("93", "fb93"), R"({"type":"create_private_room","chips":[1000,2000,5000,10000]})");
    EXPECT_EQ(none["success"], false);
    EXPECT_EQ(none["msg"], refusal::kServerBusy);
    EXPECT_EQ(directory.roomCount(), settings.rooms.size() + 1) << "no private room opened for the refused admin";

    // Loop 1's probes run late while it is behind; one on time among them does not make it
    // caught up, three of the last five on time do.
    for (int i = 0; i < 3; ++i) lag.Ran(1, now - std::chrono::seconds(1), now);
    lag.Ran(1, now, now);
    EXPECT_TRUE(lag.Behind(1, now));
    lag.Ran(1, now, now);
    EXPECT_TRUE(lag.Behind(1, now));
    lag.Ran(1, now, now);
    EXPECT_FALSE(lag.Behind(1, now));
    EXPECT_EQ(joinTable(player("94"), "Table 2")["success"], true);
    EXPECT_EQ(metrics.joinsRefusedBusy, 2);
}

}  // namespace
}  // namespace sicbo::server::game
