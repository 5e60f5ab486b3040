#pragma once
// A real web API server on a loopback port over a fresh store of one backend, a manual
// clock, a stand-in of the social network's token check, and a kept-alive HTTP client.
#include <atomic>
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "fake_social.h"
#include "server/api/api_server.h"
#include "server/api/http_fetch.h"
#include "test_backends.h"
#include "webapi/records.h"

namespace sicbo::testing {

// Wednesday 8 January 2025, 12:00 UTC (the tests run with TZ=UTC0); its week began on
// Monday 6 January 00:00.
inline constexpr int64_t kWednesday = 1736337600;
inline constexpr int64_t kMonday = 1736121600;
inline constexpr int64_t kNextMonday = 1736726400;

struct Player {
    int64_t id = 0;
    std::string key;
};

// A request that must be refused with its status and a JSON error, changing nothing.
struct BadCase {
    const char* name;
    const char* method;
    std::string target;  // {id} = the player's id, {other} = another player's id (also in the body)
    std::string body;
    bool withKey;  // with the player's key
    int status;
};

std::string Replace(std::string s, const std::string& from, const std::string& to);

class ApiTest : public BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Restarts the server on the same store (a second server process, or after a crash).
    void RestartServer();
    // Stops the server, and starts it again on the same store and the same port.
    void StopServer();
    void StartServerAgain();
    uint16_t lastPort() const { return lastPort_; }

    server::FetchResult Call(const std::string& method, const std::string& target, const std::string& body = "",
                             const std::string& key = "", const server::HeaderList& extra = {});
    json::Json CallJson(const std::string& method, const std::string& target, const std::string& body = "",
                        const std::string& key = "", int expectStatus = 200);

    Player Register();
    static webapi::UserSession Session(const std::string& name, int64_t balance, int64_t multibalance = 0,
                                       int level = 1);
    void Upload(const Player& p, const webapi::UserSession& s);
    // Links a social id to the player's account through a checked sign-in.
    void LinkSocial(const Player& p, const std::string& socialId);
    // POST /creategift as `from`, with the social token LinkSocial issued for the gift's sender.
    server::FetchResult SendGift(const Player& from, const webapi::Gift& gift);
    // Everything a request could have changed, as one text.
    std::string Snapshot();
    // Sends each case as `p`: its status, a JSON error, the same Snapshot(); then the server
    // still answers.
    void ExpectRefused(const std::vector<BadCase>& cases, const Player& p, const Player& other);

    server::ApiServer& server() { return *server_; }

    std::atomic<int64_t> now{kWednesday};
    std::shared_ptr<FakeSocialNetwork> social = std::make_shared<FakeSocialNetwork>();
    size_t boardSize = 3;
    std::string operatorKey = "operator-secret";
    // What the console's server reads of the game server (unset: no game server).
    std::function<std::optional<std::string>()> gameMetrics;
    std::string serviceKey = "service-key-of-the-api-tests";
    // Off unless a test sets them (every request here comes from 127.0.0.1).
    server::RateLimit registrations{0, 0};
    server::RateLimit posts{0, 0};
    server::RateLimit adRequests{0, 0};
    int64_t giftsPerDay = 50;
    server::HouseAdsOptions ads;
    std::vector<std::string> trustedProxies;
    std::vector<std::string> knownSocialIds;

private:
    void StartServer(uint16_t port = 0);
    uint16_t lastPort_ = 0;
    std::unique_ptr<server::ApiServer> server_;
    std::unique_ptr<server::HttpConnection> conn_;
};

}  // namespace sicbo::testing
