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

}  // namespace
}  // namespace sicbo::server::game
