/*
 * Checks the player profile that LocalPlayer keeps in static fields and stores through
 * PlayerPrefs. LoadLocalPlayer fills the fields from the store, using a default where an entry is
 * absent or unreadable, and SaveLocalPlayer writes them back, but only after a load. Most tests
 * fill the store or the fields, load or save, and compare; Restart comes before a second load, so
 * that values have to come from the store. Further tests cover the rules that apply on assignment,
 * the log switch and the reminder check made during a load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/profile_notifications.h"
#include "player/stored_forms.h"
#include "tests/player/player_fixture.h"

namespace sicbo {
namespace {

using engine::PlayerPrefs;
using LocalPlayerTest = testing::PlayerTest;

// Every key the profile keeps in the store.
const std::vector<std::string> kProfileKeys = {"_serverID",
                                               "_facebookID",
                                               "_level",
                                               "_balance",
                                               "_levelProgres",
                                               "_fbLoginState",
                                               "_name",
                                               "_lastBouns",
                                               "_mystrytime",
                                               "_playeronserver",
                                               "mystrycreate",
                                               "mystryonsceneload",
                                               "_emailid",
                                               "_language",
                                               "_dailybettask1",
                                               "_dailywintask1",
                                               "_dailyroundtask2",
                                               "_dailybetspottask3",
                                               "_dailybetunlocktask4",
                                               "_task1completed",
                                               "_task2completed",
                                               "_task3completed",
                                               "_task4completed",
                                               "_dailytasktime",
                                               "_activetask1",
                                               "_activetask2",
                                               "_activetask3",
                                               "_activetask4",
                                               "_collectedtask1",
                                               "_collectedtask2",
                                               "_collectedtask3",
                                               "_collectedtask4",
                                               "_previoustask4complete",
                                               "_previoustask4number",
                                               "_dailytaskreward1",
                                               "_dailytaskreward2",
                                               "_dailytaskreward3",
                                               "_dailytaskreward4",
                                               "_sounds",
                                               "_firstTime",
                                               "_notifications",
                                               "firstcouchcase",
                                               "_willnotRate",
                                               "_gameplayedonline",
                                               "_gameplayedoffline",
                                               "_bettoserver",
                                               "_betfromserver",
                                               "_musicenabled",
                                               "_lastMysteryAddTime",
                                               "_spinwheeltime",
                                               "_playerstats",
                                               "_logincount",
                                               "_haddisplayednamePop",
                                               "_avatarindex",
                                               "_tournmentwin",
                                               "_rewarddata",
                                               "_rewardsatus",
                                               "_rewardprevious",
                                               "_rewardcompletedno"};

TEST_F(LocalPlayerTest, FirstStartWithAnEmptyStoreGivesEveryDefault) {
    LocalPlayer::LoadLocalPlayer();

    EXPECT_TRUE(LocalPlayer::isInitialized);
    EXPECT_EQ(LocalPlayer::balance, 10000);
    EXPECT_EQ(LocalPlayer::level, 1);
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
    // The drawn name varies, so only its shape is checked: regex_match must cover the whole text,
    // which means "Guest" and exactly four digits.
    EXPECT_TRUE(std::regex_match(LocalPlayer::name, std::regex("Guest[0-9]{4}"))) << LocalPlayer::name;
    EXPECT_TRUE(LocalPlayer::sounds);
    EXPECT_TRUE(LocalPlayer::musicenabled);
    EXPECT_TRUE(LocalPlayer::notifications);
    EXPECT_EQ(LocalPlayer::avatarindex, -1);
    // The login state is kept as text, and isLoggedIn below is derived from it.
    EXPECT_EQ(LocalPlayer::fbLoginState, "False");
    EXPECT_FALSE(LocalPlayer::isLoggedIn);
    EXPECT_EQ(LocalPlayer::serverID, "");
    EXPECT_EQ(LocalPlayer::previoustask4number, 9);
    EXPECT_EQ(LocalPlayer::lastMysteryAddTime, 4.0f);
    EXPECT_TRUE(LocalPlayer::mystrygiftcreted);
    EXPECT_TRUE(LocalPlayer::onMystrySceneLoad);
    EXPECT_FALSE(LocalPlayer::willnotRate);
    EXPECT_EQ(LocalPlayer::logincount, 0);
    EXPECT_EQ(LocalPlayer::playerstats, "");
    EXPECT_TRUE(LocalPlayer::friends.empty());

    // 2024-05-01 10:30:15 now: one day back, and yesterday's midnight.
    EXPECT_EQ(LocalPlayer::lastBouns, "2024-04-30 10:30:15");
    EXPECT_EQ(LocalPlayer::mystrytime, "2024-04-30 10:30:15");
    EXPECT_EQ(LocalPlayer::spinwheeltime, "2024-04-30 00:00:00");
    EXPECT_EQ(LocalPlayer::dailytasktime, "2024-04-30 00:00:00");

    // The first start is recorded at once; this run still counts as the first.
    EXPECT_TRUE(LocalPlayer::firstTime);
    // The stored mark and the field differ on purpose: the store already says "False" for the next
    // start, while firstTime stays true until this run ends.
    EXPECT_EQ(PlayerPrefs::GetString("_firstTime", ""), "False");
    // The load has to flush the mark itself, because the program may end before any save.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(LocalPlayerTest, SaveBeforeLoadWritesNothing) {
    // Without a load the fields do not hold the stored profile, so saving them could replace a
    // good profile with defaults. The changed balance gives the save something it would write if
    // it did not refuse.
    LocalPlayer::balance = 777;
    LocalPlayer::SaveLocalPlayer();
    for (const auto& key : kProfileKeys) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}

TEST_F(LocalPlayerTest, SaveWritesExactlyTheProfileKeys) {
    LocalPlayer::LoadLocalPlayer();
    // Nothing is changed between load and save, so this also shows that fields at their default
    // are written and not left out.
    LocalPlayer::SaveLocalPlayer();
    for (const auto& key : kProfileKeys) EXPECT_TRUE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(PlayerPrefs::GetString("_firstTime", ""), "False");
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

// One stored field: how to give it a value that is not its default, and how to read it.
struct FieldCase {
    // The key under which the field is stored, also used to name the field when a check fails.
    const char* key;
    // Assigns the test value to the static field, passing through whatever rule the field applies
    // on assignment.
    std::function<void()> set;
    // Returns the field as text, so that fields of different types can be compared in one loop.
    std::function<std::string()> get;
};

// Turns a field value into text for comparison. The branches are chosen at compile time, which is
// needed because std::to_string does not accept a std::string and the unused branch would not
// compile.
template <class T>
std::string Text(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return v;
    } else if constexpr (std::is_same_v<T, float>) {
        return stored::FloatText(v);  // every digit, so a changed float shows
    } else {
        // Covers the integers and bool; a bool is promoted to int, so true becomes "1" and false
        // becomes "0".
        return std::to_string(v);
    }
}

// Builds one FieldCase from a key, a LocalPlayer member and a value. The lambdas need no capture
// because the members are static. The cast to the type of the value matters for members such as
// balance, which apply rules on assignment: it gives Text a plain int64_t, float or string to work
// on. A value with a comma in it must stay inside parentheses or a string literal, or the
// preprocessor splits it.
#define SICBO_FIELD(key, field, value)                                                                                 \
    FieldCase {                                                                                                        \
        key, [] { LocalPlayer::field = value; }, [] { return Text(static_cast<decltype(value)>(LocalPlayer::field)); } \
    }

// Lists a test value for each stored field except "_firstTime". A new profile key needs a row here
// and an entry in kProfileKeys; the coverage test fails if only the key list is extended.
std::vector<FieldCase> StoredFields() {
    using S = std::string;
    // The values must differ from the defaults and also be readable on load, so dates are real
    // dates and the JSON texts are objects. Several int64_t values, such as 5000000000, do not fit
    // in 32 bits and would change if a step on the way narrowed them. 12.3456f has no exact binary
    // form, so it shows whether the stored float keeps its digits.
    return {
        SICBO_FIELD("_serverID", serverID, S("4242")),
        SICBO_FIELD("_facebookID", facebookID, S("fb-1001")),
        SICBO_FIELD("_level", level, int64_t{37}),
        SICBO_FIELD("_balance", balance, int64_t{123456789012345}),
        SICBO_FIELD("_levelProgres", levelProgres, 12.3456f),
        SICBO_FIELD("_fbLoginState", fbLoginState, S("True")),
        SICBO_FIELD("_name", name, S("Ada Lovelace")),
        SICBO_FIELD("_lastBouns", lastBouns, S("2023-12-31 23:59:59")),
        SICBO_FIELD("_mystrytime", mystrytime, S("2024-02-29 12:00:01")),
        SICBO_FIELD("_playeronserver", fbIDonserve, true),
        SICBO_FIELD("mystrycreate", mystrygiftcreted, false),
        SICBO_FIELD("mystryonsceneload", onMystrySceneLoad, false),
        SICBO_FIELD("_emailid", emailid, S("ada@example.invalid")),
        SICBO_FIELD("_language", language, int32_t{3}),
        SICBO_FIELD("_dailybettask1", dailybettask1, int64_t{5000000000}),
        SICBO_FIELD("_dailywintask1", dailywintask1, int64_t{-20}),
        SICBO_FIELD("_dailyroundtask2", dailyroundtask2, true),
        SICBO_FIELD("_dailybetspottask3", dailybetspottask3, true),
        SICBO_FIELD("_dailybetunlocktask4", dailybetunlocktask4, true),
        SICBO_FIELD("_task1completed", task1completed, true),
        SICBO_FIELD("_task2completed", task2completed, true),
        SICBO_FIELD("_task3completed", task3completed, true),
        SICBO_FIELD("_task4completed", task4completed, true),
        SICBO_FIELD("_dailytasktime", dailytasktime, S("2024-04-01 00:00:00")),
        SICBO_FIELD("_activetask1", activetask1, int32_t{1}),
        SICBO_FIELD("_activetask2", activetask2, int32_t{2}),
        SICBO_FIELD("_activetask3", activetask3, int32_t{3}),
        SICBO_FIELD("_activetask4", activetask4, int32_t{4}),
        SICBO_FIELD("_collectedtask1", collectedtask1, true),
        SICBO_FIELD("_collectedtask2", collectedtask2, true),
        SICBO_FIELD("_collectedtask3", collectedtask3, true),
        SICBO_FIELD("_collectedtask4", collectedtask4, true),
        SICBO_FIELD("_previoustask4complete", previoustask4complete, true),
        SICBO_FIELD("_previoustask4number", previoustask4number, int32_t{5}),
        SICBO_FIELD("_dailytaskreward1", dailytaskreward1, int64_t{1001}),
        SICBO_FIELD("_dailytaskreward2", dailytaskreward2, int64_t{2002}),
        SICBO_FIELD("_dailytaskreward3", dailytaskreward3, int64_t{3003}),
        SICBO_FIELD("_dailytaskreward4", dailytaskreward4, int64_t{4004}),
        SICBO_FIELD("_sounds", sounds, false),
        SICBO_FIELD("_notifications", notifications, false),
        SICBO_FIELD("firstcouchcase", firstcouchcase, true),
        SICBO_FIELD("_willnotRate", willnotRate, true),
        SICBO_FIELD("_gameplayedonline", gameplayedonline, int32_t{17}),
        SICBO_FIELD("_gameplayedoffline", gameplayedoffline, int32_t{18}),
        SICBO_FIELD("_bettoserver", bettoserver, int64_t{9000000000}),
        SICBO_FIELD("_betfromserver", betfromserver, int64_t{8000000000}),
        SICBO_FIELD("_musicenabled", musicenabled, false),
        SICBO_FIELD("_lastMysteryAddTime", lastMysteryAddTime, 7.25f),
        SICBO_FIELD("_spinwheeltime", spinwheeltime, S("2024-03-15 08:09:10")),
        SICBO_FIELD("_playerstats", playerstats, S(R"({"TRoundNo":3,"Winrate":"12"})")),
        SICBO_FIELD("_logincount", logincount, int64_t{99}),
        SICBO_FIELD("_haddisplayednamePop", haddisplayednamePop, true),
        SICBO_FIELD("_avatarindex", avatarindex, int32_t{-2}),
        SICBO_FIELD("_tournmentwin", tournmentwin, int64_t{31337}),
        SICBO_FIELD("_rewarddata", rewarddata, S(R"({"RoundCount":27})")),
        SICBO_FIELD("_rewardsatus", rewardsatus, S(R"({"task1":2})")),
        SICBO_FIELD("_rewardprevious", rewardprevious, S(R"({"LevelToset":5})")),
        SICBO_FIELD("_rewardcompletedno", rewardcompletedno, int32_t{6}),
    };
}

TEST_F(LocalPlayerTest, SaveAndLoadReturnEveryStoredFieldUnchanged) {
    // The load has to come first, since a save without it writes nothing.
    LocalPlayer::LoadLocalPlayer();
    const auto fields = StoredFields();
    std::vector<std::string> expected;
    for (const auto& f : fields) {
        const std::string before = f.get();
        f.set();
        // The expected text is read back from the field and not taken from the table, so it is the
        // value the field really holds after its assignment rule.
        expected.push_back(f.get());
        // If the value equalled the default, the comparison after the restart would pass even for
        // a field that was not stored.
        EXPECT_NE(before, expected.back()) << f.key << ": pick a value that is not the default";
    }
    LocalPlayer::SaveLocalPlayer();

    // The restart comes between save and load, so the values compared below have to come out of
    // the store.
    Restart();
    LocalPlayer::LoadLocalPlayer();
    // The expected texts were added in the order of the fields, so one index serves both lists.
    for (size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].get(), expected[i]) << fields[i].key;
    }
    // Follows from the stored "_fbLoginState" of "True", as the login flag has no key of its own.
    EXPECT_TRUE(LocalPlayer::isLoggedIn);
    EXPECT_FALSE(LocalPlayer::firstTime);  // only the very first run is a first run
}

TEST_F(LocalPlayerTest, RoundTripTableCoversEveryProfileKey) {
    // Every key but "_firstTime" (always written "False") appears in the round-trip table.
    std::set<std::string> covered;
    // Collecting the keys in a set makes the check independent of the order of the two lists.
    for (const auto& f : StoredFields()) covered.insert(f.key);
    for (const auto& key : kProfileKeys) {
        if (key == "_firstTime") continue;
        EXPECT_TRUE(covered.count(key)) << key;
    }
}

// Fixes the form of the entries in the store, which profiles already saved depend on. The balance
// and the flags are text, while the avatar index is an int entry and the mystery time a float
// entry. Changing the form of one of them would make existing entries unreadable, and they would
// load as defaults.
TEST_F(LocalPlayerTest, StoredFormsAreTextForNumbersAndFlags) {
    LocalPlayer::LoadLocalPlayer();
    // 5000000000 is above the 32-bit limit of 2147483647, so a narrowed balance would not match
    // the text below.
    LocalPlayer::balance = 5000000000;
    LocalPlayer::sounds = false;
    LocalPlayer::avatarindex = 3;
    LocalPlayer::lastMysteryAddTime = 6.5f;
    LocalPlayer::SaveLocalPlayer();
    EXPECT_EQ(PlayerPrefs::GetString("_balance", ""), "5000000000");
    EXPECT_EQ(PlayerPrefs::GetString("_sounds", ""), "False");
    EXPECT_EQ(PlayerPrefs::GetInt("_avatarindex", 0), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("_lastMysteryAddTime", 0), 6.5f);
}

TEST_F(LocalPlayerTest, StoredFlagsReadTheSameInAnyCase) {
    struct Case {
        const char* text;
        bool sounds;
    };
    // Case and surrounding spaces do not matter. The default for sounds is true, so it is the
    // three false spellings that prove the text is read.
    for (const Case c : {Case{"True", true}, Case{"true", true}, Case{" TRUE ", true}, Case{"False", false},
                         Case{"false", false}, Case{"fAlSe", false}}) {
        PlayerPrefs::SetString("_sounds", c.text);
        // Reset comes between writing the entry and loading it, so that the result of the case
        // before does not linger in the field.
        LocalPlayer::Reset();
        LocalPlayer::LoadLocalPlayer();
        EXPECT_EQ(LocalPlayer::sounds, c.sounds) << c.text;
    }
}

// A hand-edited or damaged store: the key takes its default and the load says so.
TEST_F(LocalPlayerTest, UnreadableStoredValuesYieldTheirDefaults) {
    // One damaged entry: the key, the text put in the store, a reader for the field and the
    // default expected from it in text form.
    struct Case {
        const char* key;
        const char* stored;
        std::function<std::string()> get;
        std::string expected;
    };
    // The rows fail for different reasons. 99999999999999999999 is too large for int64_t, 7.5 is
    // not a whole number, and "12,5" uses a decimal comma. "2024-02-30 00:00:00" has the right
    // shape but names a day that does not exist, and "[1,2]" is valid JSON but not an object. The
    // two dates fall back to values derived from the current time of the test, 2024-05-01
    // 10:30:15.
    const std::vector<Case> cases = {
        {"_balance", "abc", [] { return Text(int64_t(LocalPlayer::balance)); }, "10000"},
        {"_balance", "", [] { return Text(int64_t(LocalPlayer::balance)); }, "10000"},
        {"_balance", "99999999999999999999", [] { return Text(int64_t(LocalPlayer::balance)); }, "10000"},
        {"_level", "1e999", [] { return Text(int64_t(LocalPlayer::level)); }, "1"},
        {"_level", "7.5", [] { return Text(int64_t(LocalPlayer::level)); }, "1"},
        {"_levelProgres", "1e999", [] { return Text(float(LocalPlayer::levelProgres)); }, Text(0.0f)},
        {"_levelProgres", "nan", [] { return Text(float(LocalPlayer::levelProgres)); }, Text(0.0f)},
        {"_levelProgres", "12,5", [] { return Text(float(LocalPlayer::levelProgres)); }, Text(0.0f)},
        {"_sounds", "yes", [] { return Text(LocalPlayer::sounds); }, Text(true)},
        {"_fbLoginState", "maybe", [] { return LocalPlayer::fbLoginState; }, "False"},
        {"_logincount", "12x", [] { return Text(LocalPlayer::logincount); }, "0"},
        {"_tournmentwin", "--5", [] { return Text(int64_t(LocalPlayer::tournmentwin)); }, "0"},
        {"_lastBouns", "yesterday", [] { return LocalPlayer::lastBouns; }, "2024-04-30 10:30:15"},
        {"_spinwheeltime", "2024-02-30 00:00:00", [] { return LocalPlayer::spinwheeltime; }, "2024-04-30 00:00:00"},
        {"_playerstats", "{not json", [] { return LocalPlayer::playerstats; }, ""},
        {"_rewarddata", "[1,2]", [] { return LocalPlayer::rewarddata; }, ""},
    };
    for (const auto& c : cases) {
        // Clearing the store leaves just one damaged entry per case, so the log line can be tied
        // to it.
        PlayerPrefs::DeleteAll();
        // Marks the case as a later start, so the legacy import plays no part in the value that is
        // checked.
        PlayerPrefs::SetString("_firstTime", "False");
        PlayerPrefs::SetString(c.key, c.stored);
        LocalPlayer::Reset();
        // Created inside the loop, so a line logged for an earlier case with the same key does not
        // count for this one.
        engine::LogCapture log;
        LocalPlayer::LoadLocalPlayer();
        EXPECT_EQ(c.get(), c.expected) << c.key << " = " << c.stored;
        // The log line must name the key, so that someone with a damaged store can find the entry.
        EXPECT_TRUE(log.Contains(c.key)) << c.key << " = " << c.stored << ": no log line";
    }
}

TEST_F(LocalPlayerTest, AnEntryOfTheWrongTypeYieldsTheDefault) {
    PlayerPrefs::SetString("_language", "abc");  // an int entry stored as text
    // The stored 5 would be a valid balance, yet it is not converted: an entry of another type
    // counts as unreadable and gives 10000.
    PlayerPrefs::SetInt("_balance", 5);          // an int64 text stored as an int entry
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::language, 0);
    EXPECT_EQ(LocalPlayer::balance, 10000);
}

TEST_F(LocalPlayerTest, ANameIsOnlyDrawnWhenNoneIsStored) {
    // Without this entry the load would draw a guest name, as the first-start test shows.
    PlayerPrefs::SetString("_name", "Zed");
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::name, "Zed");
}

// ---- property rules ----

TEST_F(LocalPlayerTest, BalanceNeverStoresANegativeValue) {
    LocalPlayer::balance = -5;
    EXPECT_EQ(LocalPlayer::balance, 0);
    LocalPlayer::balance = 30;
    // 30 - 50 would be -20, but the field holds 0, so the 25 added next gives 25 and not 5.
    LocalPlayer::balance -= 50;
    EXPECT_EQ(LocalPlayer::balance, 0);
    LocalPlayer::balance += 25;
    EXPECT_EQ(LocalPlayer::balance, 25);
    // The same rule holds for a plain assignment of a computed value: 25 - 26 is -1 and is stored
    // as 0.
    LocalPlayer::balance = LocalPlayer::balance - 26;
    EXPECT_EQ(LocalPlayer::balance, 0);
}

TEST_F(LocalPlayerTest, LevelIsAtLeastOneAndEverySetIsLogged) {
    struct Case {
        int64_t requested;
        int64_t stored;
    };
    // Values below 1 are raised to 1, and there is no cap at 100, as 150 is kept.
    for (const Case c : {Case{0, 1}, Case{-3, 1}, Case{1, 1}, Case{2, 2}, Case{150, 150}}) {
        engine::LogCapture log;
        LocalPlayer::level = c.requested;
        EXPECT_EQ(LocalPlayer::level, c.stored);
        // The log shows the requested level and not the stored one: a request for 0 logs "SETTING
        // TO: 0" although the field becomes 1.
        EXPECT_TRUE(log.Contains("SETTING TO: " + std::to_string(c.requested))) << c.requested;
    }
    engine::LogCapture log;
    // The increment starts from the 150 left by the last case and goes through the same logged
    // assignment.
    ++LocalPlayer::level;
    EXPECT_EQ(LocalPlayer::level, 151);
    EXPECT_TRUE(log.Contains("SETTING TO: 151"));
}

TEST_F(LocalPlayerTest, ProgressAndTournamentWinNeverGoNegative) {
    // levelProgress and levelProgres are two names for one value: the negative number written
    // through the first is read as 0 through the second, and the other way round below.
    LocalPlayer::levelProgress = -0.5f;
    EXPECT_EQ(LocalPlayer::levelProgres, 0.0f);
    LocalPlayer::levelProgres = 42.5f;
    EXPECT_EQ(LocalPlayer::levelProgress, 42.5f);

    // TournamentWinAmount and tournmentwin also share one value and one lower limit, so 10 - 11
    // reads as 0 under either name.
    LocalPlayer::TournamentWinAmount = -3;
    EXPECT_EQ(LocalPlayer::tournmentwin, 0);
    LocalPlayer::tournmentwin = 10;
    LocalPlayer::tournmentwin -= 11;
    EXPECT_EQ(LocalPlayer::TournamentWinAmount, 0);
}

TEST_F(LocalPlayerTest, LoggedInReadsAndWritesTheLoginState) {
    // Writing the flag stores the text "True" or "False" in fbLoginState, so there is no second
    // state that could disagree with it.
    LocalPlayer::isLoggedIn = true;
    EXPECT_EQ(LocalPlayer::fbLoginState, "True");
    LocalPlayer::isLoggedIn = false;
    EXPECT_EQ(LocalPlayer::fbLoginState, "False");
    // Reading the flag ignores case, and text that is neither word counts as logged out.
    LocalPlayer::fbLoginState = "tRuE";
    EXPECT_TRUE(LocalPlayer::isLoggedIn);
    LocalPlayer::fbLoginState = "garbage";
    EXPECT_FALSE(LocalPlayer::isLoggedIn);
}

TEST_F(LocalPlayerTest, LogStringFollowsTheSwitch) {
    engine::LogCapture log;
    // Both lines go to one capture, so the quiet one can be absent only because the switch was off
    // when it was sent.
    GameVar::IsLogActive = false;
    GameVar::LogString("quiet line");
    GameVar::IsLogActive = true;
    GameVar::LogString("loud line");
    EXPECT_FALSE(log.Contains("quiet line"));
    EXPECT_TRUE(log.Contains("loud line"));
}

// ---- the reminder check at load ----

class FakeNotifications : public ProfileNotifications {
public:
    // Both overrides just note their call in one shared list, which keeps the order between them.
    void CheckPlayerNotificationStatus() override { calls.push_back("check"); }
    void CancleNotification() override { calls.push_back("cancel"); }
    std::vector<std::string> calls;
};

TEST_F(LocalPlayerTest, RemindersOffAreCheckedAndCancelledAtLoad) {
    FakeNotifications fake;
    // Only a pointer to the local object is handed over, so it is taken back with nullptr before
    // the test ends and the object is destroyed.
    SetProfileNotifications(&fake);
    // Set before the load, because the reminder check uses the setting that the load has just
    // read.
    PlayerPrefs::SetString("_notifications", "False");
    engine::LogCapture log;
    LocalPlayer::LoadLocalPlayer();
    SetProfileNotifications(nullptr);
    // ElementsAre demands exactly these calls in this order: the status is checked once, then the
    // reminder is cancelled once.
    EXPECT_THAT(fake.calls, ::testing::ElementsAre("check", "cancel"));
    EXPECT_TRUE(log.Contains("notification is disabled"));
}

TEST_F(LocalPlayerTest, RemindersOnAreLeftAlone) {
    FakeNotifications fake;
    SetProfileNotifications(&fake);
    // The store holds no "_notifications" entry here, so the default of true applies and the load
    // makes neither call.
    LocalPlayer::LoadLocalPlayer();
    SetProfileNotifications(nullptr);
    EXPECT_TRUE(fake.calls.empty());
}

}  // namespace
}  // namespace sicbo
