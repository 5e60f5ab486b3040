// The game server and the web API together on loopback: seats funded from the account, the
// rounds the game server settles written to the account's ledger, and the service key between
// them. Over each store backend.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "api_fixture.h"
#include "common/game_ticket.h"
#include "common/seat_ledger.h"
#include "rules/settlement.h"
#include "server/game/directory.h"
#include "server/game/game_server.h"
#include "tests/server_game/test_player.h"

namespace sicbo::testing {
namespace {

class SeatLedger : public ApiTest {
protected:
    void TearDown() override {
        if (game_) game_->Stop();
        game_.reset();
        ApiTest::TearDown();
    }
    // A game server with short rounds whose seats are funded by `accounts` (this web API when empty).
    void StartGame(std::string accounts = "") {
        auto s = server::game::DefaultGameServerSettings();
        s.address = "127.0.0.1";
        s.port = 0;
        s.threads = 2;
        s.round = {2, 0.5, 1.0, 0.5};
        s.idleSeatRounds = 0;
        s.perAddress = {256, 256, 64};
        s.metricsLogSeconds = 0;
        s.serviceKey = serviceKey;
        s.accounts = accounts.empty() ? server().baseUrl() : accounts;
        game_ = std::make_unique<server::game::GameServer>(s);
        std::string error;
        ASSERT_TRUE(game_->Start(&error)) << error;
    }
    // A connection of the account's player, announced with its ticket and claiming `claim`.
    std::unique_ptr<TestPlayer> Connect(const Player& p, int64_t claim) {
        auto t = std::make_unique<TestPlayer>(std::to_string(p.id), claim);
        t->ticket = ticket::Issue(serviceKey, t->serverId, UnixNow() + 3600);
        EXPECT_TRUE(t->Connect(game_->port()));
        EXPECT_TRUE(t->Announce());
        return t;
    }
    static int64_t UnixNow() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The seat's balance as table_info shows it (-1 when not seated).
    static int64_t SeatBalanceOf(TestPlayer& t) {
        t.Send({{"type", "table_info"}});
        auto table = t.Next("table_info");
        if (!table) return -1;
        for (const auto& row : (*table)["players"])
            if (row["server_id"] == t.serverId) return row["balance"];
        return -1;
    }
    json::Json Ledger(const Player& p) {
        return CallJson("GET", "/operator/ledger/" + std::to_string(p.id), "", operatorKey)["payload"];
    }
    std::vector<json::Json> RoundsOf(const Player& p) {
        std::vector<json::Json> out;
        for (const auto& e : Ledger(p))
            if (e["kind"] == "table_round") out.push_back(e);
        return out;
    }
    // Plays one round at the player's table with `stake` on "big"; returns the seat's figure
    // after it, and the round's id and stake's credit.
    struct Played {
        int64_t balance = -1;
        std::string roundId;
        int64_t credit = 0;
    };
    Played PlayRound(TestPlayer& t, int64_t stake) {
        Played out;
        auto started = t.Next("ROUND_STARTED", 10);
        if (!started) return out;
        t.Send({{"type", "SICBO_BET"}, {"chip_index", 0}, {"bet_name", "big"}, {"bet_value", stake}});
        auto dice = t.Next("DICE_ROLLED", 10);
        if (!dice) return out;
        out.roundId = (*dice)["ROUND_ID"];
        rules::Stakes stakes{};
        stakes[rules::Index(*rules::ParseBetKey("big"))] = stake;
        rules::Dice d{(*dice)["DICE1"], (*dice)["DICE2"], (*dice)["DICE3"]};
        out.credit = rules::TotalCredit(*rules::EvaluateRoll(d, stakes));
        auto balance = t.NextWhere(
            "ROUND_BALANCE", [&](const json::Json& m) { return m["TOKEN"] == t.serverId; }, 10);
        if (balance) out.balance = (*balance)["BALANCE"];
        return out;
    }
    server::FetchResult Record(const seat_ledger::TableRound& r, const std::string& key) {
        server::HeaderList h = {{"Content-Type", "application/json"}};
        if (!key.empty()) h.emplace_back(seat_ledger::kServiceKeyHeader, key);
        return Call("POST", "/tableround", json::ToJson(r), "", h);
    }
    std::unique_ptr<server::game::GameServer> game_;
};

TEST_P(SeatLedger, ASeatHoldsTheAccountsChipsAndEveryRoundLandsInTheLedgerOnce) {
    const Player ann = Register();
    Upload(ann, Session("Ann", 50000));
    StartGame();

    // The client claims 10^15 chips; the seat holds what the account holds.
    auto t = Connect(ann, 1000000000000000);
    auto joined = t->Join("join_static_room", {{"room_name", "Table 2"}, {"player_id", t->serverId}});
    ASSERT_TRUE(joined.value("success", false)) << joined.dump();
    EXPECT_EQ(SeatBalanceOf(*t), 50000);

    const Played round = PlayRound(*t, 1000);
    ASSERT_FALSE(round.roundId.empty());
    EXPECT_EQ(round.balance, 50000 - 1000 + round.credit);

    // The round's entry with the server's figures.
    ASSERT_TRUE(Eventually([&] { return RoundsOf(ann).size() == 1; }, 5)) << Ledger(ann).dump();
    const json::Json entry = RoundsOf(ann)[0];
    EXPECT_EQ(entry["amount"], round.credit - 1000);
    EXPECT_EQ(entry["balance_after"], round.balance);
    EXPECT_FALSE(entry["moves_balance"].get<bool>());
    const std::string reference = entry["reference"];
    EXPECT_NE(reference.find(round.roundId), std::string::npos) << reference;

    // Leaving mid-round and sitting down elsewhere before any upload carries the server's
    // figure over, not a claim.
    t->Send({{"type", "leave_room"}});
    ASSERT_TRUE(Eventually([&] { return !game_->directory().RoomOf(t->serverId); }, 5));
    auto again = t->Join("join_static_room", {{"room_name", "Table 1"}, {"player_id", t->serverId}});
    ASSERT_TRUE(again.value("success", false)) << again.dump();
    EXPECT_EQ(SeatBalanceOf(*t), round.balance);

    // The same record again (a retry) changes nothing; neither do records the web API refuses.
    const std::string before = Ledger(ann).dump();
    seat_ledger::TableRound r{reference, round.roundId, t->serverId, 1000, round.credit, 50000, round.balance};
    auto retried = Record(r, serviceKey);
    EXPECT_EQ(retried.status, 200) << retried.body;
    EXPECT_NE(retried.body.find("already recorded"), std::string::npos) << retried.body;
    seat_ledger::TableRound forged = r;
    forged.round = "forged:" + reference;
    forged.credit = 1000000;
    forged.balance_after = 50000 - 1000 + 1000000;
    seat_ledger::TableRound unknown = forged;
    unknown.server_id = "999999";
    seat_ledger::TableRound unbalanced = forged;
    unbalanced.balance_after += 1;
    const struct {
        const char* what;
        const seat_ledger::TableRound& record;
        std::string key;
        int status;
    } refused[] = {
        {"no service key", forged, "", 401},
        {"an account's key instead", forged, ann.key, 401},
        {"a wrong service key", forged, serviceKey + "x", 401},
        {"an unknown account", unknown, serviceKey, 400},
        {"figures that do not add up", unbalanced, serviceKey, 400},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        auto answer = Record(c.record, c.key);
        EXPECT_EQ(answer.status, c.status) << answer.body;
    }
    EXPECT_EQ(Ledger(ann).dump(), before);
    // The seat's balance lookup takes the service key only.
    EXPECT_EQ(Call("GET", "/seatbalance/7/" + t->serverId, "", ann.key).status, 401);

    // A second connection of the account, joining while the seat is held, takes the seat over
    // with its balance: no second balance is made.
    auto second = Connect(ann, 1000000000000000);
    auto rejoin = second->Join("join_static_room", {{"room_name", "Table 1"}, {"player_id", second->serverId}});
    EXPECT_TRUE(rejoin.value("success", false)) << rejoin.dump();
    second->Send({{"type", "table_info"}});
    auto table = second->Next("table_info");
    ASSERT_TRUE(table);
    int seats = 0;
    for (const auto& row : (*table)["players"]) {
        if (row["server_id"] != second->serverId) continue;
        ++seats;
        EXPECT_EQ(row["balance"], round.balance);
    }
    EXPECT_EQ(seats, 1);
}

TEST_P(SeatLedger, WithTheWebApiUnreachableAJoinIsRefusedAndNoSeatIsTaken) {
    const Player bo = Register();
    Upload(bo, Session("Bo", 50000));
    StopServer();
    StartGame("http://127.0.0.1:" + std::to_string(lastPort()));
    auto t = Connect(bo, 50000);
    auto joined = t->Join("join_static_room", {{"room_name", "Table 2"}, {"player_id", t->serverId}});
    EXPECT_FALSE(joined.value("success", true)) << joined.dump();
    EXPECT_EQ(joined.value("msg", ""), server::game::refusal::kBankUnreachable);
    EXPECT_FALSE(game_->directory().RoomOf(t->serverId));
    for (const auto& room : game_->directory().LobbyRooms()) EXPECT_EQ(room.active_players, 0) << room.name;
    StartServerAgain();
    auto later = t->Join("join_static_room", {{"room_name", "Table 2"}, {"player_id", t->serverId}});
    EXPECT_TRUE(later.value("success", false)) << later.dump();
}

TEST_P(SeatLedger, AWebApiKilledMidRoundLosesNoRecordTheGameServerRetriesUntilAnswered) {
    const Player cy = Register();
    Upload(cy, Session("Cy", 50000));
    StartGame();
    auto t = Connect(cy, 50000);
    ASSERT_TRUE(
        t->Join("join_static_room", {{"room_name", "Table 2"}, {"player_id", t->serverId}}).value("success", false));
    ASSERT_TRUE(t->Next("ROUND_STARTED", 10));
    t->Send({{"type", "SICBO_BET"}, {"chip_index", 0}, {"bet_name", "small"}, {"bet_value", 500}});
    StopServer();  // before the roll
    auto balance = t->NextWhere(
        "ROUND_BALANCE", [&](const json::Json& m) { return m["TOKEN"] == t->serverId; }, 10);
    ASSERT_TRUE(balance);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // a few tries go unanswered
    StartServerAgain();
    ASSERT_TRUE(Eventually([&] { return RoundsOf(cy).size() == 1; }, 10)) << Ledger(cy).dump();
    EXPECT_EQ(RoundsOf(cy)[0]["balance_after"], (*balance)["BALANCE"]);
}

INSTANTIATE_TEST_SUITE_P(Backends, SeatLedger, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing
