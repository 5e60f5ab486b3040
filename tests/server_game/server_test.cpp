// The game server over real WebSocket connections on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include "rules/settlement.h"
#include "server/game/directory.h"
#include "server/game/game_server.h"
#include "tests/server_game/test_player.h"
#include "tests/server_game/test_ticket.h"

namespace sicbo::server::game {
namespace {

using sicbo::testing::Eventually;
using sicbo::testing::TestPlayer;

// Starts from the default settings and shortens the times, so that a round lasts a few seconds.
// Tests that need other limits change a copy and hand it to StartWith. Several expected values
// below depend on these figures.
GameServerSettings FastSettings() {
    GameServerSettings s = DefaultGameServerSettings();
    s.address = "127.0.0.1";
    // With port 0 the system picks a free port, so tests have to ask server->port() for the real
    // one after the start.
    s.port = 0;
    s.threads = 2;
    // The first round test expects CLOCK times 2, 1, 0 with a TOTAL of 2, so a change of the
    // window here has to be made there too.
    s.round = {2, 0.5, 1.0, 0.5};  // 2 s window, 0.5 s to the roll, 1 s pause, 0.5 s start
    // Long enough for a test to reconnect a dropped player and find the seat still held, short
    // enough to wait for the seat to be freed.
    s.graceSeconds = 1.5;
    // Has to exceed the longest stretch in which a test client only listens (waits here go up to
    // 20 s). The idle test lowers it to 1 s.
    s.idleTimeoutSeconds = 30;
    // The bad input test sends 70000 bytes to go over this limit. Tests with larger messages raise
    // it themselves.
    s.maxMessageBytes = 65536;
    // Every test player comes from 127.0.0.1: the caps per address are raised well above
    // what one test seats (the test of the caps sets its own).
    s.perAddress = {256, 256, 64};
    s.metricsLogSeconds = 0;
    // Tickets are checked against this key, so it has to be the one the helpers sign theirs with,
    // or no test player could announce itself.
    s.serviceKey = sicbo::testing::kTestServiceKey;
    return s;
}

// Works out what a seat gets back for a roll by running the stakes through the rules library, so
// the expected balance does not come from the server's messages. Stakes on the same line add up.
// The results of ParseBetKey and EvaluateRoll are dereferenced directly: each key has to be a
// valid bet key and the dice a valid roll.
int64_t CreditOf(const std::map<std::string, int64_t>& bets, const json::Json& dice) {
    rules::Stakes stakes{};
    for (const auto& [key, amount] : bets) stakes[rules::Index(*rules::ParseBetKey(key))] += amount;
    // Takes a whole DICE_ROLLED message, which carries the three dice as separate fields.
    rules::Dice d{dice["DICE1"], dice["DICE2"], dice["DICE3"]};
    return rules::TotalCredit(*rules::EvaluateRoll(d, stakes));
}

// Builds the request a client sends. The server relays the bet to the others under other field
// names: bet_name comes back as LINE and bet_value as AMOUNT, with the player's id in TOKEN.
json::Json Bet(const std::string& key, int64_t value) {
    return {{"type", "SICBO_BET"}, {"chip_index", 0}, {"bet_name", key}, {"bet_value", value}};
}

// Sends one plain HTTP request over a blocking socket and returns the whole reply, status line and
// headers included, so callers can search it for "200 OK" or "404". Gives an empty string when the
// connection fails.
std::string HttpGet(uint16_t port, const std::string& path) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    // Connection: close asks the server to end the connection after its reply. The read loop below
    // relies on that, as it takes no notice of a content length.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    (void)!::write(fd, request.data(), request.size());
    std::string reply;
    char buffer[4096];
    // A reply can arrive in several pieces, so reading goes on until the server closes (0) or an
    // error comes (-1).
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return reply;
}

// The value of one counter of GET /metrics (-1 when it is missing).
int64_t MetricValue(uint16_t port, const std::string& name) {
    std::string text = HttpGet(port, "/metrics");
    // The newline before and the space after make the name match a whole one at the start of a
    // line, not part of a longer name. An empty reply from HttpGet ends up as -1 here too.
    auto at = text.find("\n" + name + " ");
    if (at == std::string::npos) return -1;
    // The 2 skips the newline and the space: for "\nfoo 3\n" the match is at 0 and the number
    // starts at 0 + 3 + 2 = 5. stoll stops at the end of the line.
    return std::stoll(text.substr(at + name.size() + 2));
}

// The announcement as plain JSON, for tests that send it without waiting for the answer or that
// swap the ticket. The ticket made here is valid for the id.
json::Json PlayerInfoOf(const std::string& id, int64_t balance, const std::string& fb = "") {
    return {{"type", "set_player_info"},
            {"server_id", id},
            {"fb_id", fb},
            {"name", "Guest" + id},
            {"balance", balance},
            {"level", 5},
            {"avatar_id", -1},
            {"timestamp", "2024-05-01 10:00:00"},
            {"ticket", sicbo::testing::TestTicket(id)}};
}

// Gives each test a server of its own, as gtest builds a new fixture for every test: seats, rooms
// and counters start afresh. A test that needs other settings stops the server and calls StartWith
// again. The account book stays the same across that restart, and Player enters each account in it
// before connecting.
struct ServerFixture : ::testing::Test {
    void SetUp() override { StartWith(FastSettings()); }
    void StartWith(GameServerSettings s) {
        // The server shares the book with the fixture, so a balance set by Player is there for the
        // server to find. Assigning the new server destroys the previous one.
        server = std::make_unique<GameServer>(std::move(s), DiceSource{}, book);
        std::string error;
        // A fatal failure leaves only this function. When it happens during SetUp, gtest does not
        // run the test body.
        ASSERT_TRUE(server->Start(&error)) << error;
    }
    // A player whose account holds `balance` (and who reports the same figure).
    std::unique_ptr<TestPlayer> Player(const std::string& id, int64_t balance, const std::string& fb = "") {
        // The account is set before the player announces itself, so that the server does not meet
        // an id whose balance is still to come.
        book->Set(id, balance);
        auto p = std::make_unique<TestPlayer>(id, balance, fb);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // function returns a player.
        EXPECT_TRUE(p->Connect(server->port()));
        EXPECT_TRUE(p->Announce());
        return p;
    }
    // The accounts of the players, in this process (the web API's own book is tested with a
    // web API beside the server).
    std::shared_ptr<MemoryAccountBook> book = std::make_shared<MemoryAccountBook>(1000000);
    // Declared after the book and therefore destroyed before it.
    std::unique_ptr<GameServer> server;
};

// Checks settlement from outside: it takes each seat's balance and stakes from the messages, then
// compares the ROUND_BALANCE of all four seats, bots included, with what the rules give for the
// dice that were rolled.
TEST_F(ServerFixture, TwoPeopleAndTwoBotsPlayRoundsAndEverySeatIsSettledByTheRules) {
    auto a = Player("1001", 1000000);
    auto b = Player("1002", 1000000);
    auto ja = a->Join("join_static_room", {{"player_id", "1001"}, {"room_name", "Table 2"}});
    ASSERT_TRUE(ja.value("success", false)) << ja.dump();
    // Room indexes count from 0, so "Table 2" is index 1.
    EXPECT_EQ(ja["room_index"], 1);
    ASSERT_TRUE(a->Next("ROUND_STARTED", 5));  // A alone: three bots sit down
    ASSERT_TRUE(b->Join("join_static_room", {{"player_id", "1002"}, {"room_name", "Table 2"}}).value("success", false));

    // The next round has both people and two bots.
    size_t mark = a->Mark();
    // B sat down while a round was under way, so the test waits for the next start before it looks
    // at the table.
    ASSERT_TRUE(b->Next("ROUND_STARTED", 6));
    ASSERT_EQ(a->Since(mark, "ROUND_STARTED", 1).size(), 1u);
    {
        // Moves the mark forward to the round's first message, so that clock ticks and bets of the
        // round before are not counted. The loop ends because the line above has just found a
        // ROUND_STARTED after the mark.
        auto all = a->All();
        while (all[mark]["type"] != "ROUND_STARTED") ++mark;  // from this round's start on
    }
    // The bots' balances can only be learned from the table, so this snapshot gives the starting
    // figures for all seats.
    a->Send({{"type", "table_info"}});
    auto table = a->Next("table_info");
    ASSERT_TRUE(table);
    std::map<std::string, int64_t> before;
    std::map<std::string, std::map<std::string, int64_t>> stakes;
    int bots = 0;
    for (const auto& p : (*table)["players"]) {
        before[p["server_id"]] = p["balance"];
        // rfind with position 0 tests only the start of the name, which is how a bot's seat is
        // told from a person's. The comparison adds 1 or 0.
        bots += p["name"].get<std::string>().rfind("<SICBO_BOT>", 0) == 0;
    }
    // bets_t, bets_l and bets_v run in parallel: entry i of each gives one bet's player, line and
    // amount.
    for (size_t i = 0; i < (*table)["bets_t"].size(); ++i) {  // a bot may have bet already
        std::string id = (*table)["bets_t"][i];
        // The balance in the snapshot is already less the chips on the table. Adding them back
        // gives the figure before the round: a bot shown with 900 and a bet of 100 started with
        // 1000.
        before[id] += (*table)["bets_v"][i].get<int64_t>();
        stakes[id][(*table)["bets_l"][i]] += (*table)["bets_v"][i].get<int64_t>();
    }
    EXPECT_EQ((*table)["players"].size(), 4u);
    EXPECT_EQ(bots, 2);
    EXPECT_EQ((*table)["chips"].size(), 4u);

    // The test notes the two people's stakes itself, since a player does not get its own bets
    // relayed. They come to 600 for 1001 and 1500 for 1002.
    stakes["1001"] = {{"small", 100}, {"single3", 500}};
    stakes["1002"] = {{"big", 1000}, {"comb12", 500}};
    for (const auto& [key, v] : stakes["1001"]) a->Send(Bet(key, v));
    for (const auto& [key, v] : stakes["1002"]) b->Send(Bet(key, v));

    // Each sees the other's bets relayed, never its own.
    for (int i = 0; i < 2; ++i) {
        // The relay is looked up by its line, so the check does not depend on the order of A's two
        // bets. A line A did not bet on would read as 0 and fail the comparison.
        auto relay = b->NextWhere("SICBO_BET", [](const json::Json& m) { return m["TOKEN"] == "1001"; });
        ASSERT_TRUE(relay) << "bet " << i << " of A not relayed to B";
        EXPECT_EQ(stakes["1001"][(*relay)["LINE"]], (*relay)["AMOUNT"].get<int64_t>());
        ASSERT_TRUE(a->NextWhere("SICBO_BET", [](const json::Json& m) { return m["TOKEN"] == "1002"; }));
    }

    // The clock counts the window down to 0, then the dice come.
    auto dice = a->Since(mark, "DICE_ROLLED", 1, 5);
    ASSERT_EQ(dice.size(), 1u);
    std::vector<int> times;
    {
        auto all = a->All();
        // Looks only at the messages between the round's start and its dice, so ticks of the next
        // round cannot get into the list.
        for (size_t i = mark; i < all.size() && all[i]["type"] != "DICE_ROLLED"; ++i) {
            if (all[i]["type"] != "CLOCK") continue;
            times.push_back(all[i]["TIME"]);
            EXPECT_EQ(all[i]["TOTAL"], 2);
        }
    }
    EXPECT_EQ(times, (std::vector<int>{2, 1, 0}));

    auto all = a->All();
    bool diceSeen = false;
    for (size_t i = mark; i < all.size(); ++i) {
        const auto& m = all[i];
        if (m["type"] == "DICE_ROLLED") diceSeen = true;
        if (diceSeen || m["type"] != "SICBO_BET" || m["TOKEN"] == "1002") continue;
        stakes[m["TOKEN"]][m["LINE"]] += m["AMOUNT"].get<int64_t>();  // the bots' bets
    }
    // One ROUND_BALANCE comes for each seat, and every player at the table receives all four.
    auto balances = a->Since(mark, "ROUND_BALANCE", 4, 5);
    ASSERT_EQ(balances.size(), 4u);
    for (const auto& m : balances) {
        std::string id = m["TOKEN"];
        int64_t staked = 0;
        for (const auto& [key, v] : stakes[id]) staked += v;
        // The stakes are taken off in full and the credit is what comes back, a winner's own stake
        // included. For 1001 that is 1000000 - 600 = 999400 plus the credit; if both bets lose,
        // the credit is 0.
        EXPECT_EQ(m["BALANCE"].get<int64_t>(), before[id] - staked + CreditOf(stakes[id], dice[0]))
            << id << " " << dice[0].dump();
    }
}

// Uses the half second between the end of the window and the roll. The bet is sent in that gap,
// and both the other player's messages and the settled balance have to show no trace of it.
TEST_F(ServerFixture, ABetAfterTheWindowClosesIsNeitherRelayedNorSettled) {
    auto a = Player("2001", 100000);
    auto b = Player("2002", 100000);
    ASSERT_TRUE(a->Join("join_static_room", {{"player_id", "2001"}, {"room_name", "Table 1"}}).value("success", false));
    ASSERT_TRUE(b->Join("join_static_room", {{"player_id", "2002"}, {"room_name", "Table 1"}}).value("success", false));
    // TIME 0 marks the closed window. The wait is long enough for a whole round to pass if the
    // players sat down late in one.
    ASSERT_TRUE(a->NextWhere(
        "CLOCK", [](const json::Json& m) { return m["TIME"] == 0; }, 8));
    a->Send(Bet("big", 100));
    auto dice = a->Next("DICE_ROLLED", 3);
    ASSERT_TRUE(dice);
    auto balance = a->NextWhere(
        "ROUND_BALANCE", [](const json::Json& m) { return m["TOKEN"] == "2001"; }, 4);
    ASSERT_TRUE(balance);
    // The balance is unchanged whatever the dice were. A bet that had been taken would have moved
    // it down on a loss or up on a win.
    EXPECT_EQ((*balance)["BALANCE"], 100000);
    // Looked at only after the round is settled, so a late relay would have had time to reach B.
    for (const auto& m : b->All()) EXPECT_FALSE(m["type"] == "SICBO_BET" && m["TOKEN"] == "2001") << m.dump();
}

TEST_F(ServerFixture, LobbyJoinsAreRefusedWithAClearMessage) {
    auto poor = Player("3001", 500);
    // Join serves for any request that is answered by a message of its own type, not only for
    // taking a seat.
    auto lobby = poor->Join("static_lobby_info", json::Json::object());
    ASSERT_EQ(lobby["rooms"].size(), 6u);
    EXPECT_EQ(lobby["rooms"][0]["max_players"], 4);
    auto reply = poor->Join("join_static_room", {{"player_id", "3001"}, {"room_name", "Table 1"}});
    // The default is chosen to fail the check: refusals read "success" with true and acceptances
    // with false, so a reply without the field passes for neither.
    EXPECT_FALSE(reply.value("success", true));
    EXPECT_FALSE(reply.value("msg", "").empty());
    reply = poor->Join("join_static_room", {{"player_id", "3001"}, {"room_name", "No such table"}});
    EXPECT_FALSE(reply.value("success", true));

    auto rich = Player("3002", 1000000);
    // No player_id is sent here: the server knows the player from the announcement made on this
    // connection.
    ASSERT_TRUE(rich->Join("join_static_room", {{"room_name", "Table 3"}}).value("success", false));
    reply = rich->Join("join_static_room", {{"room_name", "Table 4"}});
    EXPECT_FALSE(reply.value("success", true)) << "already seated elsewhere";
    EXPECT_FALSE(reply.value("msg", "").empty());

    std::vector<std::unique_ptr<TestPlayer>> crowd;
    // With the rich player already at Table 3, these three fill its four places. Had one of them
    // been refused, the test of the fifth player would prove nothing, so each join is asserted.
    for (int i = 0; i < 3; ++i) {
        crowd.push_back(Player("31" + std::to_string(i), 1000000));
        ASSERT_TRUE(crowd.back()->Join("join_static_room", {{"room_name", "Table 3"}}).value("success", false));
    }
    auto late = Player("3199", 1000000);
    reply = late->Join("join_static_room", {{"room_name", "Table 3"}});
    EXPECT_FALSE(reply.value("success", true)) << "four people fill a room";
    EXPECT_FALSE(reply.value("msg", "").empty());
}

// Follows one private room from its making through join, invitation, kick and closing, then tries
// the entry limit of a tournament. Players with a third argument have a social account, which
// making a room requires.
TEST_F(ServerFixture, PrivateRoomsAndTournaments) {
    auto guest = Player("4001", 50000);  // no social account
    auto refused = guest->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}});
    EXPECT_FALSE(refused.value("success", true));

    auto admin = Player("4002", 50000, "fb4002");
    // The room_index chosen here is handed to whoever joins, which is checked on the friend's
    // reply.
    auto created = admin->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}, {"room_index", 2}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    std::string code = created["room_name"];
    EXPECT_EQ(code.size(), 6u);

    auto friendPlayer = Player("4003", 50000, "fb4003");
    // The join request wants "room" in front of the code, while created["room_name"] and the
    // table's name hold the six characters alone.
    auto joined = friendPlayer->Join("join_private_room", {{"room_name", "room" + code}});
    ASSERT_TRUE(joined.value("success", false)) << joined.dump();
    EXPECT_EQ(joined["room_index"], 2);
    friendPlayer->Send({{"type", "table_info"}});
    auto table = friendPlayer->Next("table_info");
    ASSERT_TRUE(table);
    EXPECT_TRUE((*table)["is_private"].get<bool>());
    EXPECT_EQ((*table)["name"], code) << "the table shows the code the players type";
    EXPECT_EQ((*table)["admin_id"], "4002") << "the admin is known by server id";

    auto stranger = Player("4004", 50000);
    EXPECT_FALSE(stranger->Join("join_private_room", {{"room_name", "room000"}}).value("success", true));

    auto invitee = Player("4005", 50000, "fb4005");
    // An invitation names the friend by social id, whereas a kick names the player by server id.
    admin->Send({{"type", "invite_private_room"}, {"friend_id", "fb4005"}});
    auto invite = invitee->Next("invite_private_room");
    ASSERT_TRUE(invite);
    EXPECT_EQ((*invite)["room_name"], code);

    // No answer is awaited. Had the server obeyed this request, the friend would see a PLAYER_LEFT
    // for 4002, and the check of the token below would fail.
    friendPlayer->Send({{"type", "kick_private_room"}, {"friend_token", "4002"}});  // not the admin
    admin->Send({{"type", "kick_private_room"}, {"friend_token", "4003"}});
    auto left = friendPlayer->Next("PLAYER_LEFT");
    ASSERT_TRUE(left);
    EXPECT_EQ((*left)["TOKEN"], "4003");

    ASSERT_TRUE(invitee->Join("join_private_room", {{"room_name", "room" + code}}).value("success", false));
    // Ending the room reaches the others seated in it as game_over.
    admin->Send({{"type", "leave_room_terminate"}});
    EXPECT_TRUE(invitee->Next("game_over"));
    EXPECT_FALSE(stranger->Join("join_private_room", {{"room_name", "room" + code}}).value("success", true))
        << "a closed room's code is gone";

    // 9999 and 10000 lie on either side of the entry limit: the limit itself is enough, one chip
    // less is not.
    auto below = Player("4101", 9999);
    EXPECT_FALSE(below->Join("join_tournment", {{"tournment_name", "tournment_1"}}).value("success", true));
    auto enough = Player("4102", 10000);
    auto t = enough->Join("join_tournment", {{"tournment_name", "tournment_1"}});
    EXPECT_TRUE(t.value("success", false)) << t.dump();
    EXPECT_EQ(t["room_index"], 0);
    EXPECT_FALSE(below->Join("join_tournment", {{"tournment_name", "tournment_4"}}).value("success", true));
}

// One player drops out twice: first with a bet on the table and back within the grace period, then
// for good. The stake has to return exactly once and the seat has to be free in the end.
TEST_F(ServerFixture, ADisconnectMidRoundLosesNoChipsAndLeaksNoSeat) {
    auto a = Player("5001", 20000);
    auto b = Player("5002", 20000);
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(b->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(a->Next("ROUND_STARTED", 5));
    a->Send(Bet("big", 5000));
    // Waiting for the relay makes sure the bet is on the table before the connection is cut.
    // Otherwise the close could overtake it and nothing would be tested.
    ASSERT_TRUE(b->NextWhere("SICBO_BET", [](const json::Json& m) { return m["TOKEN"] == "5001"; }));
    a->Close();
    auto cleared = b->NextWhere("SICBO_CLEAR_ALL", [](const json::Json& m) { return m["TOKEN"] == "5001"; });
    ASSERT_TRUE(cleared) << "the others see the lost player's chips go back";

    // Back within the grace period: same seat, the stake returned, nothing settled on it.
    auto again = Player("5001", 15000);  // the client has already given itself the stake back
    again->Send({{"type", "table_info"}});
    auto table = again->Next("table_info");
    ASSERT_TRUE(table);
    // -1 stands for a player not found at the table, so a lost seat fails the comparison below.
    int64_t seated = -1;
    for (const auto& p : (*table)["players"])
        if (p["server_id"] == "5001") seated = p["balance"];
    // 20000 - 5000 staked + 5000 returned. The 15000 just announced does not replace the seat's
    // figure, and 25000 would mean the stake had come back twice.
    EXPECT_EQ(seated, 20000);
    for (const auto& id : (*table)["bets_t"]) EXPECT_NE(id, "5001");

    again->Close();
    // The wait of 5 s leaves ample room for the grace period of 1.5 s.
    auto left = b->NextWhere(
        "PLAYER_LEFT", [](const json::Json& m) { return m["TOKEN"] == "5001"; }, 5);
    ASSERT_TRUE(left) << "the seat is freed after the grace period";
    b->Send({{"type", "leave_room"}});
    // The probe only asks for the lobby and takes no seat, so it does not change the count it
    // reads.
    auto probe = Player("5003", 10);
    // Leaving is handled on another connection, so the count may lag behind. It is polled for
    // about 2 s at most.
    for (int i = 0; i < 20; ++i) {
        auto lobby = probe->Join("static_lobby_info", json::Json::object());
        if (lobby["rooms"][1]["active_players"] == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Asked once more, so that the check has a reply of its own even when the loop above ran to
    // its end.
    auto lobby = probe->Join("static_lobby_info", json::Json::object());
    EXPECT_EQ(lobby["rooms"][1]["active_players"], 0) << "no seat leaks once everyone left";
    auto c = Player("5004", 20000);
    EXPECT_TRUE(c->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
}

// A sits at another table as a witness while three other connections misbehave: one with malformed
// messages, one with a message that is too large and one with too many. Only the last two lose
// their connection.
TEST_F(ServerFixture, BadInputNeverStopsTheServerOrARoom) {
    auto a = Player("6001", 100000);
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));

    auto m = Player("6002", 100000);
    ASSERT_TRUE(m->Join("join_static_room", {{"room_name", "Table 4"}}).value("success", false));
    // SendRaw sends the text as given, so the closing <EOF> that ends a message has to be written
    // out here.
    ASSERT_TRUE(m->SendRaw("{not json<EOF>"));
    ASSERT_TRUE(m->SendRaw("[1,2,3]<EOF>"));
    ASSERT_TRUE(m->SendRaw(std::string("\x01\x02\x03", 3), engine::WebSocketMessageType::Binary));
    ASSERT_TRUE(m->Send({{"type", "no_such_request"}}));
    ASSERT_TRUE(m->Send({{"type", "SICBO_BET"}, {"bet_name", "big"}}));      // no amount
    ASSERT_TRUE(m->Send({{"type", "set_player_info"}, {"server_id", 42}}));  // id of the wrong kind
    ASSERT_TRUE(m->Send({{"no_type", true}}));
    // Messages on one connection are handled in order, so an answer to this one shows that the bad
    // ones before it were dealt with.
    EXPECT_TRUE(m->Announce()) << "the connection still works after bad input";

    auto big = Player("6003", 100000);
    big->SendRaw(std::string(70000, 'x'));  // the server may close before the whole frame is out
    EXPECT_TRUE(big->WaitClosed(20)) << "a message over the limit closes the connection";

    auto flood = Player("6004", 100000);
    // Stops as soon as the server has closed the connection. The 1000 only bounds the loop if it
    // does not.
    for (int i = 0; i < 1000 && flood->connected(); ++i) flood->Send({{"type", "static_lobby_info"}});
    EXPECT_TRUE(flood->WaitClosed(20)) << "a flood above the rate closes the connection";

    // Marked after the abuse, so the dice and the start found below belong to rounds played since
    // then.
    size_t mark = a->Mark();
    EXPECT_EQ(a->Since(mark, "DICE_ROLLED", 1, 20).size(), 1u) << "the room kept its rounds";
    EXPECT_EQ(a->Since(mark, "ROUND_STARTED", 1, 20).size(), 1u);

    std::string metrics = HttpGet(server->port(), "/metrics");
    EXPECT_NE(metrics.find("200 OK"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("sicbo_game_rounds_played"), std::string::npos);
    // Matches only a counter of exactly 0: "dropped 10" does not contain "dropped 0" followed by a
    // line end. Not finding it means the flood was counted.
    EXPECT_EQ(metrics.find("sicbo_game_messages_dropped 0\n"), std::string::npos) << metrics;
    EXPECT_NE(HttpGet(server->port(), "/other").find("404"), std::string::npos);
}

TEST_F(ServerFixture, BotStatsAndIdleConnections) {
    auto a = Player("7001", 100000);
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(a->Next("ROUND_STARTED", 5));
    a->Send({{"type", "Bot_Stats"}});
    auto stats = a->Next("Bot_Stats");
    ASSERT_TRUE(stats);
    EXPECT_FALSE(stats->contains("botname")) << "the request names no bot; the client keeps the seat's name";
    // The figures are sent as strings and have to be converted before they can be compared.
    int64_t bets = std::stoll((*stats)["totalbets"].get<std::string>());
    int64_t wins = std::stoll((*stats)["totalwins"].get<std::string>());
    EXPECT_GT(bets, 0);
    // The rate is a whole percentage, rounded down: 7 wins in 15 bets give 700 / 15 = 46.
    EXPECT_EQ(std::stoll((*stats)["winrate"].get<std::string>()), wins * 100 / bets);

    server->Stop();
    GameServerSettings s = FastSettings();
    s.idleTimeoutSeconds = 1;
    StartWith(s);
    // This player connects but does not announce itself, so nothing it sends can restart the idle
    // time.
    TestPlayer quiet("7002");
    ASSERT_TRUE(quiet.Connect(server->port()));
    EXPECT_TRUE(quiet.WaitClosed(5)) << "a silent connection is closed";
}

// The value of a counter in a metrics text (-1 when it is missing).
int64_t ValueIn(const std::string& text, const std::string& name) {
    // The same match as in MetricValue, but on a text the caller already has. Several counters can
    // thus be read from one moment, and from server->MetricsText() without opening a connection.
    auto at = text.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + name.size() + 2));
}

// Four connections in a row come in on the four loops in turn; seated at one table, the
// three not on its loop move there at their next message, play a round there (every bet
// relayed, every seat settled), and move back once they hold no seat.
TEST_F(ServerFixture, SeatedConnectionsMoveToTheirRoomsLoopAndBack) {
    server->Stop();
    GameServerSettings s = FastSettings();
    // One loop for each of the four players, so that three of them have to move to reach the
    // table.
    s.threads = 4;
    // Without bots the four seats are the four players, and every bet and balance can be
    // predicted.
    s.bots.enabled = false;
    StartWith(s);
    const std::vector<std::string> ids{"7201", "7202", "7203", "7204"};
    std::vector<std::unique_ptr<TestPlayer>> players;
    for (const auto& id : ids) players.push_back(Player(id, 1000000));
    for (auto& p : players)
        ASSERT_TRUE(p->Join("join_static_room", {{"room_name", "Table 3"}}).value("success", false));
    // Read directly from the server and not over HTTP, so that the counting opens no connections
    // among those being moved.
    auto moved = [&] { return ValueIn(server->MetricsText(), "sicbo_game_connections_moved"); };
    // A move waits for a connection with nothing on its way out; each message is a chance.
    for (int attempt = 0; attempt < 20 && moved() < 3; ++attempt) {
        for (auto& p : players) {
            p->Send({{"type", "table_info"}});
            ASSERT_TRUE(p->Next("table_info"));
        }
    }
    EXPECT_EQ(moved(), 3) << "one of the four came in on the table's own loop";

    // A round from its start: every bet relayed to the three others, every seat settled.
    std::vector<size_t> marks;
    // Each player keeps its own log of messages, so each needs its own mark.
    for (auto& p : players) marks.push_back(p->Mark());
    ASSERT_EQ(players[0]->Since(marks[0], "ROUND_STARTED", 1).size(), 1u);
    // The amounts 100, 200, 300 and 400 differ by seat, so a relay credited to the wrong player is
    // noticed.
    for (size_t i = 0; i < players.size(); ++i) players[i]->Send(Bet("big", 100 * static_cast<int64_t>(i + 1)));
    for (size_t i = 0; i < players.size(); ++i) {
        for (size_t j = 0; j < players.size(); ++j) {
            if (i == j) continue;
            auto relay = players[i]->NextWhere("SICBO_BET", [&](const json::Json& m) { return m["TOKEN"] == ids[j]; });
            ASSERT_TRUE(relay) << ids[j] << "'s bet at " << ids[i];
            EXPECT_EQ((*relay)["AMOUNT"], 100 * static_cast<int64_t>(j + 1));
        }
    }
    for (size_t i = 0; i < players.size(); ++i) {
        auto dice = players[i]->Since(marks[i], "DICE_ROLLED", 1, 5);
        ASSERT_EQ(dice.size(), 1u);
        auto balances = players[i]->Since(marks[i], "ROUND_BALANCE", 4, 5);
        ASSERT_EQ(balances.size(), 4u);
        for (const auto& b : balances) {
            // For an id not in the list find gives the end, and the position equals ids.size(),
            // which the next line rejects.
            size_t j = std::find(ids.begin(), ids.end(), b["TOKEN"].get<std::string>()) - ids.begin();
            ASSERT_LT(j, ids.size());
            const int64_t stake = 100 * static_cast<int64_t>(j + 1);
            // Seat j = 1 stakes 200, so its balance has to be 999800 plus the credit for 200 on
            // "big". Each of the four players checks all four balances.
            EXPECT_EQ(b["BALANCE"].get<int64_t>(), 1000000 - stake + CreditOf({{"big", stake}}, dice[0]));
        }
    }

    for (auto& p : players) p->Send({{"type", "leave_room"}});
    // Once the seats are given up, any message is a chance to move back. The counter adds up both
    // directions: 3 moves there and 3 back make 6.
    for (int attempt = 0; attempt < 20 && moved() < 6; ++attempt) {
        for (auto& p : players) {
            p->Send({{"type", "static_lobby_info"}});
            ASSERT_TRUE(p->Next("static_lobby_info"));
        }
    }
    EXPECT_EQ(moved(), 6) << "the three are back on the loops they came in on";
}

// A loop held busy falls behind: the players already at its table stay seated, a new player
// is refused a seat there with a message the client shows as it is (a table on a loop that
// keeps up takes them), new connections go to the loop that keeps up, and GET /metrics shows
// the lag and the refusal. Once the loop is free again its table takes players again.
TEST_F(ServerFixture, ALoopThatFallsBehindSeatsNobodyNewUntilItCatchesUp) {
    server->Stop();
    GameServerSettings s = FastSettings();
    s.threads = 2;
    s.maxLoopLagMs = 50;
    StartWith(s);
    auto a = Player("7301", 1000000);
    auto b = Player("7302", 1000000);
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 1"}}).value("success", false));
    ASSERT_TRUE(b->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    // The hosts are fetched through the directory because the test needs to know which loop each
    // room runs on, and the client's messages do not tell.
    RoomHostPtr one = server->directory().RoomOf("7301"), two = server->directory().RoomOf("7302");
    ASSERT_TRUE(one && two);
    ASSERT_NE(one->loop(), two->loop()) << "lobby rooms go to the loops in turn";
    // The acceptor runs on loop 0: the loop held is the other one.
    const bool holdTwo = two->loop() != 0;
    RoomHostPtr held = holdTwo ? two : one;
    const std::string heldTable = holdTwo ? "Table 2" : "Table 1", freeTable = holdTwo ? "Table 1" : "Table 2";
    // The lag is reported per loop with the loop's number as a label, so the full name has to be
    // put together here.
    const std::string lagLine = "sicbo_game_loop_lag_ms{loop=\"" + std::to_string(held->loop()) + "\"}";

    // Keeps the loop blocked until Release. The destructor releases it too, so a failed ASSERT
    // that leaves the test early does not leave the server with a loop that waits for good. The
    // flag is needed because setting a promise twice throws.
    struct Hold {
        std::promise<void> done;
        bool released = false;
        void Release() {
            if (!released) done.set_value();
            released = true;
        }
        ~Hold() { Release(); }
    } hold;
    // The task runs on the room's loop and blocks it, and with it everything else served there.
    // share() makes the future copyable, so the lambda holding it can be copied as well.
    held->Post([wait = hold.done.get_future().share()](Room&, TimePoint) { wait.wait(); });
    // The lag has to grow past 50 ms and be noticed first. A join sent earlier might still be
    // accepted.
    ASSERT_TRUE(Eventually([&] { return ValueIn(server->MetricsText(), "sicbo_game_loops_behind") == 1; }, 5));

    auto c = Player("7303", 1000000);
    json::Json refused = c->Join("join_static_room", {{"room_name", heldTable}});
    EXPECT_EQ(refused.value("success", true), false) << refused.dump();
    EXPECT_EQ(refused.value("msg", ""), refusal::kServerBusy);
    // One reply serves the three checks below, so they describe the same moment. That it arrives
    // at all shows the other loop still answers.
    const std::string metrics = HttpGet(server->port(), "/metrics");
    EXPECT_EQ(ValueIn(metrics, "sicbo_game_joins_refused_busy"), 1) << metrics;
    EXPECT_EQ(ValueIn(metrics, "sicbo_game_loops_behind"), 1) << metrics;
    EXPECT_GE(ValueIn(metrics, lagLine), 50) << metrics;
    EXPECT_TRUE(c->Join("join_static_room", {{"room_name", freeTable}}).value("success", false));

    hold.Release();
    auto d = Player("7304", 1000000);
    // The loop needs a moment to count as caught up, so the join is repeated until it is accepted
    // or 5 s have passed.
    EXPECT_TRUE(Eventually(
        [&] {
            return d->Join("join_static_room", {{"room_name", heldTable}}).value("success", false);
        },
        5));
    // Picks the player who has been seated at the held table since before the hold.
    EXPECT_TRUE((holdTwo ? b : a)->Next("CLOCK", 5)) << "the table held plays on";
}

// A server that goes away frees every connection, so each socket is closed: a seated
// player's connection and its room must not keep each other alive past the server.
TEST_F(ServerFixture, AServerThatGoesAwayClosesEveryConnectionSeatedOrNot) {
    auto lobby = Player("7101", 1000000);
    ASSERT_TRUE(lobby->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(lobby->Next("ROUND_STARTED", 5));
    auto admin = Player("7102", 1000000, "fb7102");
    ASSERT_TRUE(admin->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}}).value("success", false));
    auto standing = Player("7103", 1000000);

    // Destroys the server instead of only stopping it. The three players stand for the three
    // states a connection can be in here: at a lobby table, in a private room, and announced
    // without a seat.
    server.reset();
    EXPECT_TRUE(lobby->WaitClosed(5)) << "seated at a lobby table";
    EXPECT_TRUE(admin->WaitClosed(5)) << "seated in a private room";
    EXPECT_TRUE(standing->WaitClosed(5)) << "announced, not seated";
}

TEST_F(ServerFixture, AJoinBeforeThePlayerInfoIsRefusedInItsOwnReply) {
    TestPlayer early("8001", 1000000, "fb8001");
    ASSERT_TRUE(early.Connect(server->port()));
    // One request for each way into a room. The player has a social account and enough chips, so
    // that the missing announcement is left as the reason for the refusal.
    const std::pair<const char*, json::Json> joins[] = {
        {"join_static_room", {{"player_id", "8001"}, {"room_name", "Table 1"}}},
        {"join_tournment", {{"tournment_name", "tournment_1"}}},
        {"join_private_room", {{"room_name", "room123456"}}},
        {"create_private_room", {{"chips", {1000, 2000, 5000, 10000}}}},
    };
    for (const auto& [type, fields] : joins) {
        auto reply = early.Join(type, fields);
        ASSERT_FALSE(reply.is_null()) << type << " got no answer";
        EXPECT_FALSE(reply.value("success", true)) << type;
        // The exact message matters: for the private room it shows that the announcement is
        // checked before the code is looked up.
        EXPECT_EQ(reply.value("msg", ""), refusal::kNotAnnounced) << type;
    }
    // The refusals leave the connection usable: the same one can announce itself and then sit
    // down.
    ASSERT_TRUE(early.Announce());
    auto reply = early.Join("join_static_room", {{"room_name", "Table 1"}});
    EXPECT_TRUE(reply.value("success", false)) << reply.dump();
    reply = early.Join("join_tournment", json::Json::object());  // no table named
    EXPECT_FALSE(reply.value("success", true));
    EXPECT_FALSE(reply.value("msg", "").empty());
}

// Ids are public (table_info, player_joined): an announcement is believed only with a ticket
// for that id, signed with the service key. Every other one is refused in its own reply and
// changes nothing: the seated player keeps the seat, the connection and the balance.
TEST_F(ServerFixture, AnAnnouncementWithoutAValidTicketTakesNoSeatAndDisturbsNobody) {
    auto owner = Player("7001", 1000000);
    ASSERT_TRUE(owner->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(owner->Next("ROUND_STARTED", 5));
    // The owner's row of table_info (the owner bets nothing, so the balance stays).
    auto ownerRow = [&]() -> json::Json {
        owner->Send({{"type", "table_info"}});
        auto table = owner->Next("table_info");
        if (!table) return nullptr;
        for (const auto& p : (*table)["players"])
            if (p["server_id"] == "7001") return p;
        return nullptr;
    };
    // The whole row is kept, not just the balance, so any change to the seat shows in the
    // comparisons below.
    const json::Json before = ownerRow();
    ASSERT_FALSE(before.is_null());
    EXPECT_EQ(before["balance"], 1000000);

    std::string forgedSignature = sicbo::testing::TestTicket("7001");
    // Changes the last character to one that surely differs: '0' becomes '1', anything else
    // becomes '0'.
    forgedSignature.back() = forgedSignature.back() == '0' ? '1' : '0';
    const std::pair<const char*, std::string> cases[] = {
        {"another account's ticket", sicbo::testing::TestTicket("7002")},
        {"a forged signature", forgedSignature},
        {"signed with another key", ticket::Issue("some-other-service-key-entirely", "7001", 4102444800)},
        {"an expired ticket", sicbo::testing::TestTicket("7001", -1)},
        {"no ticket", ""},
        {"not a ticket", "7001.tomorrow.yes"},
    };
    for (const auto& [what, t] : cases) {
        SCOPED_TRACE(what);
        // The balance claimed is far from the owner's 1000000, so if any of it were taken over,
        // the owner's row would show it.
        TestPlayer thief("7001", 1000000000000000);
        thief.ticket = t;
        ASSERT_TRUE(thief.Connect(server->port()));
        json::Json info = PlayerInfoOf("7001", 1000000000000000);
        info["ticket"] = t;
        ASSERT_TRUE(thief.Send(info));
        auto refused = thief.Next("set_player_info");
        ASSERT_TRUE(refused);
        EXPECT_FALSE(refused->value("success", true));
        EXPECT_FALSE(refused->value("msg", "").empty());
        // valid_info is the answer to an accepted announcement. The refusal has already arrived,
        // so a short wait is enough to see that no acceptance follows.
        EXPECT_FALSE(thief.Next("valid_info", 0.3)) << "not announced";
        auto join = thief.Join("join_static_room", {{"room_name", "Table 2"}});
        // The join is turned down as coming from nobody, which shows that the refused announcement
        // did not tie the id to this connection.
        EXPECT_EQ(join.value("msg", ""), refusal::kNotAnnounced) << join.dump();
        // The owner is still connected and seated with the same balance.
        EXPECT_TRUE(owner->connected());
        EXPECT_EQ(ownerRow(), before);
    }
    EXPECT_TRUE(owner->Announce()) << "the owner's own connection still speaks for the seat";
}

// The most a client sends at once is a re-bet of every spot; a player may clear it and bet it
// again within the window, and the player info goes on every 2 s. With the shipped limits
// none of it is dropped, while a flood is still cut off, and a connection cut off that way
// is counted out.
TEST_F(ServerFixture, AFullReBetAndClearAllPassTheRateLimitWhileAFloodIsCutOff) {
    server->Stop();
    GameServerSettings s = FastSettings();
    // Takes the shipped rate explicitly, so the test keeps its meaning if FastSettings should get
    // a rate of its own.
    s.rate = DefaultGameServerSettings().rate;
    // All three re-bets and the reading of the table have to fall within one window. The usual 2 s
    // would be too short.
    s.round.bettingSeconds = 20;
    StartWith(s);
    auto a = Player("8101", 1000000);
    auto b = Player("8102", 1000000);
    ASSERT_TRUE(a->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(b->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    ASSERT_TRUE(a->Next("ROUND_STARTED", 5));
    size_t mark = b->Mark();
    int sent = 0;
    const int reBets = 3;
    for (int round = 0; round < reBets; ++round) {
        ASSERT_TRUE(a->Send(PlayerInfoOf("8101", 1000000)));
        for (auto key : rules::kBetKeys) {
            ASSERT_TRUE(a->Send(Bet(std::string(key), 100)));
            ++sent;
        }
        // No clear after the last round, so that its bets are still on the table when table_info
        // is read.
        if (round + 1 < reBets) {
            ASSERT_TRUE(a->Send({{"type", "SICBO_CLEAR_ALL"}}));
        }
    }
    auto relays = b->Since(mark, "SICBO_BET", static_cast<size_t>(sent), 10);
    // The wait above ends at a number of bets from anyone, bots included, so A's have to be
    // counted apart.
    size_t fromA =
        std::count_if(relays.begin(), relays.end(), [](const json::Json& m) { return m["TOKEN"] == "8101"; });
    // Bots may bet too; wait for all of A's.
    for (int i = 0; i < 50 && fromA < static_cast<size_t>(sent); ++i) {
        // Asks for one bet more than seen so far, which makes Since wait for a new one, for 0.2 s
        // at most.
        relays = b->Since(mark, "SICBO_BET", relays.size() + 1, 0.2);
        fromA = std::count_if(relays.begin(), relays.end(), [](const json::Json& m) { return m["TOKEN"] == "8101"; });
    }
    EXPECT_EQ(fromA, static_cast<size_t>(sent)) << "every line of every re-bet reached the table";
    EXPECT_EQ(b->Since(mark, "SICBO_CLEAR_ALL", reBets - 1, 5).size(), static_cast<size_t>(reBets - 1));
    a->Send({{"type", "table_info"}});
    auto table = a->Next("table_info");
    ASSERT_TRUE(table);
    size_t linesOfA = 0;
    for (const auto& id : (*table)["bets_t"]) linesOfA += id == "8101";
    // One line per bet key: the two earlier re-bets were cleared and must not be left beside the
    // last.
    EXPECT_EQ(linesOfA, rules::kBetKeys.size()) << "the last re-bet stands whole on the server";
    EXPECT_EQ(MetricValue(server->port(), "sicbo_game_messages_dropped"), 0);

    auto flood = Player("8103", 1000000);
    // A, B and the flooding player. The request that reads the counter is not part of the figure.
    ASSERT_EQ(MetricValue(server->port(), "sicbo_game_connections_open"), 3);
    for (int i = 0; i < 5000 && flood->connected(); ++i) flood->Send({{"type", "static_lobby_info"}});
    EXPECT_TRUE(flood->WaitClosed(5)) << "a flood far above the rate closes the connection";
    EXPECT_GT(MetricValue(server->port(), "sicbo_game_messages_dropped"), 0);
    EXPECT_TRUE(Eventually([&] { return MetricValue(server->port(), "sicbo_game_connections_open") == 2; }, 5))
        << "the closed connection is counted out";
}

// A newer connection announcing the same player replaces the older one; a join that the
// older one sends meanwhile must not leave a seat bound to it that nobody ever frees.
TEST_F(ServerFixture, ASeatIsNeverLeftBoundToAReplacedConnection) {
    server->Stop();
    GameServerSettings s = FastSettings();
    // The padded join below is 8 MiB long, far above the 64 KiB of FastSettings.
    s.maxMessageBytes = 16 * 1024 * 1024;
    StartWith(s);
    // Twelve tries cover each of the six lobby tables twice, and each of the delays below three
    // times.
    const int attempts = 12;
    for (int i = 0; i < attempts; ++i) {
        std::string id = "90" + std::to_string(100 + i);
        auto older = Player(id, 1000000);
        TestPlayer newer(id, 1000000);
        ASSERT_TRUE(newer.Connect(server->port()));  // the next connection: on the other thread
        // The older connection's join carries a long text the server takes a while to read,
        // so the newer connection's announcement lands while the join is being handled.
        json::Json join = {{"type", "join_static_room"},
                           {"room_name", "Table " + std::to_string(1 + i % 6)},
                           {"padding", std::string(8 << 20, 'x')}};
        ASSERT_TRUE(older->Send(join));
        // Waits 0, 3, 6 or 9 ms in turn, so the newer announcement meets the join at different
        // stages of its handling.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * (i % 4)));
        ASSERT_TRUE(newer.Send(PlayerInfoOf(id, 1000000)));
        // The newer connection has to be accepted each time, whatever became of the older one's
        // join.
        ASSERT_TRUE(newer.Next("valid_info"));
        older->WaitClosed(5);
        // With both connections closed nobody holds the player any more, so a seat taken in
        // between has to be freed by the grace period.
        newer.Close();
        older->Close();
    }
    auto probe = Player("9199", 10);
    auto allFree = [&] {
        auto lobby = probe->Join("static_lobby_info", json::Json::object());
        for (const auto& room : lobby["rooms"])
            if (room["active_players"] != 0) return false;
        return true;
    };
    // Waits up to 3 * 1.5 + 3 = 7.5 s, well over the grace period of the last try.
    EXPECT_TRUE(Eventually(allFree, 3 * FastSettings().graceSeconds + 3))
        << "every seat is freed after the grace period";
    EXPECT_TRUE(Eventually([&] { return MetricValue(server->port(), "sicbo_game_connections_open") == 1; }, 5))
        << "only the probe is still open";
    std::vector<std::unique_ptr<TestPlayer>> table;
    // Table 1 was used in two of the tries. Seating four people there shows that no place is still
    // taken, beyond what the lobby's count says.
    for (int k = 0; k < 4; ++k) {
        table.push_back(Player("92" + std::to_string(k), 1000000));
        auto reply = table.back()->Join("join_static_room", {{"room_name", "Table 1"}});
        EXPECT_TRUE(reply.value("success", false)) << "a room takes four people again: " << reply.dump();
    }
}

TEST_F(ServerFixture, OneAddressCannotHoldEverySeatOrEveryPrivateRoom) {
    server->Stop();
    GameServerSettings s = FastSettings();
    s.perAddress = {5, 4, 1};  // connections, seats, private rooms
    // Shorter than usual, because a seat whose player has dropped still counts until the grace
    // period is over.
    s.graceSeconds = 0.2;
    StartWith(s);
    // These five use up the connections allowed to the address. Two of them have a social account,
    // so that a refusal to make a room can only come from the limit.
    auto p1 = Player("9301", 1000000);
    auto p2 = Player("9302", 1000000);
    auto admin = Player("9303", 1000000, "fb9303");
    auto p4 = Player("9304", 1000000, "fb9304");
    auto p5 = Player("9305", 1000000);
    ASSERT_TRUE(p1->Join("join_static_room", {{"room_name", "Table 1"}}).value("success", false));
    ASSERT_TRUE(p2->Join("join_static_room", {{"room_name", "Table 2"}}).value("success", false));
    auto created = admin->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}});
    ASSERT_TRUE(created.value("success", false)) << created.dump();
    auto reply = p4->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}});
    EXPECT_FALSE(reply.value("success", true));
    EXPECT_EQ(reply.value("msg", ""), refusal::kTooManyRoomsHere);
    // Only making a room counts against the limit of one; joining takes a seat like any other.
    // This is the fourth, after Table 1, Table 2 and the admin's own.
    ASSERT_TRUE(p4->Join("join_private_room", {{"room_name", "room" + created["room_name"].get<std::string>()}})
                    .value("success", false));
    reply = p5->Join("join_static_room", {{"room_name", "Table 3"}});
    EXPECT_FALSE(reply.value("success", true)) << "a fifth seat from the same address";
    EXPECT_EQ(reply.value("msg", ""), refusal::kTooManySeatsHere);

    TestPlayer sixth("9306");
    // Being turned away at the connection or at the announcement both count as refused.
    EXPECT_FALSE(sixth.Connect(server->port()) && sixth.Announce()) << "a sixth connection from the same address";
    sixth.Close();

    // What is given up counts no more: a seat left, a room closed, a connection ended.
    p1->Send({{"type", "leave_room"}});
    // The leave and this join travel on different connections and may be handled in either order,
    // so the join is repeated until the seat is free.
    EXPECT_TRUE(Eventually(
        [&] {
            return p5->Join("join_static_room", {{"room_name", "Table 3"}}).value("success", false);
        },
        3));
    admin->Send({{"type", "leave_room_terminate"}});
    // Wait for the room to end before p4 asks for its own, as until then p4 is seated and the
    // address still has its one room.
    ASSERT_TRUE(p4->Next("game_over"));
    reply = p4->Join("create_private_room", {{"chips", {1000, 2000, 5000, 10000}}});
    EXPECT_TRUE(reply.value("success", false)) << reply.dump();
    p2->Close();
    EXPECT_TRUE(Eventually(
        [&] {
            // Made anew for each try and gone at its end, so a failed try holds no place that the
            // next one needs.
            TestPlayer again("9307");
            return again.Connect(server->port()) && again.Announce();
        },
        5))
        << "the ended connection's place is free again";
    // (GET /metrics is a connection from this address too.)
    EXPECT_TRUE(Eventually([&] { return MetricValue(server->port(), "sicbo_game_connections_refused") >= 1; }, 5));
}

TEST_F(ServerFixture, NestingAsDeepAsTheLargestMessageIsRefusedAndTheConnectionGoesOn) {
    server->Stop();
    GameServerSettings s = FastSettings();
    s.maxMessageBytes = 16 * 1024 * 1024;  // the most the settings allow
    StartWith(s);
    TestPlayer p("9401", 100000);
    ASSERT_TRUE(p.Connect(server->port()));
    std::string head = R"({"type":"set_player_info","x":)";
    // Fills the message to the limit: 30 characters of head and 6 for the closing brace and <EOF>
    // leave 16777216 - 36 = 16777180, hence 8388590 brackets each way.
    size_t depth = (s.maxMessageBytes - head.size() - 6) / 2;
    // The brackets balance, so the text is well-formed JSON and only its depth is a reason to
    // refuse it.
    ASSERT_TRUE(p.SendRaw(head + std::string(depth, '[') + std::string(depth, ']') + "}<EOF>"));
    EXPECT_TRUE(p.Announce()) << "the server and the connection are still there";
    // The message is counted as ignored, which shows that it was received and turned down rather
    // than lost on the way.
    EXPECT_GE(MetricValue(server->port(), "sicbo_game_messages_ignored"), 1);
}

}  // namespace
}  // namespace sicbo::server::game
