/*
 * Moves the player's profile between memory and the preferences store through one table of fields,
 * each entry holding a key and the functions that load, save and clear it. Loading walks the
 * table, then cancels notifications if they are switched off and, on a first start, imports the
 * earlier edition's balance and level over the loaded values. One flag ties the calls together:
 * loading raises it, clearing lowers it, and saving does nothing while it is down. Stored text
 * that fails its reader's check is logged and replaced by the default, so one bad entry does not
 * stop the load.
 */
#include "player/local_player.h"

#include <cmath>
#include <functional>
#include <vector>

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
    // The limit counts bytes: a 40-byte text is shown whole, a 41-byte one as its first 40 bytes
    // and three dots.
    return "\"" + (text.size() > kMax ? text.substr(0, kMax) + "..." : text) + "\"";
}

void LogUnreadable(const char* key, const std::string& text, const std::string& fallback) {
    GameVar::LogString(std::string("profile: ") + key + " holds " + Quoted(text) +
                       ", which does not read back; using " + fallback);
}

std::string ReadText(const char* key, const std::string& fallback = "") {
    return PlayerPrefs::GetString(key, fallback);
}

// A missing key gives the fallback without a log line, as that is normal for a new profile. A text
// that does not parse is logged, and the stored entry stays as it was until something writes the
// key again.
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

// Reads a key stored as a float entry, while ReadFloatText parses a number stored as text, so each
// key must keep the reader that matches its writer. NaN and infinity are refused because they
// would carry on into later arithmetic.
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
    // Parsing serves only as a check; the caller gets the stored text itself, not a reformatted
    // one.
    if (engine::ParseDateTime(text)) return text;
    LogUnreadable(key, text, fallbackText);
    return fallbackText;
}

// Empty text means "no record yet"; anything else must at least be a JSON object.
std::string ReadJsonText(const char* key) {
    const std::string text = PlayerPrefs::GetString(key, "");
    if (text.empty()) return text;
    auto parsed = json::Parse(text);
    // The raw text is kept rather than the parsed tree. Valid JSON of another kind, such as [1,
    // 2], is refused just like broken text.
    if (parsed && parsed->is_object()) return text;
    LogUnreadable(key, text, "no record");
    return "";
}

// The upper bound is exclusive, as the list shuffle also relies on, so the number runs from 1000
// to 9999.
std::string DefaultGuestName() { return "Guest" + std::to_string(engine::Random::Range(1000, 10000)); }

// Stored as text, which holds the full 64-bit range; ReadInt64 is the matching reader.
void WriteInt64(const char* key, int64_t value) { PlayerPrefs::SetString(key, stored::Int64Text(value)); }
void WriteBool(const char* key, bool value) { PlayerPrefs::SetString(key, stored::BoolText(value)); }

// The moments the date-time defaults count from, taken once per load.
struct LoadTimes {
    // For a load at 15:30 on the 10th, dayAgo is 15:30 on the 9th and yesterdayMidnight is 00:00
    // on the 9th.
    engine::DateTime dayAgo;
    engine::DateTime yesterdayMidnight;
};
using Since = engine::DateTime LoadTimes::*;

// One stored field of the profile: its key, how it is read (with its default), written and
// cleared. Load, Save and Reset walk the one table below, so a new field is one line there.
struct Field {
    const char* key;
    std::function<void(const LoadTimes&)> load;
    std::function<void()> save;
    // Clears the value in memory only; the stored entry is not touched.
    std::function<void()> reset;
};

// A template so that plain integers and Clamped fields share it: assigning to a Clamped field
// applies its rule on load and on reset, and the cast on save unwraps it. The fallback and the
// cleared value are separate: a missing "_balance" loads as 10000, but a reset leaves 0.
template <class F>
Field Int64Field(const char* key, F& field, int64_t fallback, int64_t cleared = 0) {
    return {key, [key, &field, fallback](const LoadTimes&) { field = ReadInt64(key, fallback); },
            [key, &field] { WriteInt64(key, static_cast<int64_t>(field)); }, [&field, cleared] { field = cleared; }};
}

// Reset gives false whatever the fallback is, so a switch that loads as true by default, such as
// sounds, is off between a reset and the next load.
Field BoolField(const char* key, bool& field, bool fallback) {
    return {key, [key, &field, fallback](const LoadTimes&) { field = ReadBool(key, fallback); },
            [key, &field] { WriteBool(key, field); }, [&field] { field = false; }};
}

// Uses the store's own integer entries instead of text, so there is no parse step here and GetInt
// supplies the fallback for a missing key.
Field Int32Field(const char* key, int32_t& field, int32_t fallback) {
    return {key, [key, &field, fallback](const LoadTimes&) { field = ReadInt32(key, fallback); },
            [key, &field] { PlayerPrefs::SetInt(key, field); }, [&field] { field = 0; }};
}

Field TextField(const char* key, std::string& field) {
    return {key, [key, &field](const LoadTimes&) { field = ReadText(key); },
            [key, &field] { PlayerPrefs::SetString(key, field); }, [&field] { field.clear(); }};
}

// The table is built once, but a default time must be fresh on each load. The entry therefore
// keeps a pointer to a LoadTimes member and looks up its value only when load runs.
Field DateTimeField(const char* key, std::string& field, Since since) {
    return {key, [key, &field, since](const LoadTimes& t) { field = ReadDateTime(key, t.*since); },
            [key, &field] { PlayerPrefs::SetString(key, field); }, [&field] { field.clear(); }};
}

Field JsonTextField(const char* key, std::string& field) {
    return {key, [key, &field](const LoadTimes&) { field = ReadJsonText(key); },
            [key, &field] { PlayerPrefs::SetString(key, field); }, [&field] { field.clear(); }};
}

const std::vector<Field>& ProfileFields() {
    using P = LocalPlayer;
    // Built on the first call and kept for the whole run. The lambdas hold the key pointers and
    // references to the fields, so keys must be string literals and fields must be static. The
    // keys are the saved format: renaming one makes existing profiles fall back to the default for
    // that field. No entry reads another entry's field, so their order is free.
    static const std::vector<Field> fields = {
        TextField("_serverID", P::serverID),
        TextField("_facebookID", P::facebookID),
        Int64Field("_level", P::level, 1, /*cleared=*/1),
        Int64Field("_balance", P::balance, 10000),
        {"_levelProgres", [](const LoadTimes&) { P::levelProgres = ReadFloatText("_levelProgres", 0.0f); },
         [] { PlayerPrefs::SetString("_levelProgres", stored::FloatText(P::levelProgres)); },
         [] { P::levelProgres = 0.0f; }},
        // Kept as the text the login wrote; read as a flag so any case of "true" counts.
        {"_fbLoginState",
         [](const LoadTimes&) { P::fbLoginState = stored::BoolText(ReadBool("_fbLoginState", false)); },
         [] { PlayerPrefs::SetString("_fbLoginState", P::fbLoginState); }, [] { P::fbLoginState.clear(); }},
        // A guest name is drawn only when none is stored (an empty stored name stays empty).
        {"_name",
         [](const LoadTimes&) { P::name = PlayerPrefs::HasKey("_name") ? ReadText("_name") : DefaultGuestName(); },
         [] { PlayerPrefs::SetString("_name", P::name); }, [] { P::name.clear(); }},
        DateTimeField("_lastBouns", P::lastBouns, &LoadTimes::dayAgo),
        DateTimeField("_mystrytime", P::mystrytime, &LoadTimes::dayAgo),
        BoolField("_playeronserver", P::fbIDonserve, false),
        BoolField("mystrycreate", P::mystrygiftcreted, true),
        BoolField("mystryonsceneload", P::onMystrySceneLoad, true),
        TextField("_emailid", P::emailid),
        Int32Field("_language", P::language, 0),
        Int64Field("_dailybettask1", P::dailybettask1, 0),
        Int64Field("_dailywintask1", P::dailywintask1, 0),
        BoolField("_dailyroundtask2", P::dailyroundtask2, false),
        BoolField("_dailybetspottask3", P::dailybetspottask3, false),
        BoolField("_dailybetunlocktask4", P::dailybetunlocktask4, false),
        BoolField("_task1completed", P::task1completed, false),
        BoolField("_task2completed", P::task2completed, false),
        BoolField("_task3completed", P::task3completed, false),
        BoolField("_task4completed", P::task4completed, false),
        DateTimeField("_dailytasktime", P::dailytasktime, &LoadTimes::yesterdayMidnight),
        Int32Field("_activetask1", P::activetask1, 0),
        Int32Field("_activetask2", P::activetask2, 0),
        Int32Field("_activetask3", P::activetask3, 0),
        Int32Field("_activetask4", P::activetask4, 0),
        BoolField("_collectedtask1", P::collectedtask1, false),
        BoolField("_collectedtask2", P::collectedtask2, false),
        BoolField("_collectedtask3", P::collectedtask3, false),
        BoolField("_collectedtask4", P::collectedtask4, false),
        BoolField("_previoustask4complete", P::previoustask4complete, false),
        Int32Field("_previoustask4number", P::previoustask4number, 9),
        Int32Field("_dailytasklevel", P::dailytasklevel, 1),
        Int64Field("_dailytaskreward1", P::dailytaskreward1, 0),
        Int64Field("_dailytaskreward2", P::dailytaskreward2, 0),
        Int64Field("_dailytaskreward3", P::dailytaskreward3, 0),
        Int64Field("_dailytaskreward4", P::dailytaskreward4, 0),
        BoolField("_sounds", P::sounds, true),
        // Once a profile has been saved it is no longer a first start.
        {"_firstTime", [](const LoadTimes&) { P::firstTime = ReadBool("_firstTime", true); },
         [] { WriteBool("_firstTime", false); }, [] { P::firstTime = false; }},
        BoolField("_notifications", P::notifications, true),
        BoolField("firstcouchcase", P::firstcouchcase, false),
        BoolField("_willnotRate", P::willnotRate, false),
        Int32Field("_gameplayedonline", P::gameplayedonline, 0),
        Int32Field("_gameplayedoffline", P::gameplayedoffline, 0),
        Int64Field("_bettoserver", P::bettoserver, 0),
        Int64Field("_betfromserver", P::betfromserver, 0),
        BoolField("_musicenabled", P::musicenabled, true),
        {"_lastMysteryAddTime",
         [](const LoadTimes&) { P::lastMysteryAddTime = ReadFloatEntry("_lastMysteryAddTime", 4.0f); },
         [] { PlayerPrefs::SetFloat("_lastMysteryAddTime", P::lastMysteryAddTime); },
         [] { P::lastMysteryAddTime = 0.0f; }},
        DateTimeField("_spinwheeltime", P::spinwheeltime, &LoadTimes::yesterdayMidnight),
        JsonTextField("_playerstats", P::playerstats),
        Int64Field("_logincount", P::logincount, 0),
        BoolField("_haddisplayednamePop", P::haddisplayednamePop, false),
        Int32Field("_avatarindex", P::avatarindex, -1),
        Int64Field("_tournmentwin", P::tournmentwin, 0),
        JsonTextField("_rewarddata", P::rewarddata),
        JsonTextField("_rewardsatus", P::rewardsatus),
        JsonTextField("_rewardprevious", P::rewardprevious),
        Int32Field("_rewardcompletedno", P::rewardcompletedno, 0),
    };
    return fields;
}

}  // namespace

// Requests of 1, 0 or less all store 1, so a level that was set is at least 1. The log line shows
// the requested number before the rule is applied, and it appears for loads and resets too, since
// they assign the field like any other code.
int64_t LevelRule::apply(int64_t requested) {
    GameVar::LogString("SETTING TO: " + std::to_string(requested));
    return requested < 2 ? 1 : requested;
}

// Nothing is cached: each read parses the profile's text again, so a direct write to fbLoginState
// shows at once. Text that does not parse counts as logged out.
LoginStateProperty::operator bool() const { return stored::ParseBool(LocalPlayer::fbLoginState).value_or(false); }

// Changes the text in memory only; it reaches the store with the next SaveLocalPlayer.
LoginStateProperty& LoginStateProperty::operator=(bool loggedIn) {
    LocalPlayer::fbLoginState = stored::BoolText(loggedIn);
    return *this;
}

// Replaces the fields in memory with the stored ones, so changes not saved before a second call
// are lost.
void LocalPlayer::LoadLocalPlayer() {
    isInitialized = true;
    friends.clear();

    // The clock is read once so that all default times of one load agree, even if midnight passes
    // meanwhile.
    const engine::DateTime now = engine::Clock::now();
    const LoadTimes times{now - std::chrono::hours(24), engine::StartOfDay(now) - std::chrono::hours(24)};
    // Must run before the checks below, which act on the notifications and firstTime values it has
    // just read.
    for (const Field& field : ProfileFields()) field.load(times);

    // A missing or unreadable entry loads as true, so this branch needs a stored false.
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
        const std::string package = Settings::Global().GetString("client.legacyPackage", "com.quorvin.sicbo");
        // Comes after the table walk, which would otherwise overwrite the imported balance and
        // level. The result is not needed: without a file to import, the loaded values simply
        // stay.
        ReadAndroidSharedPreferences(package, "pref");
        // Written whether or not anything was imported, so the next start does not import again
        // and replace what the player has earned since.
        PlayerPrefs::SetString("_firstTime", stored::BoolText(false));
        PlayerPrefs::Save();
    }
}

void LocalPlayer::SaveLocalPlayer() {
    // Before a load, or after a reset, the fields do not hold the player's profile, and writing
    // them would replace the stored one.
    if (!isInitialized) return;
    for (const Field& field : ProfileFields()) field.save();
    // One flush after all entries are set, instead of one for each field.
    PlayerPrefs::Save();
}

// Empties the profile in memory and leaves the store alone, so a later LoadLocalPlayer brings the
// saved profile back. Lowering the flag keeps SaveLocalPlayer from writing the cleared values over
// it in the meantime.
void LocalPlayer::Reset() {
    isInitialized = false;
    gameTicket.clear();
    for (const Field& field : ProfileFields()) field.reset();
    // These values, like gameTicket and friends, have no entry in the table, so the loop does not
    // reach them and they are cleared by hand.
    dailytaskroomcount = dailytaskCasinocount = 0;
    speechtxt.clear();
    friends.clear();
}

}  // namespace sicbo
