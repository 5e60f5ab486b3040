#include "player/local_player.h"

#include <cmath>

#include "common/settings.h"
#include "engine/clock.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "player/game_var.h"
#include "player/profile_notifications.h"
#include "player/stored_forms.h"

namespace sicbo {
namespace {

using engine::PlayerPrefs;

// A stored text may be anything a hand edit or a broken disk left there; quote only a bit.
std::string Quoted(const std::string& text) {
    constexpr size_t kMax = 40;
    return "\"" + (text.size() > kMax ? text.substr(0, kMax) + "..." : text) + "\"";
}

void LogUnreadable(const char* key, const std::string& text, const std::string& fallback) {
    GameVar::LogString(std::string("profile: ") + key + " holds " + Quoted(text) +
                       ", which does not read back; using " + fallback);
}

std::string ReadText(const char* key, const std::string& fallback = "") {
    return PlayerPrefs::GetString(key, fallback);
}

int64_t ReadInt64(const char* key, int64_t fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    const std::string text = PlayerPrefs::GetString(key, stored::Int64Text(fallback));
    if (auto value = stored::ParseInt64(text)) return *value;
    LogUnreadable(key, text, stored::Int64Text(fallback));
    return fallback;
}

bool ReadBool(const char* key, bool fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    const std::string text = PlayerPrefs::GetString(key, stored::BoolText(fallback));
    if (auto value = stored::ParseBool(text)) return *value;
    LogUnreadable(key, text, stored::BoolText(fallback));
    return fallback;
}

int32_t ReadInt32(const char* key, int32_t fallback) { return PlayerPrefs::GetInt(key, fallback); }

float ReadFloatEntry(const char* key, float fallback) {
    const float value = PlayerPrefs::GetFloat(key, fallback);
    if (std::isfinite(value)) return value;
    LogUnreadable(key, stored::FloatText(value), stored::FloatText(fallback));
    return fallback;
}

float ReadFloatText(const char* key, float fallback) {
    if (!PlayerPrefs::HasKey(key)) return fallback;
    const std::string text = PlayerPrefs::GetString(key, stored::FloatText(fallback));
    if (auto value = stored::ParseFloat(text)) return *value;
    LogUnreadable(key, text, stored::FloatText(fallback));
    return fallback;
}

// Date-time defaults are computed at the moment of loading.
std::string ReadDateTime(const char* key, engine::DateTime fallback) {
    const std::string fallbackText = engine::FormatDateTime(fallback);
    if (!PlayerPrefs::HasKey(key)) return fallbackText;
    const std::string text = PlayerPrefs::GetString(key, fallbackText);
    if (engine::ParseDateTime(text)) return text;
    LogUnreadable(key, text, fallbackText);
    return fallbackText;
}

// Empty text means "no record yet"; anything else must at least be a JSON object.
std::string ReadJsonText(const char* key) {
    const std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) return text;
    auto parsed = json::Parse(text);
    if (parsed && parsed->is_object()) return text;
    LogUnreadable(key, text, "no record");
    return "";
}

std::string DefaultGuestName() {
    return "Guest" + std::to_string(engine::Random::Range(1000, 10000));
}

void WriteInt64(const char* key, int64_t value) { PlayerPrefs::SetString(key, stored::Int64Text(value)); }
void WriteBool(const char* key, bool value) { PlayerPrefs::SetString(key, stored::BoolText(value)); }

}  // namespace

int64_t LevelRule::apply(int64_t requested) {
    GameVar::LogString("SETTING TO: " + std::to_string(requested));
    return requested < 2 ? 1 : requested;
}

LoginStateProperty::operator bool() const {
    return stored::ParseBool(LocalPlayer::fbLoginState).value_or(false);
}

LoginStateProperty& LoginStateProperty::operator=(bool loggedIn) {
    LocalPlayer::fbLoginState = stored::BoolText(loggedIn);
    return *this;
}

void LocalPlayer::LoadLocalPlayer() {
    isInitialized = true;
    friends.clear();

    const engine::DateTime now = engine::Clock::now();
    const engine::DateTime dayAgo = now - std::chrono::hours(24);
    const engine::DateTime yesterdayMidnight = engine::StartOfDay(now) - std::chrono::hours(24);

    serverID = ReadText("_serverID");
    facebookID = ReadText("_facebookID");
    level = ReadInt64("_level", 1);
    balance = ReadInt64("_balance", 10000);
    levelProgres = ReadFloatText("_levelProgres", 0.0f);
    fbLoginState = stored::BoolText(ReadBool("_fbLoginState", false));
    name = PlayerPrefs::HasKey("_name") ? ReadText("_name") : DefaultGuestName();
    lastBouns = ReadDateTime("_lastBouns", dayAgo);
    mystrytime = ReadDateTime("_mystrytime", dayAgo);
    fbIDonserve = ReadBool("_playeronserver", false);
    mystrygiftcreted = ReadBool("mystrycreate", true);
    onMystrySceneLoad = ReadBool("mystryonsceneload", true);
    emailid = ReadText("_emailid");
    language = ReadInt32("_language", 0);
    dailybettask1 = ReadInt64("_dailybettask1", 0);
    dailywintask1 = ReadInt64("_dailywintask1", 0);
    dailyroundtask2 = ReadBool("_dailyroundtask2", false);
    dailybetspottask3 = ReadBool("_dailybetspottask3", false);
    dailybetunlocktask4 = ReadBool("_dailybetunlocktask4", false);
    task1completed = ReadBool("_task1completed", false);
    task2completed = ReadBool("_task2completed", false);
    task3completed = ReadBool("_task3completed", false);
    task4completed = ReadBool("_task4completed", false);
    dailytasktime = ReadDateTime("_dailytasktime", yesterdayMidnight);
    activetask1 = ReadInt32("_activetask1", 0);
    activetask2 = ReadInt32("_activetask2", 0);
    activetask3 = ReadInt32("_activetask3", 0);
    activetask4 = ReadInt32("_activetask4", 0);
    collectedtask1 = ReadBool("_collectedtask1", false);
    collectedtask2 = ReadBool("_collectedtask2", false);
    collectedtask3 = ReadBool("_collectedtask3", false);
    collectedtask4 = ReadBool("_collectedtask4", false);
    previoustask4complete = ReadBool("_previoustask4complete", false);
    previoustask4number = ReadInt32("_previoustask4number", 9);
    dailytaskreward1 = ReadInt64("_dailytaskreward1", 0);
    dailytaskreward2 = ReadInt64("_dailytaskreward2", 0);
    dailytaskreward3 = ReadInt64("_dailytaskreward3", 0);
    dailytaskreward4 = ReadInt64("_dailytaskreward4", 0);
    sounds = ReadBool("_sounds", true);
    firstTime = ReadBool("_firstTime", true);
    notifications = ReadBool("_notifications", true);
    firstcouchcase = ReadBool("firstcouchcase", false);
    willnotRate = ReadBool("_willnotRate", false);
    gameplayedonline = ReadInt32("_gameplayedonline", 0);
    gameplayedoffline = ReadInt32("_gameplayedoffline", 0);
    bettoserver = ReadInt64("_bettoserver", 0);
    betfromserver = ReadInt64("_betfromserver", 0);
    musicenabled = ReadBool("_musicenabled", true);
    lastMysteryAddTime = ReadFloatEntry("_lastMysteryAddTime", 4.0f);
    spinwheeltime = ReadDateTime("_spinwheeltime", yesterdayMidnight);
    playerstats = ReadJsonText("_playerstats");
    logincount = ReadInt64("_logincount", 0);
    haddisplayednamePop = ReadBool("_haddisplayednamePop", false);
    avatarindex = ReadInt32("_avatarindex", -1);
    tournmentwin = ReadInt64("_tournmentwin", 0);
    rewarddata = ReadJsonText("_rewarddata");
    rewardsatus = ReadJsonText("_rewardsatus");
    rewardprevious = ReadJsonText("_rewardprevious");
    rewardcompletedno = ReadInt32("_rewardcompletedno", 0);

    if (!notifications) {
        GameVar::LogString("notification is disabled");
        ProfileNotifications& service = CurrentProfileNotifications();
        service.CheckPlayerNotificationStatus();
        service.CancleNotification();
    }

    // The earlier edition kept the balance and level in the platform's own preferences; carry
    // them over once. firstTime stays true in memory for the rest of this run.
    if (firstTime) {
        GameVar::LogString("BALANCE IS PULLING NOW");
        const std::string package =
            Settings::Global().GetString("client.legacyPackage", "com.quorvin.sicbo");
        ReadAndroidSharedPreferences(package, "pref");
        PlayerPrefs::SetString("_firstTime", stored::BoolText(false));
        PlayerPrefs::Save();
    }
}

void LocalPlayer::SaveLocalPlayer() {
    if (!isInitialized) return;
    PlayerPrefs::SetString("_name", name);
    PlayerPrefs::SetString("_emailid", emailid);
    PlayerPrefs::SetString("_serverID", serverID);
    PlayerPrefs::SetString("_lastBouns", lastBouns);
    PlayerPrefs::SetString("_facebookID", facebookID);
    PlayerPrefs::SetString("_fbLoginState", fbLoginState);
    WriteInt64("_level", level);
    WriteInt64("_balance", balance);
    PlayerPrefs::SetString("_levelProgres", stored::FloatText(levelProgres));
    PlayerPrefs::SetString("_mystrytime", mystrytime);
    WriteBool("_playeronserver", fbIDonserve);
    WriteBool("_sounds", sounds);
    WriteBool("_firstTime", false);
    WriteBool("_notifications", notifications);
    WriteBool("firstcouchcase", firstcouchcase);
    WriteBool("mystrycreate", mystrygiftcreted);
    WriteBool("mystryonsceneload", onMystrySceneLoad);
    PlayerPrefs::SetInt("_language", language);
    WriteBool("_willnotRate", willnotRate);
    WriteInt64("_dailybettask1", dailybettask1);
    WriteInt64("_dailywintask1", dailywintask1);
    WriteBool("_dailybetspottask3", dailybetspottask3);
    WriteBool("_dailybetunlocktask4", dailybetunlocktask4);
    WriteBool("_dailyroundtask2", dailyroundtask2);
    WriteBool("_task1completed", task1completed);
    WriteBool("_task2completed", task2completed);
    WriteBool("_task3completed", task3completed);
    WriteBool("_task4completed", task4completed);
    PlayerPrefs::SetString("_dailytasktime", dailytasktime);
    PlayerPrefs::SetInt("_activetask1", activetask1);
    PlayerPrefs::SetInt("_activetask2", activetask2);
    PlayerPrefs::SetInt("_activetask3", activetask3);
    PlayerPrefs::SetInt("_activetask4", activetask4);
    WriteBool("_collectedtask1", collectedtask1);
    WriteBool("_collectedtask2", collectedtask2);
    WriteBool("_collectedtask3", collectedtask3);
    WriteBool("_collectedtask4", collectedtask4);
    WriteBool("_previoustask4complete", previoustask4complete);
    PlayerPrefs::SetInt("_previoustask4number", previoustask4number);
    WriteInt64("_dailytaskreward1", dailytaskreward1);
    WriteInt64("_dailytaskreward2", dailytaskreward2);
    WriteInt64("_dailytaskreward3", dailytaskreward3);
    WriteInt64("_dailytaskreward4", dailytaskreward4);
    WriteBool("_musicenabled", musicenabled);
    PlayerPrefs::SetString("_spinwheeltime", spinwheeltime);
    PlayerPrefs::SetString("_playerstats", playerstats);
    PlayerPrefs::SetString("_rewarddata", rewarddata);
    PlayerPrefs::SetString("_rewardsatus", rewardsatus);
    PlayerPrefs::SetString("_rewardprevious", rewardprevious);
    PlayerPrefs::SetInt("_rewardcompletedno", rewardcompletedno);
    PlayerPrefs::SetInt("_gameplayedonline", gameplayedonline);
    PlayerPrefs::SetInt("_gameplayedoffline", gameplayedoffline);
    WriteInt64("_bettoserver", bettoserver);
    WriteInt64("_betfromserver", betfromserver);
    WriteInt64("_logincount", logincount);
    WriteBool("_haddisplayednamePop", haddisplayednamePop);
    PlayerPrefs::SetInt("_avatarindex", avatarindex);
    PlayerPrefs::SetFloat("_lastMysteryAddTime", lastMysteryAddTime);
    WriteInt64("_tournmentwin", tournmentwin);
    PlayerPrefs::Save();
}

void LocalPlayer::Reset() {
    isInitialized = false;
    balance = 0;
    level = 1;  // the lowest level the rule allows
    levelProgres = 0.0f;
    name.clear();
    serverID.clear();
    facebookID.clear();
    fbLoginState.clear();
    emailid.clear();
    avatarindex = 0;
    language = 0;
    sounds = musicenabled = notifications = firstTime = false;
    firstcouchcase = willnotRate = haddisplayednamePop = fbIDonserve = false;
    logincount = 0;
    lastBouns.clear();
    spinwheeltime.clear();
    mystrytime.clear();
    lastMysteryAddTime = 0.0f;
    mystrygiftcreted = onMystrySceneLoad = false;
    dailytasktime.clear();
    dailybettask1 = dailywintask1 = 0;
    dailyroundtask2 = dailybetspottask3 = dailybetunlocktask4 = false;
    task1completed = task2completed = task3completed = task4completed = false;
    collectedtask1 = collectedtask2 = collectedtask3 = collectedtask4 = false;
    activetask1 = activetask2 = activetask3 = activetask4 = 0;
    previoustask4complete = false;
    previoustask4number = 0;
    dailytaskreward1 = dailytaskreward2 = dailytaskreward3 = dailytaskreward4 = 0;
    dailytaskroomcount = dailytaskCasinocount = 0;
    gameplayedonline = gameplayedoffline = 0;
    bettoserver = betfromserver = 0;
    tournmentwin = 0;
    playerstats.clear();
    rewarddata.clear();
    rewardsatus.clear();
    rewardprevious.clear();
    rewardcompletedno = 0;
    speechtxt.clear();
    friends.clear();
}

}  // namespace sicbo
