// The operator's console at /console/ and its endpoints: every answer needs the operator key
// (a wrong or missing key gets 401 and changes nothing), the feedback threads come latest
// first with the player's figures, accounts are found by id or name, the boards and the game
// server's live figures are read by this server, and the page's files carry a policy that runs
// only the console's own script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/server_api/api_fixture.h"

namespace sicbo::testing {
namespace {

using json::Json;

// Runs the operator endpoints and the console's files through the shared API fixture, once per
// store backend. Players register, upload sessions and post feedback with their own keys, and the
// tests then read or answer that data with operatorKey. The game server is not started: the
// fixture supplies its metrics text from a lambda, and clearing gameUp makes that lambda report
// nothing. Message times come from the fixture's clock, which a test moves forward itself when the
// order of threads matters.
class OperatorConsole : public ApiTest {
protected:
    void SetUp() override {
        // The lambda captures this and reads gameUp on each call, so a test can flip the flag
        // after the server has started.
        gameMetrics = [this]() -> std::optional<std::string> {
            if (!gameUp) return std::nullopt;
            return std::string("sicbo_game_rooms_open 6\nsicbo_game_connections_open 3\n<script>bad</script>\n");
        };
        ApiTest::SetUp();
    }
    void Feedback(const Player& p, const std::string& name, const std::string& text) {
        webapi::FeedbackPayload f{"7", std::to_string(p.id), name, text, "", "Android", "1"};
        // A fatal assertion leaves only this helper, so after a failed post the calling test still
        // runs on.
        ASSERT_EQ(Call("POST", "/feedback", json::ToJson(f), p.key).status, 200);
    }
    bool gameUp = true;
};

TEST_P(OperatorConsole, EveryOperatorPathNeedsTheKeyAndAWrongOneChangesNothing) {
    auto p = Register();
    Feedback(p, "Ann", "The dice feel slow today");
    // A complete, valid body: the same request earns 200 with the right key below, so its 401s can
    // only come from the key.
    const std::string reply = Json{{"userid", std::to_string(p.id)}, {"message", "Thanks"}}.dump();
    const struct {
        const char* method;
        std::string path, body;
    } paths[] = {{"GET", "/operator/feedback", ""},
                 {"GET", "/operator/accounts/Ann", ""},
                 {"GET", "/operator/boards", ""},
                 {"GET", "/operator/rooms", ""},
                 {"POST", "/operator/reply", reply}};
    const std::string before = Snapshot();
    for (const auto& c : paths) {
        // No key, an unrelated one, the right key with one character added (a comparison of
        // prefixes would accept it), and a player's key that is valid for that player's own
        // requests.
        for (const std::string& key : {std::string(), std::string("wrong-key"), operatorKey + "x", p.key}) {
            auto r = Call(c.method, c.path, c.body, key);
            EXPECT_EQ(r.status, 401) << c.path << " with key \"" << key << "\"";
        }
        // Never from the address: a key in the query is no key.
        EXPECT_EQ(Call(c.method, c.path + "?key=" + operatorKey, c.body).status, 401) << c.path;
    }
    EXPECT_EQ(Snapshot(), before);
    // Must follow the snapshot comparison, because the reply sent with the right key does write.
    for (const auto& c : paths) EXPECT_EQ(Call(c.method, c.path, c.body, operatorKey).status, 200) << c.path;
}

TEST_P(OperatorConsole, ThreadsComeLatestFirstWithTheFiguresAndTheAnswerReachesTheChat) {
    auto ann = Register(), bo = Register();
    Upload(ann, Session("Ann", 5000, 0, 4));
    Feedback(ann, "Ann", "<script>alert(1)</script> first");
    // Distinct times fix the order: Ann writes at +0 and +20, Bo at +10. Ann's thread leads by its
    // newest message although it also holds the oldest one.
    now += 10;
    Feedback(bo, "Bo", "<img src=x onerror=alert(2)> second");
    now += 10;
    Feedback(ann, "Ann", "Ann again, latest");
    json::Json threads = CallJson("GET", "/operator/feedback", "", operatorKey);
    ASSERT_EQ(threads["payload"].size(), 2u);
    EXPECT_EQ(threads["payload"][0]["userid"], std::to_string(ann.id));
    EXPECT_EQ(threads["payload"][0]["balance"], 5000);
    EXPECT_EQ(threads["payload"][0]["level"], "4");
    // Threads run latest first, but the messages inside a thread run oldest first, so index 0 is
    // Ann's first text.
    ASSERT_EQ(threads["payload"][0]["messages"].size(), 2u);
    // The player's text comes back exactly as written (the page shows it as text).
    EXPECT_EQ(threads["payload"][0]["messages"][0]["message"], "<script>alert(1)</script> first");
    EXPECT_EQ(threads["payload"][1]["messages"][0]["message"], "<img src=x onerror=alert(2)> second");

    const std::string answer = Json{{"userid", std::to_string(bo.id)}, {"message", "We are on it"}}.dump();
    EXPECT_EQ(Call("POST", "/operator/reply", answer, operatorKey).status, 200);
    auto history = json::FromJson<webapi::FeedbackHeader>(
        Call("GET", "/feedbackhistory/7/" + std::to_string(bo.id), "", bo.key).body);
    ASSERT_TRUE(history && history->success);
    ASSERT_EQ(history->payload.size(), 2u);
    // Type "2" marks the operator's answer; the player's own message was sent with "1".
    EXPECT_EQ(history->payload[1].messagetype, "2");
    EXPECT_EQ(history->payload[1].message, "We are on it");
    // The answered thread is now the latest.
    threads = CallJson("GET", "/operator/feedback", "", operatorKey);
    EXPECT_EQ(threads["payload"][0]["userid"], std::to_string(bo.id));
}

TEST_P(OperatorConsole, AccountsByIdOrNameBoardsAndLiveRooms) {
    auto ann = Register(), anna = Register(), bo = Register();
    Upload(ann, Session("Ann", 5000));
    Upload(anna, Session("ANNA_1", 7000));
    // The names hold both wildcards of SQL LIKE. Taken as patterns, "%" and "_" would each match
    // all three accounts instead of one.
    Upload(bo, Session("Bo%", 9000));
    // Returns the names in the order of the answer, so the comparisons check order too. The query
    // goes into the path as it is, so a caller must percent-encode it: "%25" searches for "%".
    auto names = [&](const std::string& q) {
        std::vector<std::string> out;
        const json::Json found = CallJson("GET", "/operator/accounts/" + q, "", operatorKey);
        for (const auto& row : found["payload"]) out.push_back(row["name"]);
        return out;
    };
    EXPECT_EQ(names("ann"), (std::vector<std::string>{"Ann", "ANNA_1"}));  // any case
    EXPECT_EQ(names(std::to_string(bo.id)), std::vector<std::string>{"Bo%"});
    EXPECT_EQ(names("%25"), std::vector<std::string>{"Bo%"});  // % is a plain character
    EXPECT_EQ(names("_"), std::vector<std::string>{"ANNA_1"});
    EXPECT_EQ(Call("GET", "/operator/accounts/" + std::string(65, 'a'), "", operatorKey).status, 400);

    json::Json boards = CallJson("GET", "/operator/boards", "", operatorKey);
    ASSERT_FALSE(boards["weekly"].empty());
    EXPECT_EQ(boards["weekly"][0]["username"], "Bo%");
    EXPECT_EQ(boards["weekly"][0]["email"], "");

    json::Json rooms = CallJson("GET", "/operator/rooms", "", operatorKey);
    EXPECT_EQ(rooms["payload"]["sicbo_game_rooms_open"], 6);
    EXPECT_EQ(rooms["payload"]["sicbo_game_connections_open"], 3);
    EXPECT_EQ(rooms["payload"].size(), 2u);  // a line that is not "name number" is dropped
    // With no metrics to read the answer is 502, so an unreachable game server can't be mistaken
    // for one with no rooms.
    gameUp = false;
    EXPECT_EQ(Call("GET", "/operator/rooms", "", operatorKey).status, 502);
}

TEST_P(OperatorConsole, ThePageScriptAndStyleComeWithAPolicyThatRunsOnlyThem) {
    for (const char* path : {"/console/", "/console/console.js", "/console/console.css"}) {
        auto r = Call("GET", path);
        EXPECT_EQ(r.status, 200) << path;
        EXPECT_NE(r.headers["content-security-policy"].find("script-src 'self'"), std::string::npos) << path;
        EXPECT_EQ(r.headers["x-content-type-options"], "nosniff");
        EXPECT_EQ(r.headers["cache-control"], "no-store");
    }
    EXPECT_NE(Call("GET", "/console/").body.find("console.js"), std::string::npos);
    EXPECT_EQ(Call("GET", "/console").status, 301);
    // Climbing out of the folder, plain or with an encoded slash, gets the same 404 as an unknown
    // or nested name.
    for (const char* path : {"/console/../api.sqlite3", "/console/..%2fapi.sqlite3", "/console/x.js", "/console/a/b"})
        EXPECT_EQ(Call("GET", path).status, 404) << path;
}

INSTANTIATE_TEST_SUITE_P(Backends, OperatorConsole, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing
