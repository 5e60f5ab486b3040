#pragma once
// The one player profile of the device. Every scene reads and writes these fields directly;
// LoadLocalPlayer fills them from the preference store once at start-up and SaveLocalPlayer
// writes them back at the save points (quit, background, after multiplayer rounds, ...).
//
// balance, level, levelProgres and tournmentwin keep their rules however they are assigned
// (see Clamped): a negative balance, progress or tournament win stores 0, a level below 2
// stores 1 and every level set logs "SETTING TO: {requested}".
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/clamped.h"
#include "player/records.h"

namespace sicbo {

// Level below 2 stores 1; logs every requested value.
struct LevelRule {
    static int64_t apply(int64_t requested);
};

// isLoggedIn: fbLoginState read as a flag ("true"/"false" in any case), written as
// "True"/"False".
struct LoginStateProperty {
    operator bool() const;  // NOLINT(google-explicit-constructor)
    LoginStateProperty& operator=(bool loggedIn);
};

struct LocalPlayer {
    static inline bool isInitialized = false;

    static inline Clamped<int64_t, NotNegative<int64_t>> balance;
    static inline Clamped<int64_t, LevelRule> level;
    static inline Clamped<float, NotNegative<float>> levelProgres;
    static inline Clamped<float, NotNegative<float>>& levelProgress = levelProgres;

    static inline std::string name;
    static inline std::string serverID;
    // The web API's game ticket for serverID, sent in "set_player_info" (memory only, never
    // stored or logged; a fresh one is fetched before each connection to the game server).
    static inline std::string gameTicket;
    static inline std::string facebookID;
    static inline std::string fbLoginState;
    static inline LoginStateProperty isLoggedIn;
    static inline std::string emailid;
    static inline int32_t avatarindex = 0;  // -1 none chosen, -2 the social account's picture
    static inline int32_t language = 0;

    static inline bool sounds = false;
    static inline bool musicenabled = false;
    static inline bool notifications = false;
    static inline bool firstTime = false;
    static inline bool firstcouchcase = false;
    static inline bool willnotRate = false;
    static inline bool haddisplayednamePop = false;
    static inline bool fbIDonserve = false;
    static inline int64_t logincount = 0;

    // Date-time texts (engine::FormatDateTime form).
    static inline std::string lastBouns;
    static inline std::string spinwheeltime;
    static inline std::string mystrytime;
    static inline float lastMysteryAddTime = 0.0f;
    static inline bool mystrygiftcreted = false;
    static inline bool onMystrySceneLoad = false;

    // Daily tasks.
    static inline std::string dailytasktime;
    static inline int64_t dailybettask1 = 0;
    static inline int64_t dailywintask1 = 0;
    static inline bool dailyroundtask2 = false;
    static inline bool dailybetspottask3 = false;
    static inline bool dailybetunlocktask4 = false;
    static inline bool task1completed = false, task2completed = false, task3completed = false, task4completed = false;
    static inline bool collectedtask1 = false, collectedtask2 = false, collectedtask3 = false, collectedtask4 = false;
    static inline int32_t activetask1 = 0, activetask2 = 0, activetask3 = 0, activetask4 = 0;
    static inline bool previoustask4complete = false;
    static inline int32_t previoustask4number = 0;
    static inline int64_t dailytaskreward1 = 0, dailytaskreward2 = 0, dailytaskreward3 = 0, dailytaskreward4 = 0;
    static inline int32_t dailytasklevel = 1;        // the level at the draw ("Unlock new room")
    static inline int32_t dailytaskroomcount = 0;    // in memory only
    static inline int32_t dailytaskCasinocount = 0;  // in memory only

    // Play counters.
    static inline int32_t gameplayedonline = 0;
    static inline int32_t gameplayedoffline = 0;
    static inline int64_t bettoserver = 0;
    static inline int64_t betfromserver = 0;
    static inline Clamped<int64_t, NotNegative<int64_t>> tournmentwin;
    static inline Clamped<int64_t, NotNegative<int64_t>>& TournamentWinAmount = tournmentwin;

    // JSON texts of PlayerStatistics, RewardData, RewardStatus, RewardPreviousTask
    // (empty: no record yet).
    static inline std::string playerstats;
    static inline std::string rewarddata;
    static inline std::string rewardsatus;
    static inline std::string rewardprevious;
    static inline int32_t rewardcompletedno = 0;

    static inline std::string speechtxt;              // in memory only
    static inline std::vector<PlayerFriend> friends;  // in memory only

    // Level steps used by FindIndex.
    static constexpr std::array<int32_t, 18> kLevelSteps{1,  5,  8,  10, 12, 15, 20, 25, 30,
                                                         35, 40, 45, 50, 60, 70, 80, 90, 100};

    // Fills every stored field from the preference store, then runs the notification check
    // (reminders off) and the first-run legacy import.
    static void LoadLocalPlayer();
    // Writes every stored field and flushes the store; nothing before the first load.
    static void SaveLocalPlayer();
    // Carries balance and level over from an earlier edition's shared-preferences file
    // <client.legacyPrefsRoot><packageName>/shared_prefs/<xmlDataName>.xml. Both names must
    // be plain names (no "/", no ".."); returns true when a file was read.
    static bool ReadAndroidSharedPreferences(std::string_view packageName, std::string_view xmlDataName);

    // The level step index 0..17 of the level as last saved in the store.
    static int32_t FindIndex();
    // Progress for one staked spot of chip class chipIndex (0..3); OnLevelUp runs once
    // when the level rises.
    static void AppendProgressOffline(int32_t chipIndex, const std::function<void()>& OnLevelUp);
    static void AppendProgress(int32_t chipIndex, const std::function<void()>& OnLevelUp);

    // Back to the state before the first load (isInitialized false, zeros, level 1), for tests.
    static void Reset();
};

}  // namespace sicbo
