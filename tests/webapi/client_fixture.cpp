/*
 * Gives each test a real API server on a loopback port, a fresh engine loop and one client, all
 * kept in a temp folder of its own. SetUp starts the server first, because the client's base
 * address comes from the running server, then resets the static profile and game state and hooks
 * the client's screen callbacks to vectors the tests can read. Run drives a client routine by
 * pumping frames until it ends, while OtherPlayer goes round the client and speaks HTTP directly.
 * TearDown stops the engine loop before the server and clears the static state, so nothing leaks
 * into the next test.
 */
#include <gtest/gtest.h>

#include "client_fixture.h"

#include <cstdlib>
#include <ctime>

#include "common/settings.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "pump.h"
#include "server/api/http_fetch.h"

namespace sicbo::testing {

void ClientTest::SetUp() {
    setenv("TZ", "UTC0", 1);
    // The C library reads TZ again only on tzset, so without this call local times could still
    // follow the machine's own zone.
    tzset();
    dir_ = std::filesystem::temp_directory_path() /
           ("sicbo_client_" + std::to_string(getpid()) + "_" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir_);

    server::ApiServerConfig c;
    c.http.port = 0;
    c.http.threads = 2;
    c.store.dataDir = (dir_ / "server").string();
    if (!realClock) c.api.now = [] { return kServerNow; };
    c.api.serviceKey = serviceKey;
    c.boardRefreshSeconds = 0;
    c.social = social;
    server_ = std::make_unique<server::ApiServer>(c);
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;

    harness = std::make_unique<engine::Harness>();
    engine::PlayerPrefs::SetStoragePath((dir_ / "prefs.json").string());
    GameVar::Reset();
    GameVar::Platform = "ANDROID";
    LocalPlayer::Reset();
    LocalPlayer::LoadLocalPlayer();

    CoreWebAPI::hooks = {};
    CoreWebAPI::hooks.SaveRewardData = [this] { calls.push_back("SaveRewardData"); };
    CoreWebAPI::hooks.ReloadRewardData = [this] { calls.push_back("ReloadRewardData"); };
    CoreWebAPI::hooks.UpdateSceneUI = [this] { calls.push_back("UpdateSceneUI"); };
    CoreWebAPI::hooks.CloseGameConnection = [this] { calls.push_back("CloseGameConnection"); };
    CoreWebAPI::hooks.SendPlayerInfo = [this] { calls.push_back("SendPlayerInfo"); };
    CoreWebAPI::hooks.ShowDialog = [this](const std::string& t) { dialogs.push_back(t); };
    CoreWebAPI::hooks.ShowHomeToast = [this](const std::string& t, float s) {
        // Text and whole seconds are joined, so one comparison covers both: a toast shown for 2.0
        // s ends in "|2".
        toasts.push_back(t + "|" + std::to_string(static_cast<int>(s)));
    };
    CoreWebAPI::hooks.OnSocialRankeingLeaderBoard = [this](const webapi::DashboardHeader& h) {
        socialBoards.push_back(h);
    };
    CoreWebAPI::hooks.OnSocialTournmentRankeingLeaderBoard = [this](const webapi::DashboardHeader& h) {
        auto copy = h;
        // Both kinds of friends board land in socialBoards, so the copy's message is overwritten
        // to tell them apart.
        copy.message = "tournament";
        socialBoards.push_back(copy);
    };
    CoreWebAPI::SetSocialAccessToken("");
    api = MakeClient();
}

void ClientTest::TearDown() {
    harness.reset();
    server_.reset();
    CoreWebAPI::hooks = {};
    CoreWebAPI::SetSocialAccessToken("");
    LocalPlayer::Reset();
    GameVar::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

CoreWebAPI* ClientTest::MakeClient(const std::string& base, const std::string& probe) {
    auto& s = Settings::Global();
    std::string b = base.empty() ? Base() : base;
    s.Set("webapi.production", b);
    s.Set("webapi.staging", b);
    s.Set("webapi.useStaging", false);
    // The default probe appends "health" directly, so a base address has to end in a slash.
    s.Set("webapi.probeUrl", probe.empty() ? b + "health" : probe);
    auto* go = engine::GameObject::Create("WebAPI");
    engine::DontDestroyOnLoad(go);
    return go->AddComponent<CoreWebAPI>();
}

void ClientTest::Run(engine::Routine routine) {
    auto running = api->StartCoroutine(std::move(routine));
    ASSERT_TRUE(Pump(*harness, [&] { return !running.running(); })) << "the routine did not end";
}

void ClientTest::NewDevice() {
    // Saving after the delete empties the file too, and only then is the profile loaded again. The
    // social token is not touched, so a test that needs another one must set it.
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    LocalPlayer::Reset();
    LocalPlayer::LoadLocalPlayer();
}

Another ClientTest::OtherPlayer(const std::string& name, int64_t balance, int64_t multibalance) {
    auto reg = json::FromJson<webapi::UserRegistrationHeader>(
        server::Fetch("POST", Base() + "usercreate", R"({"username":"Guest","appid":"7"})").body);
    EXPECT_TRUE(reg && reg->success);
    Another a{reg->payload.id, reg->payload.apikey};
    webapi::UserSession s;
    s.username = name;
    s.appid = "7";
    s.level = "3";
    s.balance = std::to_string(balance);
    s.multibalance = std::to_string(multibalance);
    // The key from the registration reply authorises this upload, which gives the guest its name
    // and figures.
    auto r = server::Fetch("PATCH", Base() + "usersession/" + std::to_string(a.id), json::ToJson(s),
                           {{"Authorization", "Bearer " + a.key}});
    EXPECT_EQ(r.status, 200) << r.body;
    return a;
}

}  // namespace sicbo::testing
