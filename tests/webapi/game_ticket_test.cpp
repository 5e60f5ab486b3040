// Who a game-server connection is, with both servers on loopback sharing a service key: the
// game's web API client fetches its account's ticket, the game server seats that account
// only, and another account's ticket, key or a made-up one takes no seat and disturbs nobody.
#include <gtest/gtest.h>

#include <algorithm>

#include "client_fixture.h"
#include "common/game_ticket.h"
#include "player/local_player.h"
#include "pump.h"
#include "server/api/http_fetch.h"
#include "server/game/game_server.h"
#include "tests/server_game/test_player.h"

namespace sicbo::testing {
namespace {

class TicketedGame : public ClientTest {
protected:
    TicketedGame() {
        realClock = true;
        serviceKey = ticket::NewServiceKey();
    }
    void StartGame() {
        auto s = server::game::DefaultGameServerSettings();
        s.address = "127.0.0.1";
        s.port = 0;
        s.threads = 1;
        s.metricsLogSeconds = 0;
        s.perAddress = {256, 256, 64};
        s.serviceKey = serviceKey;
        s.accounts = Base();  // seats are funded from the accounts of this web API
        game_ = std::make_unique<server::game::GameServer>(s);
        std::string error;
        ASSERT_TRUE(game_->Start(&error)) << error;
    }
    void TearDown() override {
        if (game_) game_->Stop();
        game_.reset();
        ClientTest::TearDown();
    }
    // GET gameticket/7/{id} with a key, straight over HTTP.
    server::FetchResult TicketOf(const std::string& id, const std::string& key) {
        return server::Fetch("GET", Base() + "gameticket/7/" + id, "", {{"Authorization", "Bearer " + key}});
    }
    // table_info's row of id as owner sees it (null when not seated).
    json::Json RowOf(TestPlayer& owner, const std::string& id) {
        owner.Send({{"type", "table_info"}});
        auto table = owner.Next("table_info");
        if (!table) return nullptr;
        for (const auto& p : (*table)["players"])
            if (p["server_id"] == id) return p;
        return nullptr;
    }
    std::unique_ptr<server::game::GameServer> game_;
};

TEST_F(TicketedGame, TheGamesClientFetchesItsTicketAndOnlyThatAccountIsSeated) {
    StartGame();
    Run(api->RigsterUser());
    const std::string me = LocalPlayer::serverID;
    ASSERT_FALSE(me.empty());
    // A new account asks for its ticket at once, and its arrival announces the player.
    ASSERT_TRUE(Pump(*harness, [] { return !LocalPlayer::gameTicket.empty(); }));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SendPlayerInfo"), 1);
    EXPECT_EQ(LocalPlayer::gameTicket.rfind(me + ".", 0), 0u);
    // Asked for again (before a new connection), a fresh one comes.
    LocalPlayer::gameTicket.clear();
    Run(api->FetchGameTicket());
    ASSERT_FALSE(LocalPlayer::gameTicket.empty());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SendPlayerInfo"), 2);

    // The account's chips, as the game uploads them; the seat is funded from them, whatever
    // the announcement claims.
    LocalPlayer::balance = 50000;
    Run(api->UpdateUserSession());
    TestPlayer owner(me, 1000000000000000);
    owner.ticket = LocalPlayer::gameTicket;
    ASSERT_TRUE(owner.Connect(game_->port()));
    ASSERT_TRUE(owner.Announce());
    ASSERT_TRUE(owner.Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    const json::Json seat = RowOf(owner, me);
    ASSERT_FALSE(seat.is_null());
    EXPECT_EQ(seat["balance"], 50000) << "the account's figure, not the claimed one";

    // Another player, with a key and a ticket of their own.
    const Another other = OtherPlayer("Bea", 5000);
    const std::string otherId = std::to_string(other.id);
    EXPECT_EQ(TicketOf(me, other.key).status, 401) << "no ticket for someone else's account";
    EXPECT_EQ(TicketOf(me, "").status, 401);
    auto fetched = TicketOf(otherId, other.key);
    ASSERT_EQ(fetched.status, 200) << fetched.body;
    auto reply = json::FromJson<webapi::GameTicketHeader>(fetched.body);
    ASSERT_TRUE(reply && reply->success);
    const std::string otherTicket = reply->payload.ticket;

    std::string forged = LocalPlayer::gameTicket;
    forged[forged.size() - 1] = forged.back() == 'a' ? 'b' : 'a';
    const std::pair<const char*, std::string> attempts[] = {
        {"another account's ticket", otherTicket},
        {"a forged signature", forged},
        {"an expired ticket", ticket::Issue(serviceKey, me, 1000)},
        {"no ticket", ""},
    };
    for (const auto& [what, t] : attempts) {
        SCOPED_TRACE(what);
        TestPlayer thief(me, 1000000000000000);
        thief.ticket = t;
        ASSERT_TRUE(thief.Connect(game_->port()));
        EXPECT_FALSE(thief.Announce());
        auto refused = thief.Next("set_player_info", 1);
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->value("success", true));
        EXPECT_FALSE(refused->value("msg", "").empty());
        EXPECT_FALSE(thief.Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
        EXPECT_TRUE(owner.connected()) << "the owner's connection is not replaced";
        EXPECT_EQ(RowOf(owner, me), seat) << "the owner's seat and balance stay";
    }

    // The other account's own ticket is good for the other account.
    TestPlayer bea(otherId, 5000);
    bea.ticket = otherTicket;
    ASSERT_TRUE(bea.Connect(game_->port()));
    EXPECT_TRUE(bea.Announce());
}

}  // namespace
}  // namespace sicbo::testing
