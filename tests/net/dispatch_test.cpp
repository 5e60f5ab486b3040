// ServerResponseHandler: subscription rules, order, errors and the clearing on scene change.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine_loop.h"
#include "engine/scene.h"
#include "net/server_response_handler.h"

namespace sicbo {
namespace {

// Handlers append "name.operation" to this shared log, so one comparison checks who ran, how often
// and in what order. It outlives each test, which is why SetUp empties it.
std::vector<std::string> calls;

struct Screen {
    std::string name;
    void ON_ROUND_STARTED(const std::string&) { calls.push_back(name + ".round"); }
    void ON_CLOCK(const std::string&) { calls.push_back(name + ".clock"); }
    // The entry goes in before the throw, so the log shows that the handler was reached even
    // though it does not finish.
    void Fails(const std::string& raw) {
        calls.push_back(name + ".fails");
        throw std::runtime_error("cannot read " + raw);
    }
    // Changes the list for ROUND_STARTED while that type is being broadcast. It binds ON_CLOCK,
    // not itself, so the call adds a handler instead of moving an existing one.
    void SubscribesMore(const std::string&) {
        calls.push_back(name + ".more");
        ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(this, &Screen::ON_CLOCK));
    }
};

// Subscriptions are static and refer to Screen objects local to a test body. SetUp starts from an
// empty table, and TearDown drops those references before a later test can broadcast to them.
struct DispatchFixture : ::testing::Test {
    void SetUp() override {
        calls.clear();
        ServerResponseHandler::Reset();
    }
    void TearDown() override { ServerResponseHandler::Reset(); }
    engine::Harness harness;
};

TEST_F(DispatchFixture, AHandlerSubscribedTwiceIsCalledOnce) {
    Screen a{"a"};
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::ON_ROUND_STARTED));
    // The second Bind builds a new delegate, so the table has to recognise a handler by its object
    // and operation, not by delegate identity.
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::ON_ROUND_STARTED));
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "ROUND_STARTED");
    EXPECT_EQ(calls, std::vector<std::string>{"a.round"});
}

TEST_F(DispatchFixture, HandlersRunInSubscriptionOrderAndResubscribingMovesToTheEnd) {
    Screen a{"a"}, b{"b"};
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::ON_ROUND_STARTED));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&b, &Screen::ON_ROUND_STARTED));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::ON_CLOCK));
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "ROUND_STARTED");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.round", "b.round", "a.clock"}))
        << "same object, other operation: another handler";
    calls.clear();
    // The list was a.round, b.round, a.clock. Subscribing a.round again takes it from the front
    // and appends it, giving b.round, a.clock, a.round.
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::ON_ROUND_STARTED));
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "ROUND_STARTED");
    EXPECT_EQ(calls, (std::vector<std::string>{"b.round", "a.clock", "a.round"}));
}

TEST_F(DispatchFixture, TypesAreExactAndUnknownTypesReachNobody) {
    Screen a{"a"};
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "CLOCK");  // nothing subscribed yet
    ServerResponseHandler::SubscribeResponse("CLOCK", OnServerResponse::Bind(&a, &Screen::ON_CLOCK));
    // Type names are matched by case, so "clock" misses the CLOCK subscription without an error.
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "clock");
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "UNKNOWN");
    EXPECT_TRUE(calls.empty());
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "CLOCK");
    EXPECT_EQ(calls, std::vector<std::string>{"a.clock"});
}

TEST_F(DispatchFixture, AFailingHandlerDoesNotStopTheNext) {
    Screen a{"a"}, b{"b"};
    ServerResponseHandler::SubscribeResponse("table_info", OnServerResponse::Bind(&a, &Screen::Fails));
    ServerResponseHandler::SubscribeResponse("table_info", OnServerResponse::Bind(&b, &Screen::ON_ROUND_STARTED));
    // The type is passed apart from the text, so malformed JSON still reaches the handlers. The
    // first one throws, and the broadcast has to contain that for the second to run.
    ServerResponseHandler::DeserializeAndBroadcastResponse("{malformed", "table_info");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.fails", "b.round"}));
}

TEST_F(DispatchFixture, AHandlerChangingTheSubscriptionsDuringABroadcastIsSafe) {
    Screen a{"a"}, b{"b"};
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&a, &Screen::SubscribesMore));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(&b, &Screen::ON_ROUND_STARTED));
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "ROUND_STARTED");
    EXPECT_EQ(calls, (std::vector<std::string>{"a.more", "b.round"})) << "the new handler waits for the next message";
    // a.more, b.round and the a.clock added during the broadcast make three: the new subscription
    // was kept although it did not run.
    EXPECT_EQ(ServerResponseHandler::HandlerCount("ROUND_STARTED"), 3u);
}

TEST_F(DispatchFixture, ASceneChangeEmptiesTheTableButNotTheSceneIndependentSubscriptions) {
    engine::SceneManager::RegisterScene("HomeScene", [] {});
    engine::SceneManager::RegisterScene("MultiplayerScene3D", [] {});
    engine::SceneManager::LoadScene("HomeScene");
    // The first scene is brought in before anything subscribes, so that the only change that can
    // empty the table is the second one.
    harness.Frame();
    Screen home{"home"}, lasting{"lasting"};
    ServerResponseHandler::SubscribeResponse("valid_info", OnServerResponse::Bind(&home, &Screen::ON_ROUND_STARTED));
    // SubscribeResponse1 makes the subscription that outlives a scene change; home goes through
    // SubscribeResponse and is dropped.
    ServerResponseHandler::SubscribeResponse1("ECHO", OnServerResponse::Bind(&lasting, &Screen::ON_CLOCK));
    engine::SceneManager::LoadScene("MultiplayerScene3D");
    harness.Frame();
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "valid_info");
    EXPECT_TRUE(calls.empty()) << "the old scene's subscription is gone";
    ServerResponseHandler::DeserializeAndBroadcastResponse("{}", "ECHO");
    EXPECT_EQ(calls, std::vector<std::string>{"lasting.clock"});
}

}  // namespace
}  // namespace sicbo
