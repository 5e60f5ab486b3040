// The multiplayer table in this process against the real game server on loopback: rounds
// end on the server's figure for the seat, which is also what the rules pay; the clock shows
// what "CLOCK" says; a lost connection credits the open bets back once and "table_info"
// re-syncs the table; "game_over" leaves a private room; hostile messages change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_response.h"
#include "player/local_player.h"
#include "player/records.h"
#include "scenes/driver.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/scene_builders.h"
#include "shell/exit_dialog.h"
#include "tests/multi/online_fixture.h"
#include "tests/server_game/test_player.h"

namespace sicbo::testing {
namespace {

MultiplayerSceneManager3D* Room() { return MultiplayerSceneManager3D::instance; }
MultiplayerScenePlayer3D* Local() { return Room() ? Room()->LocalSeat() : nullptr; }
MultiplayerSceneTable3D* Table() { return MultiplayerSceneTable3D::instance; }
MultiplayerSceneUIHandler3D* SceneUI() { return MultiplayerSceneUIHandler3D::instance; }

// A test's own handler of a server message (subscribed after the scene's, so it runs after them).
struct Listener {
    std::function<void(const std::string&)> on;
    void Handle(const std::string& raw) { on(raw); }
    void Subscribe(const char* type) {
        ServerResponseHandler::SubscribeResponse(type, OnServerResponse::Bind(this, &Listener::Handle));
    }
};

// The texts of the dialogs open now.
std::vector<std::string> DialogTexts() {
    std::vector<std::string> texts;
    for (ExitDialog* d : engine::FindObjectsOfType<ExitDialog>())
        for (engine::Text* t : d->gameObject()->GetComponentsInChildren<engine::Text>())
            if (!t->text.empty()) texts.push_back(t->text);
    return texts;
}

bool DialogShows(const std::string& text) {
    const auto texts = DialogTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// What a message could change: every seat and the local player's money.
struct TableState {
    struct Seat {
        std::string token, name;
        int64_t balance, totalBets;
        std::map<std::string, int64_t> bets;
        bool shown;
        bool operator==(const Seat&) const = default;
    };
    std::vector<Seat> seats;
    int64_t profileBalance = 0, tableTotal = 0;
    bool canPlaceBets = false;
    int settled = 0;
    std::array<int32_t, 3> dice{};
    std::vector<int> drawnChips;
    bool operator==(const TableState&) const = default;
};

TableState Snapshot() {
    TableState s;
    for (MultiplayerScenePlayer3D* seat : Room()->roomPlayers) {
        s.seats.push_back({seat->playerToken, seat->playerName, seat->playerBalance, seat->playerTotalBets,
                           seat->betValue, seat->gameObject()->activeSelf()});
        for (const char* key : {"small", "big", "total10", "single3"})
            s.drawnChips.push_back(Table()->DrawnChips(key + std::to_string(seat->index)));
    }
    s.profileBalance = static_cast<int64_t>(LocalPlayer::balance);
    s.tableTotal = Table()->totalbetvalue;
    s.canPlaceBets = Table()->canPlaceBets;
    s.settled = Room()->settledRounds;
    s.dice = Room()->lastDice;
    return s;
}

TEST_F(OnlineTable, RoundsEndOnTheServersFigureWhichIsWhatTheRulesPayAndTheClockShowsClock) {
    StartServer(LoopbackSettings(8));
    JoinClient(21);
    // The first round's chips level the player up: the bonus is the client's own, and it must
    // stay on the balance through the server's later figures, which never hold it.
    LocalPlayer::levelProgres = 99.99f;
    // Every "CLOCK" as it is handled: the scene's handlers ran first (they subscribed first).
    int clocks = 0, clockMismatches = 0, shownMismatches = 0;
    int32_t lastTime = 0;
    Listener clockListener{[&](const std::string& raw) {
        auto c = json::FromJson<ZuResponse::ClockUpdate>(raw);
        if (!c) {
            ++clockMismatches;
            return;
        }
        ++clocks;
        lastTime = c->TIME;
        const MultiplayerSceneUIHandler3D* ui = SceneUI();
        if (ui->clock != static_cast<float>(c->TIME) || Table()->canPlaceBets != (c->TIME > 0) ||
            ui->maxClock != static_cast<float>(std::abs(c->TOTAL)) || ui->clocking != (c->TIME > 0))
            ++clockMismatches;
    }};
    clockListener.Subscribe("CLOCK");
    // The clock's own second and the server's second are not in step: what the clock wrote at
    // its last tick is at most one second off the latest "CLOCK".
    auto watchClock = [&] {
        const MultiplayerSceneUIHandler3D* ui = SceneUI();
        // (A round's start writes "20" until the clock's first second; that is not a reading.)
        const std::string& text = ui ? ui->clockText->text : std::string();
        if (ui && ui->clocking && lastTime > 0 && text != "0s" && !text.empty() && text.back() == 's') {
            const int shown = std::atoi(text.c_str());
            if (std::abs(shown - lastTime) > 1) ++shownMismatches;
        }
        return false;
    };

    int64_t bonusesSoFar = 0;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        auto round = client_->PlayRound(i);
        ASSERT_TRUE(round) << client_->error();
        client_->Until(watchClock, 0.0);
        bonusesSoFar += round->level_bonus;
        EXPECT_EQ(round->credits, CreditsByRules(round->dice, round->stakes)) << OnlineRoundJson(*round);
        EXPECT_EQ(round->balance_after,
                  round->balance_before - Sum(round->stakes) + Sum(round->credits) + round->level_bonus)
            << OnlineRoundJson(*round);
        EXPECT_EQ(round->balance_after, round->server_balance + bonusesSoFar) << OnlineRoundJson(*round);
        EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), round->balance_after);
        // Two bots keep the player company; every seat shown with a name.
        EXPECT_GE(round->seats.size(), 2u);
        for (const auto& seat : round->seats) EXPECT_FALSE(seat.name.empty());
    }
    EXPECT_GT(bonusesSoFar, 0);
    client_->Until(watchClock, 9.0);
    EXPECT_GT(clocks, 8);
    EXPECT_EQ(clockMismatches, 0);
    EXPECT_EQ(shownMismatches, 0);
}

TEST_F(OnlineTable, ALostConnectionCreditsTheOpenBetsBackOnceAndTableInfoResyncsTheTable) {
    StartServer(LoopbackSettings(24));
    JoinClient(22);
    MultiplayerSceneManager3D* room = Room();
    const int starts = room->roundStarts;
    ASSERT_TRUE(client_->Until(
        [&] { return room->roundStarts > starts && client_->WindowOpen() && SceneUI()->clock > 16.0f; }, 60.0));
    MultiplayerScenePlayer3D* seat = Local();
    const int64_t before = seat->playerBalance;
    ASSERT_EQ(static_cast<int64_t>(LocalPlayer::balance), before);
    ASSERT_TRUE(client_->PlaceChip()) << client_->error();
    ASSERT_TRUE(client_->PlaceChip()) << client_->error();
    const int64_t staked = seat->SumOfBets();
    ASSERT_GT(staked, 0);
    ASSERT_EQ(static_cast<int64_t>(LocalPlayer::balance), before - staked);

    std::vector<std::string> tableInfos;
    Listener tableInfoListener{[&](const std::string& raw) { tableInfos.push_back(raw); }};
    tableInfoListener.Subscribe("table_info");
    const int settledBefore = room->settledRounds;
    CoreWebSocket::instance->DisconnectSocket();
    ASSERT_TRUE(client_->Until([&] { return room->ReconnectionPanelUp(); }, 20.0));
    EXPECT_EQ(seat->playerBalance, before);
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), before);
    EXPECT_EQ(seat->SumOfBets(), 0);
    EXPECT_EQ(Table()->DrawnChips("small1") + Table()->DrawnChips("big1"), 0);
    EXPECT_TRUE(client_->Until(
        [&] { return DialogShows("Connection lost.\n $" + std::to_string(staked) + " bets will be credited back."); },
        3.0));
    client_->DismissDialogs();

    // Back on line: the table is asked for again and the seats follow the server's listing.
    ASSERT_TRUE(
        client_->Until([&] { return CoreWebSocket::instance->IsConnectionOpen() && !tableInfos.empty(); }, 25.0));
    ASSERT_TRUE(client_->Until([&] { return !room->ReconnectionPanelUp(); }, 30.0));
    auto info = json::FromJson<ZuResponse::TableInfo>(tableInfos.back());
    ASSERT_TRUE(info);
    std::set<std::string> listed, seated;
    for (const auto& p : info->players) listed.insert(p.server_id);
    for (MultiplayerScenePlayer3D* s : room->roomPlayers)
        if (s->occupied()) seated.insert(s->playerToken);
    EXPECT_EQ(seated, listed);
    EXPECT_EQ(seat->playerToken, LocalPlayer::serverID);

    // The roll of the round comes after the reconnection; it pays nothing for the bets that
    // went back, and the server's figure is the balance from before the round.
    const int updates = seat->serverBalanceUpdates;
    ASSERT_TRUE(client_->Until([&] { return seat->serverBalanceUpdates > updates && !seat->settling(); }, 60.0));
    EXPECT_GT(room->settledRounds + (room->ReconnectionPanelUp() ? 1 : 0), settledBefore);
    EXPECT_EQ(seat->lastServerBalance.value_or(-1), before);
    EXPECT_EQ(seat->playerBalance, before);
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), before);
    EXPECT_EQ(room->creditBacks, 1);
}

TEST_F(OnlineTable, GameOverLeavesAPrivateRoomForHomeWithTheBetsCreditedBack) {
    StartServer(LoopbackSettings(20));
    TestPlayer admin("admin-1", 1000000, "fb-admin-1");
    ASSERT_TRUE(admin.Connect(server_->port()));
    ASSERT_TRUE(admin.Announce());
    auto created = admin.Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}, {"room_index", 0}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    const std::string code = created["room_name"];
    JoinClient(23, code);
    MultiplayerSceneManager3D* room = Room();
    ASSERT_TRUE(client_->Until([&] { return client_->WindowOpen() && SceneUI()->clock > 8.0f; }, 60.0));
    EXPECT_TRUE(room->isPrivateRoom);
    MultiplayerScenePlayer3D* seat = Local();
    const int64_t before = seat->playerBalance;
    ASSERT_TRUE(client_->PlaceChip()) << client_->error();
    const int64_t staked = seat->SumOfBets();
    ASSERT_GT(staked, 0);

    admin.Send({{"type", "leave_room_terminate"}});
    const std::string text = "Room closed,You're bet of $" + std::to_string(staked) + " will be credited back to you.";
    ASSERT_TRUE(client_->Until([&] { return DialogShows(text); }, 10.0));
    EXPECT_TRUE(room->isThisPlayedMove);
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), before - staked);
    client_->DismissDialogs();
    ASSERT_TRUE(client_->Until([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 10.0));
    EXPECT_EQ(static_cast<int64_t>(LocalPlayer::balance), before);
}

// Which of the table's four chips each chip on a place is, bottom first (-1: none of them).
std::vector<int> PileChips(const std::string& place) {
    std::vector<int> slots;
    const OnlineSicbo3DBetStruct* pile = Table()->Place(place);
    if (!pile) return slots;
    for (const auto& chip : pile->chips) {
        int slot = -1;
        for (size_t k = 0; k < Table()->chipModels.size(); ++k)
            if (chip && Table()->chipModels[k] && chip->name == Table()->chipModels[k]->name)
                slot = static_cast<int>(k);
        slots.push_back(slot);
    }
    return slots;
}

TEST_F(OnlineTable, EverySeatsChipsShowTheirValuesAndARebetPilesItsStakesLargestChipFirst) {
    auto settings = LoopbackSettings(12);
    settings.bots.betChance = 0.0;  // only the bets below lie on the felt
    settings.bots.chatChance = 0.0;
    StartServer(settings);
    JoinClient(25);
    MultiplayerSceneManager3D* room = Room();
    ASSERT_TRUE(client_->Until([&] { return client_->WindowOpen() && SceneUI()->clock > 6.0f; }, 60.0));
    MultiplayerSceneTable3D* table = Table();
    ASSERT_GT(table->chipLowValue, 0);

    // Another seat's bet of the high chip lies as the high chip, as the local seat's would.
    MultiplayerScenePlayer3D* other = nullptr;
    for (MultiplayerScenePlayer3D* s : room->roomPlayers)
        if (s->occupied() && !s->isLocalPlayer && s->playerBalance >= table->chipHighValue) other = s;
    ASSERT_NE(other, nullptr);
    CoreWebSocket::instance->receiveQueue->Push(R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" +
                                                other->playerToken + R"(","LINE":"big","AMOUNT":)" +
                                                std::to_string(table->chipHighValue) + "}");
    const std::string otherBig = "big" + std::to_string(other->index);
    ASSERT_TRUE(client_->Until([&] { return table->DrawnChips(otherBig) == 1; }, 5.0));
    EXPECT_EQ(PileChips(otherBig), (std::vector<int>{2}));

    // The local player stakes low + mid on small; the next round's rebet lays that sum as mid, low.
    ASSERT_TRUE(client_->Click("chipLow"));
    ASSERT_TRUE(client_->TouchSpot("small"));
    ASSERT_TRUE(client_->Click("chipMid"));
    ASSERT_TRUE(client_->TouchSpot("small"));
    MultiplayerScenePlayer3D* seat = Local();
    ASSERT_EQ(seat->BetValue("small1"), table->chipLowValue + table->chipMidValue);
    const int starts = room->roundStarts;
    ASSERT_TRUE(client_->Until([&] { return room->roundStarts > starts && client_->WindowOpen(); }, 60.0));
    ASSERT_TRUE(client_->Until([&] { return !seat->settling() && table->DrawnChips("small1") == 0; }, 20.0));
    ASSERT_TRUE(client_->Click("chipLow"));
    ASSERT_TRUE(client_->Click("rebet"));
    ASSERT_EQ(seat->BetValue("small1"), table->chipLowValue + table->chipMidValue);
    EXPECT_EQ(PileChips("small1"), (std::vector<int>{1, 0}));
}

// The highest-bet rounds of the rewards track: every seat's total of the round just finished is
// compared, whichever seat handles the round start first. Another seat's bet is pushed in as
// the server reports one; the server's bots stake nothing.
TEST_F(OnlineTable, ARoundIsTheHighestBetWhenNoOtherSeatBetMoreInThatSameRound) {
    auto settings = LoopbackSettings(6);
    settings.bots.betChance = 0.0;
    settings.bots.chatChance = 0.0;
    StartServer(settings);
    JoinClient(25);
    MultiplayerSceneManager3D* room = Room();
    MultiplayerScenePlayer3D* other = nullptr;
    for (MultiplayerScenePlayer3D* s : room->roomPlayers)
        if (s->occupied() && !s->isLocalPlayer) other = s;
    ASSERT_NE(other, nullptr);
    auto highestBetRounds = [] {
        RewardData d;
        json::FromJsonOverwrite(LocalPlayer::rewarddata, d);
        return d.ScoreHighCount;
    };
    enum class Other { BetsMore, BetsTheSame, Nobody };
    struct Round {
        const char* what;
        Other other;
        int64_t counted;
    };
    // Each round's outcome differs from what the round before it would give.
    const Round rounds[] = {
        {"another seat bet more", Other::BetsMore, 0},
        {"another seat bet as much (the player's seat comes first)", Other::BetsTheSame, 1},
        {"nobody bet", Other::Nobody, 0},
    };
    for (const Round& r : rounds) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(client_->Until([&] { return client_->WindowOpen() && SceneUI()->clock > 3.0f; }, 60.0));
        const int starts = room->roundStarts;
        const int64_t before = highestBetRounds();
        if (r.other != Other::Nobody) {
            ASSERT_TRUE(client_->PlaceChip()) << client_->error();
            const int64_t amount = Local()->playerTotalBets + (r.other == Other::BetsMore ? 1 : 0);
            ASSERT_GE(other->playerBalance, amount);
            CoreWebSocket::instance->receiveQueue->Push(R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" +
                                                        other->playerToken + R"(","LINE":"big","AMOUNT":)" +
                                                        std::to_string(amount) + "}");
            ASSERT_TRUE(client_->Until([&] { return other->playerTotalBets == amount; }, 5.0));
        }
        ASSERT_EQ(room->roundStarts, starts) << "the round ended before its bets were in";
        ASSERT_TRUE(client_->Until([&] { return room->roundStarts > starts; }, 60.0));
        EXPECT_EQ(highestBetRounds() - before, r.counted);
    }
}

// A rewards-track goal that is collectable during play is announced by the shared table at a
// round start, from the third of the visit on, once in the visit (here the rounds goal, whose
// first milestone the player has passed when the table opens).
TEST_F(OnlineTable, ACollectableGoalIsAnnouncedOnceFromTheThirdRoundStartOfTheVisit) {
    auto settings = LoopbackSettings(4);
    settings.bots.chatChance = 0.0;
    StartServer(settings);
    JoinClient(26);
    MultiplayerSceneManager3D* room = Room();
    ASSERT_LT(room->showrewardafter, 2);
    RewardData d;
    d.RoundCount = 30;
    LocalPlayer::rewarddata = json::ToJson(d);
    struct Start {
        int ofVisit;
        std::string banner;
    };
    std::vector<Start> starts;
    // Runs after the scene's own handlers of the round start.
    Listener afterRoundStart{[&](const std::string&) {
        const auto shown = scenes::DriveState()["reward"];
        starts.push_back({room->showrewardafter, shown.is_string() ? shown.get<std::string>() : ""});
    }};
    afterRoundStart.Subscribe("ROUND_STARTED");
    while (room->showrewardafter < 4) {
        const int before = room->showrewardafter;
        if (client_->Until([&] { return client_->WindowOpen() && SceneUI()->clock > 2.0f; }, 30.0))
            client_->PlaceChip();  // the player plays the rounds; a chip that does not fit is no matter
        ASSERT_TRUE(client_->Until([&] { return room->showrewardafter > before; }, 60.0));
    }
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts.back().ofVisit, 4);
    for (const Start& s : starts) {
        SCOPED_TRACE("round start " + std::to_string(s.ofVisit) + " of the visit");
        EXPECT_EQ(s.banner, s.ofVisit == 3 ? "Play for 25 rounds" : "");
    }
    EXPECT_EQ(room->ShownTaskList, std::vector<std::string>{"Play for 25 rounds"});
}

TEST_F(OnlineTable, MalformedAndUnknownServerMessagesChangeNothing) {
    auto settings = LoopbackSettings(30);
    settings.bots.betChance = 0.0;  // a quiet table: only the messages below could change it
    settings.bots.chatChance = 0.0;
    StartServer(settings);
    JoinClient(24);
    MultiplayerSceneManager3D* room = Room();
    ASSERT_TRUE(client_->Until([&] { return client_->WindowOpen() && SceneUI()->clock > 18.0f; }, 60.0));
    ASSERT_TRUE(client_->PlaceChip()) << client_->error();
    client_->Until([] { return false; }, 1.0);  // the chip's flight ends
    std::string other;
    for (MultiplayerScenePlayer3D* s : room->roomPlayers)
        if (s->occupied() && !s->isLocalPlayer) other = s->playerToken;
    ASSERT_FALSE(other.empty());
    const std::string me = LocalPlayer::serverID;
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "[";
    const std::vector<std::string> hostile = {
        "not json at all",
        "[1,2,3]",
        deep,
        R"({"type":"NO_SUCH_MESSAGE","TOKEN":")" + other + R"(","AMOUNT":100})",
        R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" + other + R"(","LINE":"small","AMOUNT":"lots"})",
        R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" + other + R"(","LINE":"nosuchspot","AMOUNT":100})",
        R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" + other + R"(","LINE":"small","AMOUNT":-50})",
        R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":")" + me + R"(","LINE":"small","AMOUNT":100})",
        R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":"nobody-here","LINE":"small","AMOUNT":100})",
        R"({"type":"SICBO_CLEAR","TYPE":"SICBO_CLEAR","TOKEN":")" + other + R"(","LINE":"big"})",
        R"({"type":"SICBO_CLEAR_ALL","TYPE":"SICBO_CLEAR_ALL","TOKEN":""})",
        R"({"type":"SICBO_CLEAR_ALL","TYPE":"SICBO_CLEAR_ALL","TOKEN":7})",
        R"({"type":"PLAYER_LEFT","TYPE":"PLAYER_LEFT","TOKEN":"nobody-here"})",
        R"({"type":"DICE_ROLLED","TYPE":"DICE_ROLLED","DICE1":7,"DICE2":1,"DICE3":1})",
        R"({"type":"DICE_ROLLED","TYPE":"DICE_ROLLED","DICE1":"one","DICE2":1,"DICE3":1})",
        R"({"type":"ROUND_BALANCE","TOKEN":")" + me + R"(","BALANCE":"rich"})",
        R"({"type":"ROUND_BALANCE","TOKEN":"nobody-here","BALANCE":5})",
        R"({"type":"CLOCK","TYPE":"CLOCK","TIME":"soon","TOTAL":20})",
        R"({"type":"table_info","chips":[10],"can_bet":false,"players":[]})",
        R"({"type":"table_info","chips":[0,20,50,100],"can_bet":false,"players":[]})",
        R"({"type":"table_info","chips":"many"})",
        R"({"type":"player_joined","player":"someone"})",
        R"({"type":"player_joined","player":{"server_id":""}})",
        R"({"type":7})",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text.substr(0, 80));
        const TableState before = Snapshot();
        CoreWebSocket::instance->receiveQueue->Push(text);
        client_->Frame();
        client_->Frame();
        const TableState after = Snapshot();
        EXPECT_TRUE(before == after);
        EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kMultiplayerScene);
    }
    // The table still plays: the round ends on the server's figure.
    MultiplayerScenePlayer3D* seat = Local();
    const int updates = seat->serverBalanceUpdates;
    ASSERT_TRUE(client_->Until([&] { return seat->serverBalanceUpdates > updates && !seat->settling(); }, 60.0));
    EXPECT_EQ(seat->playerBalance, seat->lastServerBalance.value_or(-1) + seat->visitLevelBonuses);
}

}  // namespace
}  // namespace sicbo::testing
