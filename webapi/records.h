#pragma once
// The JSON bodies of the web API, shared by the game client and the server. Keys are the
// field names exactly as written (leading underscores included) and stand in declared order.
// Profile numbers and flags travel as texts: integers as decimal digits, flags as True/False.
// Fields the client never reads and whose type is not fixed (dates, "wins") are plain JSON
// values, written as "" until somebody sets them.
#include <cstdint>
#include <string>
#include <vector>

#include "common/json_record.h"

namespace sicbo::webapi {

// The application id of this game on the web API (the body key "appid" and the path "7").
inline constexpr const char* kAppId = "7";

// The daily-task texts that the session and the stored account share, in their order. The
// last, `_dailytasklevel` (the level at the day's draw, which judges "Unlock new room"), is
// the game's own addition after the protocol's keys.
struct DailyTaskTexts {
    std::string _dailybettask1, _dailywintask1;
    std::string _dailyroundtask2, _dailybetspottask3, _dailybetunlocktask4;
    std::string _task1completed, _task2completed, _task3completed, _task4completed;
    std::string _collectedtask1, _collectedtask2, _collectedtask3, _collectedtask4;
    std::string _language;
    std::string _activetask1, _activetask2, _activetask3, _activetask4;
    std::string _previoustask4number;
    std::string _dailytaskreward1, _dailytaskreward2, _dailytaskreward3, _dailytaskreward4;
    std::string _previoustask4complete;
    std::string _dailytasklevel;
};

#define SICBO_WEBAPI_DAILY_TASK_KEYS                                                                              \
    _dailybettask1, _dailywintask1, _dailyroundtask2, _dailybetspottask3, _dailybetunlocktask4, _task1completed,  \
        _task2completed, _task3completed, _task4completed, _collectedtask1, _collectedtask2, _collectedtask3,     \
        _collectedtask4, _language, _activetask1, _activetask2, _activetask3, _activetask4, _previoustask4number, \
        _dailytaskreward1, _dailytaskreward2, _dailytaskreward3, _dailytaskreward4, _previoustask4complete,       \
        _dailytasklevel

// ---- sent by the client ----

// The whole profile, uploaded after every change that matters.
struct UserSession : DailyTaskTexts {
    std::string username, email, wincount, losecount, balance, appid, platform;
    std::string gameplayedOffline, gameplayedonline, gameplayedpractice, level, deviceid;
    std::string levelprogress, login_count;
    int64_t userid = 0;  // the social id as a number, 0 when there is none
    std::string avatar_id, multibalance;
    std::string _rewardprevious, _rewardsatus, _rewarddata, userstats;
};
SICBO_JSON_RECORD(UserSession, username, email, wincount, losecount, balance, appid, platform, gameplayedOffline,
                  gameplayedonline, gameplayedpractice, level, deviceid, levelprogress, login_count, userid, avatar_id,
                  multibalance, _rewardprevious, _rewardsatus, _rewarddata, userstats, SICBO_WEBAPI_DAILY_TASK_KEYS)

// A gift of chips (giftname = the amount) or a request for chips (giftname "0", type 3).
struct Gift {
    std::string giftname, from_username, giftfrom, giftto;
    int32_t gifttype = 0;
    std::string appid;
};
SICBO_JSON_RECORD(Gift, giftname, from_username, giftfrom, giftto, gifttype, appid)

// A feedback message; also one entry of the history (messagetype "1" player, "2" operator).
struct FeedbackPayload {
    std::string appid, userid, name, message, location, language, messagetype;
};
SICBO_JSON_RECORD(FeedbackPayload, appid, userid, name, message, location, language, messagetype)

// ---- received by the client ----

// The account as the server holds it. `apikey` is the account's secret key: the server
// sends it only to the device that registered or linked the account.
struct RegisterUserPayload : DailyTaskTexts {
    json::Json appid = "";
    std::string balance;
    json::Json current_login_at = "", email = "";
    std::string gameplayedOffline, gameplayedonline;
    json::Json gameplayedpractice = "";
    int64_t id = 0;
    json::Json last_login_at = "";
    std::string level, login_count, wincount, losecount;
    json::Json userid = "";
    std::string username;
    json::Json wins = "";
    std::string platform;
    std::string _rewardprevious, _rewardsatus, _rewarddata, userstats, multibalance;
    std::string apikey;
};
SICBO_JSON_RECORD(RegisterUserPayload, appid, balance, current_login_at, email, gameplayedOffline, gameplayedonline,
                  gameplayedpractice, id, last_login_at, level, login_count, wincount, losecount, userid, username,
                  wins, platform, _rewardprevious, _rewardsatus, _rewarddata, userstats, multibalance,
                  SICBO_WEBAPI_DAILY_TASK_KEYS, apikey)

struct UserRegistrationHeader {
    std::string message;
    RegisterUserPayload payload;
    bool success = false;
};
SICBO_JSON_RECORD(UserRegistrationHeader, message, payload, success)

// One player's row in a leaderboard, or another player's public figures.
struct DashboardPayload {
    std::string appid, balance;
    json::Json current_login_at = "", email = "";
    std::string gameplayedOffline, gameplayedonline, gameplayedpractice;
    int64_t id = 0;
    json::Json last_login_at = "";
    std::string level, login_count;
    json::Json platform = "";
    std::string userid, username, wins, userstats, avatar_id, multibalance;
};
SICBO_JSON_RECORD(DashboardPayload, appid, balance, current_login_at, email, gameplayedOffline, gameplayedonline,
                  gameplayedpractice, id, last_login_at, level, login_count, platform, userid, username, wins,
                  userstats, avatar_id, multibalance)

struct DashboardHeader {
    std::string message;  // global boards: the caller's own rank
    std::vector<DashboardPayload> payload;
    bool success = false;
    std::string timeleft;  // weekly board: the start of the current week
};
SICBO_JSON_RECORD(DashboardHeader, message, payload, success, timeleft)

struct OtherPlayerHeader {
    std::string message;  // the player's weekly rank
    DashboardPayload payload;
    bool success = false;
    std::string timeleft;
};
SICBO_JSON_RECORD(OtherPlayerHeader, message, payload, success, timeleft)

// GET gameticket/7/{id}: the ticket the game server asks for in "set_player_info".
struct GameTicketPayload {
    std::string ticket;
};
SICBO_JSON_RECORD(GameTicketPayload, ticket)
struct GameTicketHeader {
    bool success = false;
    GameTicketPayload payload;
};
SICBO_JSON_RECORD(GameTicketHeader, success, payload)

struct GiftsPayload {
    std::string appid, from_username, giftfrom;
    int32_t giftid = 0;
    std::string giftname, giftto;
    int32_t gifttype = 0;
};
SICBO_JSON_RECORD(GiftsPayload, appid, from_username, giftfrom, giftid, giftname, giftto, gifttype)

struct ReceivedGiftsHeader {
    std::string message;
    std::vector<GiftsPayload> payload;
    bool success = false;
};
SICBO_JSON_RECORD(ReceivedGiftsHeader, message, payload, success)

struct FeedbackHeader {
    std::string message;
    std::vector<FeedbackPayload> payload;
    bool success = false;
};
SICBO_JSON_RECORD(FeedbackHeader, message, payload, success)

// ---- the social network's friend list (not from this server) ----

struct FacebookC {
    std::string name, id;
};
SICBO_JSON_RECORD(FacebookC, name, id)

struct Facebookheader {
    std::vector<FacebookC> data;
};
SICBO_JSON_RECORD(Facebookheader, data)

}  // namespace sicbo::webapi
