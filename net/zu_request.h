#pragma once
// Requests the client sends to the game server. Each record writes every field in the order
// listed (unset texts as "", unset lists as []); `type` comes first, preset to the request's
// type string. On the wire each request is followed by "<EOF>" (see core_web_socket.h).
// The game server reads the same records, so this file is the one definition of them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json_record.h"

namespace sicbo::ZuRequest {

// The player's profile figures; sent every 2 s while online and after each reconnect.
struct SetPlayerInfo {
    std::string type = "set_player_info";
    std::string server_id;
    std::string fb_id;  // social-account id when signed in with one, else empty
    std::string name;
    int64_t balance = 0;
    int64_t level = 0;
    int32_t avatar_id = 0;
    std::string timestamp;  // local date and time when sent; echoed back in "timestamp"
    // The game ticket the web API issued for server_id ("gameticket"): the server seats a
    // connection only for the account its ticket proves (common/game_ticket.h).
    std::string ticket;
};
SICBO_JSON_RECORD(SetPlayerInfo, type, server_id, fb_id, name, balance, level, avatar_id, timestamp, ticket)

// A request that is nothing but its type: "table_info", "leave_room", "leave_room_terminate",
// "Bot_Stats", "static_lobby_info".
struct DynamicRequest {
    std::string type;
};
SICBO_JSON_RECORD(DynamicRequest, type)

struct JoinStaticRoom {
    std::string type = "join_static_room";
    std::string player_id;  // own server id
    std::string room_name;  // a lobby room's name
};
SICBO_JSON_RECORD(JoinStaticRoom, type, player_id, room_name)

struct JoinPrivateRoom {
    std::string type = "join_private_room";
    std::string player_id;
    std::string room_name;  // "room" followed by the code
    std::string room_pass;
    std::string room_mode;
};
SICBO_JSON_RECORD(JoinPrivateRoom, type, player_id, room_name, room_pass, room_mode)

struct JoinTournment {
    std::string type = "join_tournment";
    std::string tournment_name;  // "tournment_1" .. "tournment_3"
};
SICBO_JSON_RECORD(JoinTournment, type, tournment_name)

struct SicBoBet {
    std::string type = "SICBO_BET";
    int64_t chip_index = 0;  // 0 low, 1 mid, 2 high, 3 top (0 on a re-bet)
    std::string bet_name;    // bet key without seat number
    int64_t bet_value = 0;
};
SICBO_JSON_RECORD(SicBoBet, type, chip_index, bet_name, bet_value)

struct SicBoClearBet {
    std::string type = "SICBO_CLEAR";
    std::string bet_name;
};
SICBO_JSON_RECORD(SicBoClearBet, type, bet_name)

struct SicBoClearAllBet {
    std::string type = "SICBO_CLEAR_ALL";
};
SICBO_JSON_RECORD(SicBoClearAllBet, type)

struct CreatePrivateRoom {
    std::string type = "create_private_room";
    std::string fb_id;
    std::string room_pass;
    std::vector<int32_t> chips;  // the client sends 1000, 2000, 5000, 10000
    int32_t room_index = 0;
    std::string room_mode;
};
SICBO_JSON_RECORD(CreatePrivateRoom, type, fb_id, room_pass, chips, room_index, room_mode)

struct KickFriend {
    std::string type = "kick_private_room";
    std::string friend_token;  // server id of the player to remove
};
SICBO_JSON_RECORD(KickFriend, type, friend_token)

struct InviteFriend {
    std::string type = "invite_private_room";
    std::string friend_id;  // the friend's social-account id
};
SICBO_JSON_RECORD(InviteFriend, type, friend_id)

}  // namespace sicbo::ZuRequest
