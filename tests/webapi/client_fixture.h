#pragma once
// The game's web API client on the engine's main-thread loop, talking to the real server on
// a loopback port (SQLite in a temp folder, a manual server clock, a stand-in social network).
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../server_api/fake_social.h"
#include "engine/engine_loop.h"
#include "engine/routine.h"
#include "server/api/api_server.h"
#include "webapi/core_web_api.h"

namespace sicbo::testing {

// Wednesday 8 January 2025, 12:00 UTC; its week began on Monday 6 January.
inline constexpr int64_t kServerNow = 1736337600;

struct Another {
    int64_t id = 0;
    std::string key;
};

class ClientTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh client object whose base address is `base` ("" = the test server) and whose
    // internet probe fetches `probe` ("" = the base's /health).
    CoreWebAPI* MakeClient(const std::string& base = "", const std::string& probe = "");
    // Starts the routine on the client and runs frames until it has ended.
    void Run(engine::Routine routine);
    // The device forgets its profile and key, as on a new phone.
    void NewDevice();
    // Another player, registered and uploaded straight over HTTP.
    Another OtherPlayer(const std::string& name, int64_t balance, int64_t multibalance = 0);
    std::string Base() const { return server_->baseUrl(); }
    server::ApiServer& server() { return *server_; }

    std::unique_ptr<engine::Harness> harness;
    CoreWebAPI* api = nullptr;
    std::shared_ptr<FakeSocialNetwork> social = std::make_shared<FakeSocialNetwork>();
    // Set before SetUp: the server's clock is the system's (tests beside a game server, which
    // checks tickets on the system clock) and its service key.
    bool realClock = false;
    std::string serviceKey;

    // What the client asked of the other screens.
    std::vector<std::string> calls;
    std::vector<std::string> dialogs, toasts;
    std::vector<webapi::DashboardHeader> socialBoards;

private:
    std::filesystem::path dir_;
    std::unique_ptr<server::ApiServer> server_;
};

}  // namespace sicbo::testing
