// The protocol records: what each request writes, how responses are read.
#include <gtest/gtest.h>

#include "net/server_message.h"
#include "net/zu_request.h"
#include "net/zu_response.h"

namespace sicbo {
namespace {

namespace Q = ZuRequest;
namespace R = ZuResponse;

// The whole text is compared, which pins key names, their order and the defaults: an unset string
// is written as "", a number as 0 and a list as []. Renaming or reordering a field changes what
// the server receives and fails here.
TEST(RequestRecords, EveryFieldIsWrittenInOrderAndUnsetValuesAreEmpty) {
    struct Case {
        // Owns its text, so it stays valid after the ToJson call that made it; expected can be a
        // bare pointer because it refers to a string literal.
        std::string written;
        const char* expected;
    };
    // The table below shows this record both ways: filled, with chips as [1000,2000,5000,10000],
    // and untouched, with chips as [].
    Q::CreatePrivateRoom create;
    create.chips = {1000, 2000, 5000, 10000};
    Q::SicBoBet bet;
    bet.chip_index = 2;
    bet.bet_name = "comb16";
    bet.bet_value = 1000;
    const Case cases[] = {
        {json::ToJson(Q::SetPlayerInfo{}),
         R"({"type":"set_player_info","server_id":"","fb_id":"","name":"","balance":0,"level":0,"avatar_id":0,"timestamp":"","ticket":""})"},
        {json::ToJson(Q::DynamicRequest{"leave_room_terminate"}), R"({"type":"leave_room_terminate"})"},
        {json::ToJson(Q::JoinStaticRoom{}), R"({"type":"join_static_room","player_id":"","room_name":""})"},
        {json::ToJson(Q::JoinPrivateRoom{}),
         R"({"type":"join_private_room","player_id":"","room_name":"","room_pass":"","room_mode":""})"},
        {json::ToJson(Q::JoinTournment{}), R"({"type":"join_tournment","tournment_name":""})"},
        {json::ToJson(bet), R"({"type":"SICBO_BET","chip_index":2,"bet_name":"comb16","bet_value":1000})"},
        {json::ToJson(Q::SicBoClearBet{}), R"({"type":"SICBO_CLEAR","bet_name":""})"},
        {json::ToJson(Q::SicBoClearAllBet{}), R"({"type":"SICBO_CLEAR_ALL"})"},
        {json::ToJson(create),
         R"({"type":"create_private_room","fb_id":"","room_pass":"","chips":[1000,2000,5000,10000],"room_index":0,"room_mode":""})"},
        {json::ToJson(Q::CreatePrivateRoom{}),
         R"({"type":"create_private_room","fb_id":"","room_pass":"","chips":[],"room_index":0,"room_mode":""})"},
        {json::ToJson(Q::KickFriend{}), R"({"type":"kick_private_room","friend_token":""})"},
        {json::ToJson(Q::InviteFriend{}), R"({"type":"invite_private_room","friend_id":""})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

// On the wire a request is its JSON followed by <EOF>. StripTerminator undoes this at the end of
// the text, together with a line break after it.
TEST(RequestRecords, OnTheWireARequestEndsInTheTerminator) {
    Q::JoinTournment join;
    join.tournment_name = "tournment_3";
    EXPECT_EQ(net::RequestText(join), R"({"type":"join_tournment","tournment_name":"tournment_3"}<EOF>)");
    EXPECT_EQ(net::StripTerminator(R"({"type":"x"}<EOF>)"), R"({"type":"x"})");
    EXPECT_EQ(net::StripTerminator("{\"type\":\"x\"}<EOF>\n"), R"({"type":"x"})");
    EXPECT_EQ(net::StripTerminator(R"({"type":"x"})"), R"({"type":"x"})") << "a request without it is read too";
    // Here <EOF> belongs to a value and is not at the end, so it must survive; cutting at the
    // first occurrence would leave broken JSON.
    EXPECT_EQ(net::StripTerminator(R"({"name":"<EOF>"})"), R"({"name":"<EOF>"})");
}

// Reading is lenient key by key: surprise and extra are skipped, while the absent name, is_private
// and fb_id keep empty defaults. One bad key does not spoil the others, but a text that is not an
// object gives no record at all.
TEST(ResponseRecords, ReadingIgnoresUnknownKeysAndLeavesMissingOnesEmpty) {
    auto t = json::FromJson<R::TableInfo>(
        R"({"type":"table_info","surprise":[1,2],"chips":[10,50,100,500],"can_bet":true,
            "players":[{"server_id":"7","name":"Guest7","balance":900,"extra":1}],
            "bets_t":["7"],"bets_l":["big"],"bets_v":[100],"max_bet":"not a number"})");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->type, "table_info");
    EXPECT_EQ(t->chips, (std::vector<int64_t>{10, 50, 100, 500}));
    EXPECT_TRUE(t->can_bet);
    EXPECT_FALSE(t->is_private);
    EXPECT_EQ(t->name, "");
    EXPECT_EQ(t->max_bet, 0) << "a key of the wrong kind counts as missing";
    ASSERT_EQ(t->players.size(), 1u);
    EXPECT_EQ(t->players[0].balance, 900);
    EXPECT_EQ(t->players[0].fb_id, "");
    EXPECT_EQ(t->bets_l, std::vector<std::string>{"big"});
    EXPECT_FALSE(json::FromJson<R::TableInfo>("[1,2]")) << "not an object";
}

// FromJsonOverwrite fills an existing record: keys in the reply replace fields, absent ones leave
// them alone. So totalbets becomes 5000, botname stays Lucky, and rank, which the test never set,
// keeps its default "--".
TEST(ResponseRecords, BotStatisticsKeepWhatTheReplyLeavesOut) {
    R::BotStatistics stats;
    stats.botname = "Lucky";
    stats.botBalance = "120000";
    ASSERT_TRUE(json::FromJsonOverwrite(R"({"totalbets":"5000","winrate":"97"})", stats));
    EXPECT_EQ(stats.botname, "Lucky");
    EXPECT_EQ(stats.botBalance, "120000");
    EXPECT_EQ(stats.totalbets, "5000");
    EXPECT_EQ(stats.rank, "--");
    EXPECT_EQ(R::BotStatistics{}.botLevel, "Unable to load");
}

TEST(ResponseRecords, EachFamilyIsReadFromWhatTheServerWrites) {
    R::SicBoBet bet;
    bet.TOKEN = "12";
    bet.LINE = "total9";
    bet.AMOUNT = 500;
    std::string text = net::ServerMessage("SICBO_BET", bet);
    // The name stands twice: type comes first for the envelope, and TYPE belongs to the record
    // itself, filled although the test did not assign it.
    EXPECT_EQ(text, R"({"type":"SICBO_BET","TYPE":"SICBO_BET","TOKEN":"12","LINE":"total9","AMOUNT":500})");
    // The same text can be read twice: first as the envelope, which gives the type and skips keys
    // such as LINE, then as the full record of that type.
    auto envelope = json::FromJson<R::ZuServerBaseResponse>(text);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->type, "SICBO_BET");
    auto back = json::FromJson<R::SicBoBet>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LINE, "total9");
    EXPECT_EQ(back->AMOUNT, 500);

    R::SuccessMsgResponse reply;
    reply.type = "create_private_room";
    reply.success = true;
    reply.room_name = "481516";
    EXPECT_EQ(
        json::ToJson(reply),
        R"({"type":"create_private_room","token":0,"id":0,"success":true,"msg":"","room_name":"481516","room_index":0})");
    EXPECT_EQ(net::EnvelopeMessage("valid_info"), R"({"type":"valid_info"})");

    // TOTAL must keep its sign: -20 has to come back as -20.
    auto clock = json::FromJson<R::ClockUpdate>(R"({"type":"CLOCK","TIME":0,"TOTAL":-20})");
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->TIME, 0);
    EXPECT_EQ(clock->TOTAL, -20);
    auto lobby = json::FromJson<R::LobbyInfo>(
        R"({"type":"static_lobby_info","rooms":[{"name":"Table 1","min_bet":10,"max_bet":1000,"max_players":4,"active_players":0}]})");
    ASSERT_TRUE(lobby);
    ASSERT_EQ(lobby->rooms.size(), 1u);
    EXPECT_EQ(lobby->rooms[0].max_bet, 1000);
}

// The start mark carries ROLL_COMMIT and the dice mark ROLL_SEED; both name the round in ROUND_ID,
// here "Table 2:17", which lets a reader pair them.
TEST(ResponseRecords, ARoundsProofIsReadWhenSentAndLeftEmptyByAnOlderServer) {
    auto started = json::FromJson<R::RoundStartedMark>(
        R"({"type":"ROUND_STARTED","TYPE":"ROUND_STARTED","ROUND_ID":"Table 2:17","ROLL_COMMIT":"ab12"})");
    ASSERT_TRUE(started);
    EXPECT_EQ(started->ROUND_ID, "Table 2:17");
    EXPECT_EQ(started->ROLL_COMMIT, "ab12");
    auto rolled = json::FromJson<R::DiceRolledMark>(
        R"({"type":"DICE_ROLLED","TYPE":"DICE_ROLLED","DICE1":3,"DICE2":5,"DICE3":1,"ROUND_ID":"Table 2:17","ROLL_SEED":"cd34"})");
    ASSERT_TRUE(rolled);
    EXPECT_EQ(rolled->DICE2, 5);
    EXPECT_EQ(rolled->ROUND_ID, "Table 2:17");
    EXPECT_EQ(rolled->ROLL_SEED, "cd34");

    // Without the proof keys the records still parse and the strings stay empty, so code that uses
    // them must take "" as no proof sent and not expect a failed read.
    auto olderStart = json::FromJson<R::RoundStartedMark>(R"({"type":"ROUND_STARTED"})");
    ASSERT_TRUE(olderStart);
    EXPECT_EQ(olderStart->ROUND_ID, "");
    EXPECT_EQ(olderStart->ROLL_COMMIT, "");
    auto olderRoll = json::FromJson<R::DiceRolledMark>(R"({"type":"DICE_ROLLED","DICE1":6,"DICE2":6,"DICE3":2})");
    ASSERT_TRUE(olderRoll);
    EXPECT_EQ(olderRoll->DICE3, 2);
    EXPECT_EQ(olderRoll->ROUND_ID, "");
    EXPECT_EQ(olderRoll->ROLL_SEED, "");
}

}  // namespace
}  // namespace sicbo
