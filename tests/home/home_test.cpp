// The home scene with the game's own start-up, the real game server on loopback and a manual
// clock: the announcement and the link kept for ten minutes, the lobby's rooms and joins, the
// refusals before a join, bad replies, the tournaments, and the scripted driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/first_scene.h"
#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_tournment.h"
#include "home/home_scene_ui_handler.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/autoplay.h"
#include "scenes/driver.h"
#include "scenes/scene_builders.h"
#include "shell/loading_bars.h"
#include "single/single_player_lobby.h"
#include "server/game/game_server.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {
namespace {

constexpr double kFps = 40.0;

class HomeTest : public ::testing::Test {
protected:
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
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The game server on loopback (or none), then the game's start-up to the home screen.
    void Start(bool withServer = true, int64_t balance = 10000) {
        uint16_t port = 1;  // nothing answers there
        if (withServer) {
            auto s = server::game::DefaultGameServerSettings();
            s.address = "127.0.0.1";
            s.port = 0;
            s.threads = 1;
            s.metricsLogSeconds = 0;
            s.serviceKey = sicbo::testing::kTestServiceKey;
            server_ = std::make_unique<server::game::GameServer>(s);
            std::string error;
            ASSERT_TRUE(server_->Start(&error)) << error;
            port = server_->port();
        }
        Settings::Global().Set("gameserver.port", static_cast<int64_t>(port));
        // The internet check asks the game server's own HTTP side (any answer is "online").
        Settings::Global().Set("webapi.probeUrl", "http://127.0.0.1:" + std::to_string(port) + "/metrics");
        Settings::Global().Set("client.loadingTime", 0.5);
        scenes::PrepareFreshProfile((folder_ / "prefs.json").string(), 0, 7);
        LocalPlayer::serverID = "home-test-player";
        LocalPlayer::gameTicket = sicbo::testing::TestTicket(LocalPlayer::serverID);
        LocalPlayer::balance = balance;
        LocalPlayer::SaveLocalPlayer();  // the start-up reads the profile from its file
        engine::PlayerPrefs::Save();
        GameVar::IsLogActive = std::getenv("SICBO_TEST_LOG") != nullptr;
        app::RegisterGameScenes();
        // The table scene is another module's: here it only records that it was asked for.
        engine::SceneManager::RegisterScene("MultiplayerScene3DSplash",
                                            [] { engine::GameObject::Create("TableStandIn"); });
        engine::SceneManager::LoadScene(app::kFirstScene);
        ASSERT_TRUE(Until([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0));
    }

    // A frame of game time with a short real pause, so the server's answers arrive.
    void Frame() {
        harness_->Frame(1.0 / kFps);
        std::this_thread::sleep_for(std::chrono::microseconds(400));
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
};

TEST_F(HomeTest, AnnouncedWithinThreeSecondsAndOneConnectionForTenMinutesAtHome) {
    Start();
    // Announced: the server's "valid_info" came back within 3 s of the home screen.
    EXPECT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 3.0));
    ASSERT_NE(CoreWebSocket::instance, nullptr);
    const int generation = CoreWebSocket::instance->connectionGeneration();
    for (int minute = 0; minute < 10; ++minute) {
        for (int i = 0; i < 60 * static_cast<int>(kFps); ++i) Frame();
        ASSERT_EQ(CoreWebSocket::instance->connectionGeneration(), generation)
            << "reconnected in minute " << minute + 1;
    }
    EXPECT_TRUE(CoreWebSocket::instance->IsConnectionOpen());
    EXPECT_EQ(Scene(), scenes::kHomeScene);
}

TEST_F(HomeTest, LobbyListsTheServersRoomsAndJoinsTheFirst) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Tap("MultiplayerButton");
    ASSERT_TRUE(Until([] { return HomeSceneLobby::instance && HomeSceneLobby::instance->Bars().size() == 6; }, 5.0));
    const auto bars = HomeSceneLobby::instance->Bars();
    EXPECT_EQ(bars[0]->TableName->text, "Table 1");
    EXPECT_EQ(bars[0]->TablePlayers->text, "0/4");
    EXPECT_EQ(bars[0]->tablelimit->text, "1K");
    // Balance 10,000: tables 1 and 2 open, 3 (limit 50,000) locked.
    EXPECT_FALSE(bars[1]->ButtonText->gameObject()->activeSelf());
    EXPECT_TRUE(bars[2]->ButtonText->gameObject()->activeSelf());

    // Two quick taps: one join; the table scene is asked for with room 0's figures.
    engine::Button* join = bars[0]->JoinButton;
    join->Click();
    join->Click();
    EXPECT_TRUE(HomeSceneLobby::instance->JoinRoomClicked);
    ASSERT_TRUE(Until([] { return Scene() == "MultiplayerScene3DSplash"; }, 5.0));
    EXPECT_EQ(GameVar::joinedRoomIndex, 0);
    EXPECT_EQ(GameVar::joinedUpperLimit, 1000);
    EXPECT_EQ(GameVar::PlayerBalance, 10000);
}

TEST_F(HomeTest, QuickPlayJoinsTheFirstRoomAndALowBalanceShowsThePopUpInstead) {
    Start(true, 500);  // below Table 1's 1,000
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Tap("QuickPlayButton");
    ASSERT_TRUE(Until([] { return HomeSceneLobby::instance->listReceived(); }, 5.0));
    ASSERT_TRUE(Until([] { return HomeSceneLobby::instance->NotEnoughCoinsPop->activeSelf(); }, 3.0));
    EXPECT_FALSE(HomeSceneLobby::instance->JoinRoomClicked) << "a join was sent";
    EXPECT_TRUE(Until([] { return !HomeSceneUIHandler::instance->loadingscreen->gameObject()->activeSelf(); }, 3.0))
        << "the loading bar stays over the pop-up";
    HomeSceneLobby::instance->NotEnoughCoinsPop->GetComponentInChildren<engine::Button>()->Click();
    EXPECT_FALSE(HomeSceneLobby::instance->NotEnoughCoinsPop->activeSelf());
    LocalPlayer::balance = 5000;
    HomeSceneLobby::instance->Hide();  // the lobby covers the home screen's buttons
    Tap("QuickPlayButton");
    ASSERT_TRUE(Until([] { return Scene() == "MultiplayerScene3DSplash"; }, 5.0));
    EXPECT_EQ(GameVar::joinedRoomIndex, 0);
}

TEST_F(HomeTest, BadLobbyRepliesLeaveTheHomeUsable) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Tap("MultiplayerButton");
    auto* lobby = HomeSceneLobby::instance;
    ASSERT_TRUE(Until([&] { return lobby->Bars().size() == 6; }, 5.0));
    // Text that is no lobby record: the last list stays.
    ServerResponseHandler::DeserializeAndBroadcastResponse("{\"type\":\"static_lobby_info\",\"rooms\":7",
                                                           "static_lobby_info");
    Frame();
    EXPECT_EQ(lobby->staticLobbyRooms.size(), 6u);
    // A reply granting a seat nobody asked for, and one for another room than the one asked: no scene.
    ServerResponseHandler::DeserializeAndBroadcastResponse(
        "{\"type\":\"join_static_room\",\"success\":true,\"room_name\":\"Table 1\"}", "join_static_room");
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Scene(), scenes::kHomeScene);
    // An empty lobby: no bars, a join finds no room, and the screen still answers.
    ServerResponseHandler::DeserializeAndBroadcastResponse("{\"type\":\"static_lobby_info\",\"rooms\":[]}",
                                                           "static_lobby_info");
    Frame();
    EXPECT_TRUE(lobby->Bars().empty());
    lobby->RoomjoinClick(0);
    EXPECT_FALSE(lobby->JoinRoomClicked);
    lobby->Hide();
    Tap("OfflineButton");
    EXPECT_TRUE(engine::UI::ClickButtonNamed("table0") != nullptr || Scene() != scenes::kHomeScene);
}

TEST_F(HomeTest, TournamentTablesLockedByBalanceAndAnOpenOneJoins) {
    Start(true, 9999);
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Tap("TournmentButton");
    auto* tournaments = HomeSceneUIHandler::instance->tournmentPanel;
    ASSERT_TRUE(tournaments->isActive);
    for (size_t k = 0; k < 3; ++k) EXPECT_FALSE(tournaments->ShowsOpen(k)) << k;
    Tap("TournamentTable1");
    EXPECT_TRUE(HomeShows("Sorry you do not have enough balance to join this table"));
    EXPECT_FALSE(tournaments->JoinRoomClicked);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(Scene(), scenes::kHomeScene);

    LocalPlayer::balance = 10000;  // exactly the entry: open
    tournaments->Hide();
    Tap("TournmentButton");
    EXPECT_TRUE(tournaments->ShowsOpen(0));
    EXPECT_FALSE(tournaments->ShowsOpen(1));
    Tap("TournamentTable1");
    ASSERT_TRUE(Until([] { return Scene() == "MultiplayerScene3DSplash"; }, 5.0));
    EXPECT_EQ(GameVar::joinedUpperLimit, 10000);
    EXPECT_TRUE(GameVar::isBackfromTournment);
}

TEST_F(HomeTest, WithoutTheServersTheOnlineButtonsLookOfflineAndRefuse) {
    Start(false);
    auto* home = HomeSceneUIHandler::instance;
    ASSERT_TRUE(Until([] { return !GameVar::isConneccted; }, 8.0));
    ASSERT_TRUE(Until([&] { return home->offlineLook(); }, 4.0));
    Tap("MultiplayerButton");
    EXPECT_TRUE(HomeShows("You're Not connected to Internet"));
    EXPECT_FALSE(home->multiplayerpanel->isActive);
    Tap("OfflineButton");
    EXPECT_TRUE(home->singleplayerpanel->isActive);
}

TEST_F(HomeTest, TheDriverTapsPrintsStateAndFailsOnAMissingButton) {
    Start();
    scenes::DriveHost host;
    host.frame = [this] { Frame(); };
    host.advanceClock = [this](double s) { harness_->clock().Advance(s); };
    scenes::ScriptDriver driver(host);
    std::istringstream script(
        "# home, the rules panel, back\n"
        "until SIC BO 2\n"
        "tap RulesButton\n"
        "key back\n"
        "key back\n"
        "tap No\n"
        "tap NoSuchButton\n"
        "wait 1\n");
    std::ostringstream out;
    EXPECT_EQ(driver.Run(script, out), 1);
    std::vector<json::Json> lines;
    std::istringstream read(out.str());
    for (std::string line; std::getline(read, line);) lines.push_back(*json::Parse(line));
    ASSERT_EQ(lines.size(), 6u) << out.str();  // the failed step is the last printed
    EXPECT_EQ(lines[0]["header"]["balance"], 10000);
    EXPECT_EQ(lines[0]["header"]["balance_text"], "$10K");
    auto opens = [&](size_t i, const char* panel) {
        for (const auto& p : lines[i]["panels"])
            if (p == panel) return true;
        return false;
    };
    EXPECT_TRUE(opens(1, "RulesPanel"));
    EXPECT_FALSE(opens(2, "RulesPanel"));
    EXPECT_EQ(lines[3]["panels"][0], "StaticDialogpop");  // the exit question, in front
    EXPECT_FALSE(opens(4, "StaticDialogpop"));
    EXPECT_EQ(lines[5]["ok"], false);
    EXPECT_NE(lines[5]["error"].get<std::string>().find("NoSuchButton"), std::string::npos);
}

}  // namespace
}  // namespace sicbo::testing
