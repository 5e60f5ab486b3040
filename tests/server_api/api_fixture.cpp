/*
 * Runs a real API server inside the test process on the backend's store and talks to it over one
 * HTTP connection. The fixture's settings are read when a server starts, so a test that changes
 * them must restart it; the clock alone is read live. Players come from Register(), and their keys
 * then go into Upload(), LinkSocial() and SendGift(), which relies on the token that LinkSocial()
 * issued. Snapshot() reads the store directly instead of through the API, and ExpectRefused()
 * compares snapshots to show that refused requests leave no trace.
 */
#include "api_fixture.h"

#include <cstdlib>
#include <ctime>

#include "webapi/text_forms.h"

namespace sicbo::testing {

void ApiTest::SetUp() {
    BackendTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before a server is started on a store that may not exist.
    if (IsSkipped() || HasFatalFailure()) return;
    // Set before the server starts its threads, since changing the environment while other threads
    // read it is a data race. The expected week starts are written in UTC.
    setenv("TZ", "UTC0", 1);
    tzset();
    StartServer();
}

void ApiTest::TearDown() {
    // The client goes first, then the server, and only then the store's backend that the server
    // was using.
    conn_.reset();
    server_.reset();
    BackendTest::TearDown();
}

// Port 0 lets the system pick a free port, which is then read back from the server for the
// connection. Only StartServerAgain() asks for a fixed one.
void ApiTest::StartServer(uint16_t port) {
    server::ApiServerConfig c;
    c.http.port = port;
    c.http.threads = 4;
    // The oversized-body case in the API tests sends just over 70 KiB to pass this limit.
    c.http.maxBodyBytes = 65536;
    c.store = config();
    c.api.boardSize = boardSize;
    c.api.operatorKey = operatorKey;
    c.api.gameMetrics = gameMetrics;
    c.api.serviceKey = serviceKey;
    // Reads the fixture's atomic on each call, so a test can move the time without a restart. It
    // captures this, so the server must be gone before the fixture is.
    c.api.now = [this] { return now.load(); };
    c.api.registrations = registrations;
    c.api.posts = posts;
    c.api.adRequests = adRequests;
    c.api.giftsPerDay = giftsPerDay;
    c.api.ads = ads;
    c.api.trustedProxies = trustedProxies;
    // Tests read a board right after an upload and expect the new ranking, so any other value has
    // to keep that true.
    c.boardRefreshSeconds = 0;
    c.social = social;
    server_ = std::make_unique<server::ApiServer>(c);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    conn_ = std::make_unique<server::HttpConnection>("127.0.0.1", server_->port());
}

// The old server is destroyed before the new one opens the store. The new one may get another
// port, so a test with a connection of its own must ask for the port again.
void ApiTest::RestartServer() {
    conn_.reset();
    server_.reset();
    StartServer();
}

void ApiTest::StopServer() {
    // The port has to be saved while the server still exists.
    lastPort_ = server_->port();
    conn_.reset();
    server_.reset();
}

void ApiTest::StartServerAgain() { StartServer(lastPort_); }

// An empty key sends no Authorization header and an empty body no Content-Type, so the defaults
// make an anonymous request.
server::FetchResult ApiTest::Call(const std::string& method, const std::string& target, const std::string& body,
                                  const std::string& key, const server::HeaderList& extra) {
    server::HeaderList headers = extra;
    if (!key.empty()) headers.emplace_back("Authorization", "Bearer " + key);
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    return conn_->Send(method, target, body, headers);
}

// Uses EXPECT because ASSERT cannot return from a function with a result. An unreadable reply
// fails the test but still yields an empty object to go on with.
json::Json ApiTest::CallJson(const std::string& method, const std::string& target, const std::string& body,
                             const std::string& key, int expectStatus) {
    auto r = Call(method, target, body, key);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, expectStatus) << method << " " << target << " -> " << r.body;
    auto j = json::Parse(r.body);
    EXPECT_TRUE(j && j->is_object()) << r.body;
    return j ? *j : json::Json::object();
}

Player ApiTest::Register() {
    auto reply = json::FromJson<webapi::UserRegistrationHeader>(
        Call("POST", "/usercreate", R"({"username":"Guest","appid":"7"})").body);
    EXPECT_TRUE(reply && reply->success);
    // A failed registration gives id 0, which no real account has in these tests.
    if (!reply) return {};
    return Player{reply->payload.id, reply->payload.apikey};
}

// Amounts and level travel as decimal text, and the remaining fields are fixed values that the
// read-back tests compare with.
webapi::UserSession ApiTest::Session(const std::string& name, int64_t balance, int64_t multibalance, int level) {
    webapi::UserSession s;
    s.username = name;
    s.email = name + "@example.org";
    s.balance = std::to_string(balance);
    s.multibalance = std::to_string(multibalance);
    s.level = std::to_string(level);
    s.appid = "7";
    s.platform = "ANDROID";
    s.levelprogress = "12.5";
    s.userstats = R"({"TRoundNo":3})";
    s.avatar_id = "2";
    s._task1completed = "True";
    return s;
}

void ApiTest::Upload(const Player& p, const webapi::UserSession& s) {
    auto r = Call("PATCH", "/usersession/" + std::to_string(p.id), json::ToJson(s), p.key);
    EXPECT_EQ(r.status, 200) << r.body;
}

void ApiTest::LinkSocial(const Player& p, const std::string& socialId) {
    // The token is named after the social id, and SendGift() builds the same name, so the two must
    // change together.
    social->Issue("token-" + socialId, socialId);
    auto r = Call("GET", "/userfblogin/7/" + webapi::PercentEncode(socialId), "", p.key,
                  {{"X-Social-Token", "token-" + socialId}});
    EXPECT_EQ(r.status, 200) << r.body;
    // Snapshot() finds open gifts only for the ids listed here.
    knownSocialIds.push_back(socialId);
}

server::FetchResult ApiTest::SendGift(const Player& from, const webapi::Gift& gift) {
    // The token follows the gift's stated sender and not the player whose key is used, which lets
    // a test send a forged gift with a valid token.
    return Call("POST", "/creategift", json::ToJson(gift), from.key, {{"X-Social-Token", "token-" + gift.giftfrom}});
}

// Ledgers enter only by their number of entries, and gifts only while open and addressed to a
// known social id. A change outside that would not show.
std::string ApiTest::Snapshot() {
    auto& s = server_->store();
    json::Json all = json::Json::array();
    for (const auto& e : s.BoardEntries()) {
        auto a = s.GetAccount(e.id);
        json::Json row = {{"id", a->id},
                          {"username", a->username},
                          {"social", a->socialId},
                          {"email", a->email},
                          {"updated", a->updatedAt},
                          {"balance", a->balance},
                          {"multi", a->multibalance},
                          {"profile", a->profile},
                          {"feedback", json::Json::array()}};
        for (const auto& f : s.FeedbackOf(a->id)) row["feedback"].push_back(f.message + "/" + f.messagetype);
        row["ledger"] = s.LedgerOf(a->id, store::Page{100000, 0}).size();
        all.push_back(row);
    }
    for (const auto& fb : knownSocialIds) {
        for (const auto& g : s.OpenGiftsTo(fb)) all.push_back({{"gift", g.id}, {"to", g.giftto}, {"name", g.giftname}});
    }
    return all.dump();
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text does not loop. The searched text must not be empty, as that matches at every position.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

void ApiTest::ExpectRefused(const std::vector<BadCase>& cases, const Player& p, const Player& other) {
    const std::string before = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string target =
            Replace(Replace(c.target, "{id}", std::to_string(p.id)), "{other}", std::to_string(other.id));
        std::string body = Replace(Replace(c.body, "{id}", std::to_string(p.id)), "{other}", std::to_string(other.id));
        auto r = Call(c.method, target, body, c.withKey ? p.key : "");
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.status, c.status) << r.body.substr(0, 300);
        auto j = json::Parse(r.body);
        ASSERT_TRUE(j && j->is_object()) << r.body.substr(0, 300);
        EXPECT_EQ((*j)["success"], false);
        EXPECT_FALSE((*j)["message"].get<std::string>().empty());
        // Checked after each case, so the trace names the request that changed something.
        EXPECT_EQ(Snapshot(), before);
    }
    // The server is still serving.
    EXPECT_EQ(Call("GET", "/health").status, 200);
}

}  // namespace sicbo::testing
