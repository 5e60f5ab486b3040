#pragma once
// Messages the game server sends. Every message is one JSON object carrying the lowercase key
// "type" with its type string; the client reads that through ZuServerBaseResponse and hands
// the raw text to the subscribers of the type, which read it as their record. Reading ignores
// unknown keys and leaves missing ones empty, zero or false.
//
// Two families: records derived from ZuServerBaseResponse (type, token, id) and the upper-case
// records derived from ZuServerResponse (TYPE, TOKEN). The upper-case ones do not declare
// "type", so a sender adds it (see server_message.h); their TYPE is not read by the client.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json_record.h"

namespace sicbo::ZuResponse {

struct ZuServerBaseResponse {
    std::string type;
    int64_t token = 0;
    int64_t id = 0;
};
SICBO_JSON_RECORD(ZuServerBaseResponse, type, token, id)

struct ZuServerResponse {
    std::string TYPE;
    std::string TOKEN;  // server id of the player the event is about
};
SICBO_JSON_RECORD(ZuServerResponse, TYPE, TOKEN)

// ---- nested records ----

struct ServerPlayer {
    std::string server_id;
    std::string token;
    int64_t balance = 0;
    std::string fb_id;
    std::string name;
    int64_t level = 0;
    std::string id;
    int32_t avatar_id = 0;
};
SICBO_JSON_RECORD(ServerPlayer, server_id, token, balance, fb_id, name, level, id, avatar_id)

struct Room {
    std::string name;
    int64_t min_bet = 0;
    int64_t max_bet = 0;
    int64_t max_players = 0;
    int64_t active_players = 0;
};
SICBO_JSON_RECORD(Room, name, min_bet, max_bet, max_players, active_players)

// ---- base family ----

// "table_info": the whole state of the joined table.
struct TableInfo : ZuServerBaseResponse {
    std::string name;
    int64_t min_bet = 0;
    int64_t max_bet = 0;
    std::vector<int64_t> chips;  // low, mid, high, top
    int64_t max_players = 0;
    int64_t active_players = 0;
    std::string card;
    bool can_bet = false;
    std::string dice;
    bool is_private = false;
    int64_t round_time = 0;
    std::vector<ServerPlayer> players;
    std::vector<std::string> bets_t;  // bettor's server id
    std::vector<std::string> bets_l;  // bet key
    std::vector<int64_t> bets_v;      // amount
    int32_t avatar_id = 0;
    std::string admin_id;  // a private room's admin (server id); `name` is then the room's code
};
SICBO_JSON_RECORD(TableInfo, type, token, id, name, min_bet, max_bet, chips, max_players, active_players, card, can_bet,
                  dice, is_private, round_time, players, bets_t, bets_l, bets_v, avatar_id, admin_id)

struct PlayerJoined : ZuServerBaseResponse {
    ServerPlayer player;
};
SICBO_JSON_RECORD(PlayerJoined, type, token, id, player)

struct TimeStamp : ZuServerBaseResponse {
    std::string timestamp;
};
SICBO_JSON_RECORD(TimeStamp, type, token, id, timestamp)

struct RoundBalance : ZuServerBaseResponse {
    std::string TOKEN;
    int64_t BALANCE = 0;
};
SICBO_JSON_RECORD(RoundBalance, type, token, id, TOKEN, BALANCE)

struct LobbyInfo : ZuServerBaseResponse {
    std::vector<Room> rooms;
};
SICBO_JSON_RECORD(LobbyInfo, type, token, id, rooms)

// Reply to "join_static_room", "join_private_room", "create_private_room", "join_tournment".
struct SuccessMsgResponse : ZuServerBaseResponse {
    bool success = false;
    std::string msg;        // shown to the player unchanged on failure
    std::string room_name;  // the code to share, after "create_private_room"
    int32_t room_index = 0;
};
SICBO_JSON_RECORD(SuccessMsgResponse, type, token, id, success, msg, room_name, room_index)

struct PlayerSuccessMsgResponse : ZuServerBaseResponse {
    ServerPlayer player;
    bool success = false;
    std::string msg;
};
SICBO_JSON_RECORD(PlayerSuccessMsgResponse, type, token, id, player, success, msg)

struct RoomInviteResponse : ZuServerBaseResponse {
    std::string friend_name;
    std::string room_name;
    std::string room_pass;
};
SICBO_JSON_RECORD(RoomInviteResponse, type, token, id, friend_name, room_name, room_pass)

// ---- upper-case family ----

struct SicBoBet : ZuServerResponse {
    std::string LINE;  // bet key without seat number
    int32_t AMOUNT = 0;
};
SICBO_JSON_RECORD(SicBoBet, TYPE, TOKEN, LINE, AMOUNT)

// "SICBO_CLEAR" and "SICBO_CLEAR_ALL" (LINE is not read for the latter).
struct SicBoClearBet : ZuServerResponse {
    std::string LINE;
};
SICBO_JSON_RECORD(SicBoClearBet, TYPE, TOKEN, LINE)

struct PlayerLeft : ZuServerResponse {};
SICBO_JSON_RECORD(PlayerLeft, TYPE, TOKEN)

struct PlayerConnected : ZuServerResponse {};
SICBO_JSON_RECORD(PlayerConnected, TYPE, TOKEN)

struct SicBoChat : ZuServerResponse {
    int32_t MSGID = 0;  // canned phrase 0..11
};
SICBO_JSON_RECORD(SicBoChat, TYPE, TOKEN, MSGID)

struct ClockUpdate : ZuServerResponse {
    int32_t TIME = 0;   // seconds left in the betting window; 0 or less closes it
    int32_t TOTAL = 0;  // the window's length (its absolute value is used)
};
SICBO_JSON_RECORD(ClockUpdate, TYPE, TOKEN, TIME, TOTAL)

// A round's proof (common/fair_roll.h): ROUND_STARTED commits to the seed, DICE_ROLLED shows
// it. An older server sends neither; the fields then stay empty.
struct RoundStartedMark : ZuServerResponse {
    std::string ROUND_ID;
    std::string ROLL_COMMIT;
};
SICBO_JSON_RECORD(RoundStartedMark, TYPE, TOKEN, ROUND_ID, ROLL_COMMIT)

struct DiceRolledMark : ZuServerResponse {
    int32_t DICE1 = 0;
    int32_t DICE2 = 0;
    int32_t DICE3 = 0;
    std::string ROUND_ID;
    std::string ROLL_SEED;
};
SICBO_JSON_RECORD(DiceRolledMark, TYPE, TOKEN, DICE1, DICE2, DICE3, ROUND_ID, ROLL_SEED)

struct Echo : ZuServerResponse {
    float MSG = 0.0f;
};
SICBO_JSON_RECORD(Echo, TYPE, TOKEN, MSG)

struct LobbyRoomsFullInfo : ZuServerResponse {
    std::vector<std::string> ROOMS_NAME;
    std::vector<int64_t> ROOMS_MIN_BET;
    std::vector<int64_t> ROOMS_MAX_BET;
    std::vector<int64_t> ROOMS_MAX_PLAYERS;
    std::vector<int64_t> ACTIVE_PLAYERS;
};
SICBO_JSON_RECORD(LobbyRoomsFullInfo, TYPE, TOKEN, ROOMS_NAME, ROOMS_MIN_BET, ROOMS_MAX_BET, ROOMS_MAX_PLAYERS,
                  ACTIVE_PLAYERS)

struct LobbyRoomsActivePlayers : ZuServerResponse {
    std::vector<int64_t> ACTIVE_PLAYERS;
};
SICBO_JSON_RECORD(LobbyRoomsActivePlayers, TYPE, TOKEN, ACTIVE_PLAYERS)

struct JoinRoomSuccess : ZuServerResponse {
    int64_t MAX_BET = 0;
    std::vector<int64_t> CHIPS_ARR;
};
SICBO_JSON_RECORD(JoinRoomSuccess, TYPE, TOKEN, MAX_BET, CHIPS_ARR)

struct JoinRoomInfo : ZuServerResponse {
    int32_t COUNT = 0;
    std::vector<int64_t> BETS;
    std::vector<int64_t> CHIPS;
    std::vector<int64_t> MONEIES;
    std::vector<int64_t> LEVELS;
    std::vector<int64_t> BETS_V;
    std::vector<std::string> NAMES;
    std::vector<std::string> FBIDS;
    std::vector<std::string> TOKENS;
    std::vector<std::string> BETS_T;
    std::vector<std::string> BETS_L;
    std::string DICE;
};
SICBO_JSON_RECORD(JoinRoomInfo, TYPE, TOKEN, COUNT, BETS, CHIPS, MONEIES, LEVELS, BETS_V, NAMES, FBIDS, TOKENS, BETS_T,
                  BETS_L, DICE)

// ---- plain record ----

// "Bot_Stats": figures of a computer seat, all texts. A reply overwrites only the keys it
// carries, so the client keeps the name, balance and level it filled in from the seat.
struct BotStatistics {
    std::string tournamentplayed = "--";
    std::string multiplayerplayed = "--";
    std::string totalroundsplayed = "--";
    std::string totalbets = "--";
    std::string totalwins = "--";
    std::string winrate = "--";
    std::string rewardcompleted = "--";
    std::string badgesearned = "--";
    std::string rank = "--";
    std::string botname = "Unable to load";
    std::string botBalance = "Unable to load";
    std::string botLevel = "Unable to load";
};
SICBO_JSON_RECORD(BotStatistics, tournamentplayed, multiplayerplayed, totalroundsplayed, totalbets, totalwins, winrate,
                  rewardcompleted, badgesearned, rank, botname, botBalance, botLevel)

}  // namespace sicbo::ZuResponse
