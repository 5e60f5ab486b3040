// CoreWebSocket against a real local WebSocket server, on the engine's manual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/object.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "tests/net/scripted_ws_server.h"

namespace sicbo {
namespace {

using testing::ScriptedWsServer;

// Records what reaches it, per type.
struct Catcher {
    std::vector<std::string> got;
    void On(const std::string& raw) { got.push_back(raw); }
};

// A text message of exactly `size` bytes: {"type":"<type>","pad":"xxx..."}.
std::string MessageOfSize(const std::string& type, size_t size) {
    // The padding fills what is left: for "big" and 10000, head is 21 bytes and tail 2, which
    // leaves 9977. size must be at least head plus tail, since the unsigned subtraction would
    // wrap.
    std::string head = R"({"type":")" + type + R"(","pad":")";
    std::string tail = R"("})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

struct TransportFixture : ::testing::Test {
    void SetUp() override {
        GameVar::Reset();
        LocalPlayer::Reset();
        ServerResponseHandler::Reset();
        // Set before a test makes its transport, because the server's port differs from run to
        // run. A cap of twice MAXREADSIZE leaves a band between messages that are merely reported
        // and those that are dropped.
        Settings::Global().Set("gameserver.host", "127.0.0.1");
        Settings::Global().Set("gameserver.port", server.port());
        Settings::Global().Set("gameserver.maxReceiveBytes", 2 * CoreWebSocket::MAXREADSIZE);
    }
    void TearDown() override {
        ServerResponseHandler::Reset();
        // Settings are global, so a null value replaces the test's cap before later tests run.
        Settings::Global().Set("gameserver.maxReceiveBytes", json::Json());
    }
    // Makes the transport and lets it start (first frame), then waits for its connection.
    CoreWebSocket* MakeTransport(bool waitOpen = true) {
        auto* go = engine::GameObject::Create("CoreWebSocket");
        auto* ws = go->AddComponent<CoreWebSocket>();
        // A frame of 0 seconds starts the component without moving the game clock, so the watchdog
        // times in the tests count from zero.
        harness.Frame(0.0);
        if (waitOpen) {
            EXPECT_TRUE(Pump([ws] { return ws->IsConnectionOpen(); }));
        }
        return ws;
    }
    // Frames of no game time while real time passes, until pred holds.
    bool Pump(const std::function<bool()>& pred, double seconds = 5.0) {
        // The deadline is in real time because the network does not follow the game clock. With a
        // predicate that is never true, Pump becomes a plain wait, which the tests use to let
        // something unwanted show up.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            harness.Frame(0.0);
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Declared before harness and so destroyed after it: the server still runs while the engine
    // side shuts down.
    ScriptedWsServer server;
    engine::Harness harness;
};

// Frames and reads do not line up: the server sends 3334, 3334 and 3332 bytes, while the client
// logs 4096 + 4096 + 1808 = 10000. The pieces must be joined before the subscriber is called.
TEST_F(TransportFixture, AMessageInSeveralChunksArrivesOnceAndWhole) {
    auto* ws = MakeTransport();
    Catcher c;
    ServerResponseHandler::SubscribeResponse("big", OnServerResponse::Bind(&c, &Catcher::On));
    engine::LogCapture log;
    std::string text = MessageOfSize("big", 10000);
    server.SendText(text, 3);
    ASSERT_TRUE(Pump([&] { return !c.got.empty(); }));
    // A second delivery would come after the first, so the test keeps pumping before it checks for
    // exactly one.
    Pump([] { return false; }, 0.2);
    ASSERT_EQ(c.got.size(), 1u);
    EXPECT_EQ(c.got[0], text);
    EXPECT_EQ(log.Count("Size of Chunk message: "), 3u) << "10,000 bytes take three 4,096-byte reads";
    EXPECT_EQ(log.Count("Size of Chunk message: 4096"), 2u);
    EXPECT_EQ(log.Count("Size of Chunk message: 1808"), 1u);
    (void)ws;
}

// The boundary case: a message that fills the buffer to its last byte must be seen as complete,
// with no further empty read logged.
TEST_F(TransportFixture, AMessageOfExactlyOneBufferTakesOneReceive) {
    MakeTransport();
    Catcher c;
    ServerResponseHandler::SubscribeResponse("exact", OnServerResponse::Bind(&c, &Catcher::On));
    engine::LogCapture log;
    server.SendText(MessageOfSize("exact", 4096), 1);
    ASSERT_TRUE(Pump([&] { return !c.got.empty(); }));
    EXPECT_EQ(c.got[0].size(), 4096u);
    EXPECT_EQ(log.Count("Size of Chunk message: "), 1u);
    EXPECT_EQ(log.Count("Size of Chunk message: 4096"), 1u);
}

TEST_F(TransportFixture, TwoRequestsOfOneFrameLeaveAsTwoMessagesInOrder) {
    MakeTransport();
    ZuRequest::DynamicRequest tableInfo{"table_info"};
    ZuRequest::JoinStaticRoom join;
    join.player_id = "77";
    join.room_name = "Table 1";
    CoreWebSocket::Send(tableInfo);
    CoreWebSocket::Send(join);
    // No frame runs between the sends and this wait, so both requests have to leave without help
    // from the engine loop.
    ASSERT_TRUE(server.WaitReceived(2, 5));
    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], R"({"type":"table_info"}<EOF>)");
    EXPECT_EQ(got[1], R"({"type":"join_static_room","player_id":"77","room_name":"Table 1"}<EOF>)");
}

TEST_F(TransportFixture, SendsWhileClosedReturnAndAreGoneAfterAReconnect) {
    server.SetAccepting(false);
    auto* ws = MakeTransport(false);
    // Waits for the failed attempt to end. A request made while still connecting is held for the
    // connection, as the next test shows, and would not be dropped.
    ASSERT_TRUE(Pump([ws] { return !ws->IsConnecting(); }));
    EXPECT_FALSE(ws->IsConnectionOpen());
    for (int i = 0; i < 3; ++i) CoreWebSocket::Send(ZuRequest::DynamicRequest{"static_lobby_info"});

    server.SetAccepting(true);
    ws->CreateAndConnectSocket();
    ASSERT_TRUE(Pump([ws] { return ws->IsConnectionOpen(); }));
    CoreWebSocket::Send(ZuRequest::DynamicRequest{"table_info"});
    ASSERT_TRUE(server.WaitReceived(1, 5));
    // Gives the three earlier requests time to turn up, had they been kept.
    Pump([] { return false; }, 0.3);
    EXPECT_EQ(server.received(), std::vector<std::string>{R"({"type":"table_info"}<EOF>)"});
}

TEST_F(TransportFixture, ARequestMadeWhileConnectingWaitsForTheConnection) {
    auto* go = engine::GameObject::Create("CoreWebSocket");
    go->AddComponent<CoreWebSocket>();
    harness.Frame(0.0);  // connecting now
    CoreWebSocket::Send(ZuRequest::DynamicRequest{"static_lobby_info"});
    ASSERT_TRUE(server.WaitReceived(1, 5));
    EXPECT_EQ(server.received()[0], R"({"type":"static_lobby_info"}<EOF>)");
}

// The steps straddle each expected moment. 23.9 s stops short of 24, and 0.2 more makes 24.1. The
// next reconnect is due at 29, between 28.7 and 29.3, and the one after at 34, between 33.9 and
// 34.5.
TEST_F(TransportFixture, TheWatchdogReconnectsAt24SecondsThenEveryFive) {
    auto* ws = MakeTransport();
    ASSERT_EQ(server.connections(), 1);
    harness.RunFor(23.9);
    // Real time passes while the game clock stands still, so a connection started too early can
    // reach the server and be counted.
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(server.connections(), 1) << "credit 20 lasts seven checks after the first at 10 s";
    harness.RunFor(0.2);
    EXPECT_TRUE(server.WaitConnections(2, 20)) << "first reconnect at 24 s";
    for (int n = 3; n <= 4; ++n) {
        harness.RunFor(4.6);
        Pump([] { return false; }, 0.2);
        EXPECT_EQ(server.connections(), n - 1);
        harness.RunFor(0.6);
        EXPECT_TRUE(server.WaitConnections(n, 20)) << "then every 5 s while nothing confirms";
    }
    (void)ws;
}

// Sixty seconds pass in steps of 2, well beyond the 24 at which an unconfirmed connection is
// replaced. Setting the credit back to 20 at each step keeps it from running out.
TEST_F(TransportFixture, ConfirmationsKeepTheConnection) {
    auto* ws = MakeTransport();
    for (int i = 0; i < 30; ++i) {
        harness.RunFor(2.0);
        ws->ServerConnectCount = 20;  // what "timestamp" and "valid_info" do
    }
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(server.connections(), 1);
}

// Four messages must be ignored: TYPE in upper case only, an empty type, broken JSON and a binary
// frame. The last one, ok, is a marker: messages arrive in order, so once it is delivered the
// others have been handled.
TEST_F(TransportFixture, EnvelopesWithoutTypeAndBadTextsReachNoSubscriber) {
    MakeTransport();
    Catcher bet, ok;
    ServerResponseHandler::SubscribeResponse("SICBO_BET", OnServerResponse::Bind(&bet, &Catcher::On));
    ServerResponseHandler::SubscribeResponse("ok", OnServerResponse::Bind(&ok, &Catcher::On));
    server.SendText(R"({"TYPE":"SICBO_BET","TOKEN":"9","LINE":"big","AMOUNT":100})");
    server.SendText(R"({"type":"","TOKEN":"9"})");
    server.SendText(R"({not json)");
    server.SendBinary(R"({"type":"SICBO_BET"})");
    server.SendText(R"({"type":"ok"})");
    ASSERT_TRUE(Pump([&] { return !ok.got.empty(); }));
    Pump([] { return false; }, 0.1);
    EXPECT_TRUE(bet.got.empty());
    EXPECT_EQ(ok.got.size(), 1u) << "a bad message does not stop the next";
}

// Two limits are at work. 1.5 MiB exceeds MAXREADSIZE, so it is reported but delivered; 3 MiB also
// exceeds the cap, so it is reported and dropped. That makes two warnings, and "after" shows that
// the connection still delivers.
TEST_F(TransportFixture, BigMessagesAreReportedAndOversizedOnesDropped) {
    MakeTransport();
    Catcher c;
    ServerResponseHandler::SubscribeResponse("huge", OnServerResponse::Bind(&c, &Catcher::On));
    ServerResponseHandler::SubscribeResponse("after", OnServerResponse::Bind(&c, &Catcher::On));
    engine::LogCapture log;
    server.SendText(MessageOfSize("huge", 1536 * 1024), 7);
    server.SendText(MessageOfSize("huge", 3 * 1024 * 1024), 3);  // over the 2 MiB cap of this test
    server.SendText(R"({"type":"after"})");
    ASSERT_TRUE(Pump([&] { return c.got.size() >= 2; }, 10));
    EXPECT_EQ(c.got[0].size(), 1536u * 1024u) << "bigger than expected, still delivered";
    EXPECT_EQ(c.got[1], R"({"type":"after"})") << "the oversized one is dropped";
    EXPECT_EQ(log.Count("Warning: Message is bigger than expected!"), 2u);
}

TEST_F(TransportFixture, PlayerInfoCarriesTheProfile) {
    auto* ws = MakeTransport();
    LocalPlayer::serverID = "1234";
    LocalPlayer::facebookID = "fb-1";
    LocalPlayer::isLoggedIn = false;
    LocalPlayer::balance = 52000;
    LocalPlayer::level = 7;
    LocalPlayer::name = "Guest1234";
    LocalPlayer::avatarindex = 3;
    LocalPlayer::gameTicket = "1234.1900000000.ticket-signature";
    ws->SendPlayerInfo();
    // facebookID is set for both sends; isLoggedIn alone decides whether it is announced.
    LocalPlayer::isLoggedIn = true;
    ws->SendPlayerInfo();
    ASSERT_TRUE(server.WaitReceived(2, 5));
    auto got = server.received();
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(got[i].ends_with("<EOF>"));
        // The last five characters are the terminator, which is not part of the JSON.
        auto j = json::Parse(got[i].substr(0, got[i].size() - 5));
        ASSERT_TRUE(j);
        EXPECT_EQ((*j)["type"], "set_player_info");
        EXPECT_EQ((*j)["server_id"], "1234");
        EXPECT_EQ((*j)["fb_id"], i == 0 ? "" : "fb-1") << "no social sign-in: an empty fb_id";
        EXPECT_EQ((*j)["balance"], 52000);
        EXPECT_EQ((*j)["level"], 7);
        EXPECT_EQ((*j)["avatar_id"], 3);
        EXPECT_TRUE(engine::ParseDateTime((*j)["timestamp"].get<std::string>()).has_value());
        EXPECT_EQ((*j)["ticket"], "1234.1900000000.ticket-signature");
    }
    LocalPlayer::gameTicket.clear();
}

// A fresh game ticket is asked for before each connection, and again while the server has not
// recognised the player or the ticket is another id's (a new account), at most every 10 s.
TEST_F(TransportFixture, AGameTicketIsAskedForBeforeConnectingAndWhileTheServerDoesNotKnowThePlayer) {
    int asked = 0;
    // The hook is static and captures a local by reference, so it has to be cleared before the
    // test returns.
    CoreWebSocket::fetchGameTicket = [&] { ++asked; };
    LocalPlayer::serverID = "1234";
    LocalPlayer::gameTicket = "1234.1900000000.sig";
    GameVar::PlayerInfoSet = true;
    auto* ws = MakeTransport();
    // Taken as a baseline because connecting may ask more than once; the later checks count from
    // here.
    const int afterConnect = asked;
    EXPECT_GE(afterConnect, 1) << "asked for before the connection";
    ws->SendPlayerInfo();
    EXPECT_EQ(asked, afterConnect) << "recognised, with a ticket of its own id: nothing to ask";
    LocalPlayer::serverID = "5678";  // a new account
    ws->SendPlayerInfo();
    ws->SendPlayerInfo();
    EXPECT_EQ(asked, afterConnect) << "within 10 s of the last request, not again";
    // Lifts the 10 s spacing, so the next two sends test the reasons for asking on their own.
    ws->ticketRetrySeconds = 0;
    ws->SendPlayerInfo();
    EXPECT_EQ(asked, afterConnect + 1) << "the ticket is another id's";
    // Id and ticket match again, which leaves the cleared PlayerInfoSet as the one reason to ask.
    LocalPlayer::serverID = "1234";
    GameVar::PlayerInfoSet = false;  // the server refused the announcement (an expired ticket)
    ws->SendPlayerInfo();
    EXPECT_EQ(asked, afterConnect + 2) << "not recognised";
    CoreWebSocket::fetchGameTicket = nullptr;
    LocalPlayer::gameTicket.clear();
}

TEST_F(TransportFixture, DisconnectSocketForgetsTheAnnouncementAndTheWatchdogReconnects) {
    auto* ws = MakeTransport();
    GameVar::PlayerInfoSet = true;
    ws->DisconnectSocket();
    EXPECT_FALSE(GameVar::PlayerInfoSet);
    ASSERT_TRUE(Pump([ws] { return !ws->IsConnectionOpen(); }));
    // Just past the first check at 10 s. A closed connection is replaced there, without waiting
    // for the credit to run out at 24 s.
    harness.RunFor(10.1);
    EXPECT_TRUE(server.WaitConnections(2, 5)) << "the first check after start-up reconnects";
}

}  // namespace
}  // namespace sicbo
