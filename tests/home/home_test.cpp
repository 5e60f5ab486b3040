// The home scene with the game's own start-up, the real game server (and web API) on loopback
// and a manual clock: the announcement and the link kept for ten minutes, the lobby's rooms and
// joins, the refusals before a join, bad replies, the tournaments, the join that a stalled
// server never answers, and the scripted driver from the home screen to a round and back.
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
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "player/csharp_extensions.h"
#include "player/records.h"
#include "server/api/api_server.h"
#include "server/game/game_server.h"
#include "tests/home/home_fixture.h"
#include "tests/home/quiet_game_server.h"
#include "tests/server_game/test_player.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::testing {
namespace {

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
    SetBalance(5000);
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

    SetBalance(10000);  // exactly the entry: open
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
    // The splash still waits for the server: the lobby is drawn over it, not under it.
    const json::Json panels = scenes::DriveState()["panels"];
    ASSERT_GE(panels.size(), 2u) << panels.dump();
    EXPECT_EQ(panels[0], "LobbyPanel") << panels.dump();
    EXPECT_EQ(panels[1], "HomeSplash") << panels.dump();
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

// The whole way by the driver against the real servers: the header shows the profile, the
// lobby the server's rooms with their live player counts, room 1's join button seats the
// player, a round is played at the table, and back at home the header holds what the table left.
TEST_F(HomeTest, TheDriverPlaysFromHomeThroughTheLobbyToARoundAndBack) {
    Setup setup;
    setup.realTable = true;
    setup.webApi = true;
    Start(setup);
    pauseMicros_ = 6250;  // four times real time: the server's rounds run on its own clock
    json::Json line = Drive("until SIC BO 5");
    EXPECT_EQ(line["scene"], scenes::kHomeScene);
    EXPECT_EQ(line["header"]["name"], "Mara");
    EXPECT_EQ(line["header"]["balance"], 10000);
    EXPECT_EQ(line["header"]["balance_text"], "$10K");
    EXPECT_EQ(line["header"]["level"], 3);
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));

    // Someone already sits at Table 1: the lobby counts the player.
    TestPlayer other("home-other");
    book_->Set(other.serverId, other.balance);
    ASSERT_TRUE(other.Connect(server_->port()));
    ASSERT_TRUE(other.Announce());
    const json::Json seated = other.Join("join_static_room", {{"room_name", "Table 1"}, {"player_id", other.serverId}});
    ASSERT_EQ(seated["success"], true) << seated.dump();

    line = Drive("tap MultiplayerButton");
    EXPECT_TRUE(Opens(line, "MultiplayerLobby")) << line.dump();
    line = Drive("until Table 6 5");
    auto* lobby = HomeSceneLobby::instance;
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(Until([&] { return lobby->Bars().size() == 6 && lobby->Bars()[0]->TablePlayers->text != "0/4"; }, 8.0));
    const auto rooms = ServerSettings().rooms;
    const auto bars = lobby->Bars();
    for (size_t i = 0; i < rooms.size(); ++i) EXPECT_EQ(bars[i]->TableName->text, rooms[i].name) << i;
    ASSERT_TRUE(other.Send({{"type", "static_lobby_info"}}));
    const auto info = other.Next("static_lobby_info");
    ASSERT_TRUE(info.has_value());
    const json::Json& first = (*info)["rooms"][0];
    EXPECT_EQ(bars[0]->TablePlayers->text, std::to_string(first["active_players"].get<int>()) + "/" +
                                               std::to_string(first["max_players"].get<int>()));
    EXPECT_GE(first["active_players"].get<int>(), 1);

    Drive("tap JoinRoom1");
    // The local player's seat is filled in with the table's state, maybe after the others'.
    auto maraSeated = [](const json::Json& l) {
        if (!l.contains("room") || !l["room"].is_object()) return false;
        for (const auto& seat : l["room"]["seats"])
            if (seat.value("name", "") == "Mara") return true;
        return false;
    };
    line = DriveUntil(maraSeated, 30.0);
    ASSERT_EQ(line["scene"], "MultiplayerScene3D") << line.dump();
    EXPECT_EQ(line["room"]["name"], "Table 1");
    EXPECT_EQ(line["room"]["seats"][0]["name"], "Mara");
    EXPECT_EQ(Stats().MpPlayedNo, 1);

    // A round: a chip on "big" in the next betting window, then the server's figure.
    auto windowOpen = [] {
        const auto* table = MultiplayerSceneTable3D::instance;
        const auto* room = MultiplayerSceneManager3D::instance;
        const auto* ui = MultiplayerSceneUIHandler3D::instance;
        return table && room && ui && table->canPlaceBets && ui->clock >= 3.0f && !room->LoadingScreenUp() &&
               !engine::Modal::front();
    };
    DriveUntil([&](const json::Json&) { return windowOpen(); }, 120.0);
    ASSERT_TRUE(windowOpen());
    MultiplayerScenePlayer3D* seat = MultiplayerSceneManager3D::instance->LocalSeat();
    const int updates = seat->serverBalanceUpdates;
    Drive(std::string("tap ") + MultiplayerSceneTable3D::ChipButtonName(0));
    Drive("touch big");
    EXPECT_GT(seat->BetValue("big1"), 0) << "the touch on big staked nothing";
    line =
        DriveUntil([&](const json::Json&) { return seat->serverBalanceUpdates > updates && !seat->settling(); }, 120.0);
    ASSERT_GT(seat->serverBalanceUpdates, updates) << "the round was never settled";
    const int64_t left = line["room"]["seats"][0]["balance"].get<int64_t>();
    EXPECT_NE(left, 10000) << "the round moved no chip";

    Drive("tap BackButton");
    Drive("tap Yes");
    line =
        DriveUntil([](const json::Json& l) { return l["scene"] == scenes::kHomeScene && l.contains("header"); }, 20.0);
    ASSERT_EQ(line["scene"], scenes::kHomeScene);
    EXPECT_EQ(line["header"]["balance"], left);
    EXPECT_EQ(line["header"]["balance_text"], "$" + CSharpExtensions::ToKMBT(left));
}

// Quick play takes the first room; a balance below its limit shows the pop-up and asks for no
// seat; a tournament table the balance does not reach refuses, one it reaches joins.
TEST_F(HomeTest, TheDriverMeetsTheBalanceChecksOfQuickPlayAndTheTournaments) {
    Start(true, 500);  // below Table 1's 1,000 and the first tournament's 10,000
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Drive("tap QuickPlayButton");
    json::Json line = DriveUntil([](const json::Json& l) { return Opens(l, "NotEnoughCoinsPop"); }, 5.0);
    ASSERT_TRUE(Opens(line, "NotEnoughCoinsPop")) << line.dump();
    EXPECT_FALSE(HomeSceneLobby::instance->JoinRoomClicked) << "a join was sent";
    line = DriveUntil([](const json::Json& l) { return !Opens(l, "RoomLoading"); }, 3.0);
    EXPECT_FALSE(Opens(line, "RoomLoading")) << "the loading bar stays over the pop-up";
    EXPECT_EQ(line["panels"][0], "NotEnoughCoinsPop");
    Drive("tap NotEnoughCoinsPop/Ok");
    // A button behind the open lobby takes no tap, and the driver says so.
    line = Driver().Execute("tap OfflineButton");
    EXPECT_EQ(line["ok"], false);
    EXPECT_NE(line.value("error", "").find("covered"), std::string::npos) << line.dump();
    EXPECT_FALSE(HomeSceneUIHandler::instance->singleplayerpanel->isActive);
    line = Drive("tap MultiplayerLobby/Close");
    EXPECT_FALSE(Opens(line, "MultiplayerLobby"));

    Drive("tap TournmentButton");
    line = Drive("tap TournamentTable1");
    EXPECT_EQ(line["toast"], "Sorry you do not have enough balance to join this table");
    line = Drive("wait 1");
    EXPECT_EQ(line["scene"], scenes::kHomeScene);
    EXPECT_EQ(Stats().TourPlayNo, 0);

    SetBalance(20000);  // a gift came in: the first tournament table opens
    Drive("tap TournamentPanel/Close");
    Drive("tap TournmentButton");
    EXPECT_TRUE(HomeSceneUIHandler::instance->tournmentPanel->ShowsOpen(0));
    Drive("tap TournamentTable1");
    line = DriveUntil([](const json::Json& l) { return l["scene"] == "MultiplayerScene3DSplash"; }, 5.0);
    ASSERT_EQ(line["scene"], "MultiplayerScene3DSplash");
    EXPECT_EQ(home_join::joinedRoomName, "tournment_1");
    EXPECT_EQ(GameVar::joinedUpperLimit, 10000);
    EXPECT_TRUE(GameVar::isBackfromTournment) << "the table counts the visit as a tournament play";
}

TEST_F(HomeTest, TheDriversQuickPlayJoinsTheFirstRoom) {
    Start(true, 5000);
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    Drive("tap QuickPlayButton");
    const json::Json line =
        DriveUntil([](const json::Json& l) { return l["scene"] == "MultiplayerScene3DSplash"; }, 6.0);
    ASSERT_EQ(line["scene"], "MultiplayerScene3DSplash");
    EXPECT_EQ(GameVar::joinedRoomIndex, 0);
    EXPECT_EQ(home_join::joinedRoomName, "Table 1");
}

// The game server stops under a player at home: the online buttons turn to their offline look,
// the lobby and the tournaments refuse with the toast, and the home screen goes on.
TEST_F(HomeTest, TheDriverAtHomeWhenTheGameServerStops) {
    Start();
    ASSERT_TRUE(Until([] { return GameVar::PlayerInfoSet; }, 5.0));
    server_->Stop();
    auto* home = HomeSceneUIHandler::instance;
    ASSERT_TRUE(Until([&] { return home->offlineLook(); }, 12.0));
    EXPECT_EQ(home->MultiplayerButton->sprite, home->MultiplayerBtnSprite[1].sprite);
    EXPECT_EQ(home->TournmentButton->sprite, home->TournamentBtnSprite[1].sprite);
    for (const char* button : {"MultiplayerButton", "TournmentButton"}) {
        SCOPED_TRACE(button);
        const json::Json line = Drive(std::string("tap ") + button);
        EXPECT_EQ(line["toast"], "You're Not connected to Internet");
        EXPECT_FALSE(Opens(line, "MultiplayerLobby"));
        EXPECT_FALSE(Opens(line, "TournamentPanel"));
        Drive("wait 2.5");
    }
    // Quick play: no join, and its loading bar does not stay over the home screen.
    Drive("tap QuickPlayButton");
    json::Json quick = Drive("wait 2.5");
    EXPECT_FALSE(HomeSceneLobby::instance->JoinRoomClicked);
    EXPECT_EQ(quick["scene"], scenes::kHomeScene);
    if (!GameVar::PlayerInfoSet) {
        EXPECT_EQ(DialogText(), "No internet! Please try again in sometime");
    } else {
        EXPECT_EQ(DialogText(), "You're not connected to internert.");  // the link has not noticed yet
    }
    Drive("tap Ok");
    quick = DriveUntil([](const json::Json& l) { return l["panels"].empty(); }, 3.0);
    EXPECT_TRUE(quick["panels"].empty()) << quick.dump();
    const json::Json offline = Drive("tap OfflineButton");
    EXPECT_TRUE(Opens(offline, "LobbyPanel")) << offline.dump();
    Drive("tap table0");
    const json::Json table =
        DriveUntil([](const json::Json& l) { return l["scene"] == scenes::kSinglePlayerScene; }, 10.0);
    EXPECT_EQ(table["scene"], scenes::kSinglePlayerScene);
}

// A server that takes the join and never answers: the loading bar gives up after 15 s with the
// toast, the lobby takes a join again, and a reply that comes after that loads no table.
TEST_F(HomeTest, AJoinTheServerNeverAnswersTimesOutAndALateReplyLoadsNothing) {
    QuietGameServer quiet;
    StartAt(quiet);
    Drive("tap MultiplayerButton");
    Drive("until Table 2 5");
    Drive("tap JoinRoom1");
    auto* lobby = HomeSceneLobby::instance;
    ASSERT_TRUE(Until([&] { return quiet.joinsAsked() == 1; }, 3.0));
    EXPECT_TRUE(lobby->JoinRoomClicked);
    json::Json line = Drive("wait 10");
    EXPECT_TRUE(Opens(line, "RoomLoading")) << "the loading bar closed before its time";
    line = DriveUntil([](const json::Json& l) { return !l["toast"].is_null(); }, 8.0);
    EXPECT_EQ(line["toast"], "sorry something went wrong please try again");
    line = DriveUntil([](const json::Json& l) { return !Opens(l, "RoomLoading"); }, 3.0);
    EXPECT_FALSE(Opens(line, "RoomLoading"));
    EXPECT_FALSE(lobby->JoinRoomClicked);

    quiet.Send(R"({"type":"join_static_room","success":true,"msg":"","room_name":"Table 1"})");
    line = Drive("wait 2");
    EXPECT_EQ(line["scene"], scenes::kHomeScene);
    EXPECT_EQ(Stats().MpPlayedNo, 0);
    EXPECT_TRUE(Until([&] { return quiet.leavesAsked() == 1; }, 3.0)) << "the late seat was not handed back";
    // The home stays usable: the lobby asks for a seat again.
    Drive("tap JoinRoom1");
    EXPECT_TRUE(Until([&] { return quiet.joinsAsked() == 2; }, 3.0));
    EXPECT_TRUE(lobby->JoinRoomClicked);
}

// The same for a tournament table: its bar gives up after 30 s, and a late seat is handed back.
TEST_F(HomeTest, ATournamentJoinTheServerNeverAnswersTimesOutAndALateReplyLoadsNothing) {
    QuietGameServer quiet;
    StartAt(quiet);
    Drive("tap TournmentButton");
    Drive("tap TournamentTable1");
    ASSERT_TRUE(Until([&] { return quiet.joinsAsked() == 1; }, 3.0));
    json::Json line = Drive("wait 25");
    EXPECT_TRUE(Opens(line, "RoomLoading")) << "the loading bar closed before its time";
    line = DriveUntil([](const json::Json& l) { return !l["toast"].is_null(); }, 8.0);
    EXPECT_EQ(line["toast"], "sorry something went wrong please try again");
    EXPECT_FALSE(HomeSceneUIHandler::instance->tournmentPanel->JoinRoomClicked);
    quiet.Send(R"({"type":"join_tournment","success":true,"msg":"","room_name":"tournment_1"})");
    line = Drive("wait 2");
    EXPECT_EQ(line["scene"], scenes::kHomeScene);
    EXPECT_EQ(Stats().TourPlayNo, 0);
    EXPECT_TRUE(Until([&] { return quiet.leavesAsked() == 1; }, 3.0)) << "the late seat was not handed back";
}

}  // namespace
}  // namespace sicbo::testing
