#pragma once
// The home scene under a test: the game's own start-up to the home screen on a manual clock,
// with the real game server (and, when asked, the web API) on loopback in this process, and
// the scripted driver on the test's frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/first_scene.h"
#include "common/json_record.h"
#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/records.h"
#include "scenes/autoplay.h"
#include "scenes/driver.h"
#include "scenes/scene_builders.h"
#include "server/api/api_server.h"
#include "server/api/http_fetch.h"
#include "server/game/account_book.h"
#include "server/game/game_server.h"
#include "tests/home/quiet_game_server.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {

inline constexpr double kFps = 40.0;

class HomeTest : public ::testing::Test {
public:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("sicbo-home-test-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
        harness_ = std::make_unique<engine::Harness>();
    }
    void TearDown() override {
        harness_.reset();
        if (server_) server_->Stop();
        server_.reset();
        api_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The player's balance on both sides: the profile's and the account's the game server
    // funds a seat from.
    void SetBalance(int64_t balance) {
        LocalPlayer::balance = balance;
        book_->Set("home-test-player", balance);
    }
    std::shared_ptr<server::game::MemoryAccountBook> book_ = std::make_shared<server::game::MemoryAccountBook>(0);

    struct Setup {
        bool gameServer = true;
        int64_t balance = 10000;
        // The real multiplayer table (else a stand-in that records it was asked for).
        bool realTable = false;
        bool webApi = false;
        // The player holds an account of the web API (registered before the start, its key in
        // the preference store).
        bool registerAccount = false;
        uint16_t port = 0;  // a game server of the test's own; 0: the real one (or none)
        // The web API's social network (nullptr: as the settings say).
        std::shared_ptr<server::SocialCheck> social;
    };
    // The servers on loopback (or none), then the game's start-up to the home screen.
    void Start(bool withServer = true, int64_t balance = 10000) {
        Setup setup;
        setup.gameServer = withServer;
        setup.balance = balance;
        Start(setup);
    }
    // Short rounds: the table's roll and payout fit in the pause at four times real time.
    static server::game::GameServerSettings ServerSettings() {
        auto s = server::game::DefaultGameServerSettings();
        s.address = "127.0.0.1";
        s.port = 0;
        s.threads = 1;
        s.metricsLogSeconds = 0;
        s.round = {8, 0.5, 7.0, 0.5};
        s.idleSeatRounds = 0;
        s.serviceKey = sicbo::testing::kTestServiceKey;
        return s;
    }
    void Start(const Setup& setup) {
        uint16_t port = setup.port ? setup.port : 1;  // nothing answers at 1
        if (setup.gameServer && !setup.port) {
            server_ = std::make_unique<server::game::GameServer>(ServerSettings(), server::game::DiceSource{}, book_);
            std::string error;
            ASSERT_TRUE(server_->Start(&error)) << error;
            port = server_->port();
        }
        Settings::Global().Set("gameserver.port", static_cast<int64_t>(port));
        // The internet check asks the game server's own HTTP side (any answer is "online"), or
        // the web API's health.
        Settings::Global().Set("webapi.probeUrl", "http://127.0.0.1:" + std::to_string(port) + "/metrics");
        if (setup.webApi) {
            server::ApiServerConfig c;
            c.http.port = 0;
            c.http.threads = 1;
            c.store.dataDir = (folder_ / "api").string();
            c.api.serviceKey = sicbo::testing::kTestServiceKey;
            c.boardRefreshSeconds = 0;
            c.social = setup.social;
            api_ = std::make_unique<server::ApiServer>(c);
            std::string error;
            ASSERT_TRUE(api_->Start(&error)) << error;
            Settings::Global().Set("webapi.production", api_->baseUrl());
            Settings::Global().Set("webapi.staging", api_->baseUrl());
            Settings::Global().Set("webapi.probeUrl", api_->baseUrl() + "health");
        }
        Settings::Global().Set("client.loadingTime", 0.5);
        scenes::PrepareFreshProfile((folder_ / "prefs.json").string(), 0, 7);
        LocalPlayer::serverID = "home-test-player";
        if (setup.registerAccount && api_) {
            auto r = server::Fetch("POST", api_->baseUrl() + "usercreate", R"({"username":"Mara","appid":"7"})");
            auto reply = json::Parse(r.body);
            ASSERT_TRUE(r.ok && reply && (*reply)["success"] == true) << r.body;
            LocalPlayer::serverID = std::to_string((*reply)["payload"]["id"].get<int64_t>());
            engine::PlayerPrefs::SetString("webapi_accountkey", (*reply)["payload"]["apikey"].get<std::string>());
        }
        LocalPlayer::gameTicket = sicbo::testing::TestTicket(LocalPlayer::serverID);
        SetBalance(setup.balance);
        LocalPlayer::name = "Mara";
        LocalPlayer::level = 3;
        LocalPlayer::firstcouchcase = false;
        LocalPlayer::SaveLocalPlayer();  // the start-up reads the profile from its file
        engine::PlayerPrefs::Save();
        GameVar::IsLogActive = std::getenv("SICBO_TEST_LOG") != nullptr;
        app::RegisterGameScenes();
        // The table scene is another module's: unless asked for, it only records the visit.
        if (!setup.realTable)
            engine::SceneManager::RegisterScene("MultiplayerScene3DSplash",
                                                [] { engine::GameObject::Create("TableStandIn"); });
        engine::SceneManager::LoadScene(app::kFirstScene);
        ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0));
    }

    // A frame of game time with a short real pause, so the server's answers arrive (at a table
    // of the real server, game time runs four times as fast as real time).
    void Frame() {
        harness_->Frame(1.0 / kFps);
        std::this_thread::sleep_for(std::chrono::microseconds(pauseMicros_));
    }
    bool Until(const std::function<bool()>& pred, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    void Tap(const std::string& name) {
        ASSERT_NE(engine::UI::ClickButtonNamed(name), nullptr) << name << " is not on screen to tap";
        Frame();
    }
    static bool HomeShows(const std::string& text) {
        for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
            if (t->gameObject()->activeInHierarchy() && t->text.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string Scene() { return engine::SceneManager::GetActiveScene().name; }

    std::filesystem::path folder_;
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<server::game::GameServer> server_;
    std::unique_ptr<server::ApiServer> api_;
    int pauseMicros_ = 400;

    // The home screen on a game server of the test's own, once that server knows the player.
    void StartAt(const QuietGameServer& quiet) {
        Setup setup;
        setup.port = quiet.port();
        Start(setup);
        ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    }
    // The scripted driver on this test's frames, one command at a time.
    scenes::ScriptDriver& Driver() {
        if (!driver_) {
            scenes::DriveHost host;
            host.frame = [this] { Frame(); };
            host.advanceClock = [this](double s) { harness_->clock().Advance(s); };
            driver_ = std::make_unique<scenes::ScriptDriver>(host);
        }
        return *driver_;
    }
    // One command; its line must say ok.
    json::Json Drive(const std::string& command) {
        json::Json line = Driver().Execute(command);
        EXPECT_EQ(line["ok"], true) << line.dump();
        return line;
    }
    // "wait 0.25" until pred holds on the game's state; the last line.
    json::Json DriveUntil(const std::function<bool(const json::Json&)>& pred, double seconds) {
        json::Json line = Driver().Execute("wait 0.25");
        for (double waited = 0.0; !pred(line) && waited < seconds; waited += 0.25) line = Driver().Execute("wait 0.25");
        return line;
    }
    static bool Opens(const json::Json& line, const std::string& panel) {
        for (const auto& p : line["panels"])
            if (p == panel) return true;
        return false;
    }
    // The message of the front-most dialog ("" when none is open).
    static std::string DialogText() {
        const engine::Modal* modal = engine::Modal::front();
        if (!modal || modal->transform()->children().empty()) return "";
        const auto* text = modal->transform()->children().front()->gameObject()->GetComponent<engine::Text>();
        return text ? text->text : "";
    }
    static PlayerStatistics Stats() {
        PlayerStatistics stats;
        json::FromJsonOverwrite(LocalPlayer::playerstats, stats);
        return stats;
    }
    std::unique_ptr<scenes::ScriptDriver> driver_;
};

}  // namespace sicbo::testing
