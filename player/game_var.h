#pragma once
// Values that carry a choice from one scene to the next (the joined table, its limit, where
// the player comes back from), the loading-bar progress, and the logging switch.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/json_record.h"

namespace sicbo {

struct GameVar {
    static inline bool IsLogActive = true;
    static inline int64_t PlayerBalance = 0;
    static inline int32_t joinedRoomIndex = 0;
    static inline int64_t joinedUpperLimit = 0;
    static inline int32_t SinglePlayerTableno = 0;
    static inline bool isBackfromsingleplayer = false;
    static inline bool isBackFromMultiplayer = false;
    static inline bool isBackfromTournment = false;
    static inline bool isBackefromPrivateRoom = false;
    // The platform name sent to the web API in every session; the home scene sets it to
    // kPlatformName when it starts.
    static inline std::string Platform;
    static constexpr const char* kPlatformName = "ANDROID";
    static inline bool PlayerInfoSet = false;
    static inline bool isConneccted = true;
    // Another player's record as the web API sent it (null until one is fetched); readers
    // take it as the web API's record type with json::FromJson / from_json.
    static inline json::Json PlayerData;
    static inline std::string taskcompleteNo = "--";
    static inline int32_t GiftRecievedNo = 0;
    static inline int64_t RounsinRowcount = 0;
    static inline float LoadingFill = 0.0f;
    static inline float Splashfill = 0.0f;
    static inline int32_t LoadingText = 0;
    static inline int32_t SplashText = 0;
    static inline std::array<int64_t, 4> GEtMaxBet{};
    // Level thresholds of the multiplayer tables.
    static constexpr std::array<int32_t, 24> kTableLockLevels{0,  3,  5,  8,  10, 12, 15,  18,  21,  25,  30,  35,
                                                              40, 50, 60, 70, 80, 90, 100, 125, 150, 175, 200, 225};
    static inline std::array<int32_t, 24> TableLockArray = kTableLockLevels;

    // Writes log to the diagnostic log while IsLogActive is set.
    static void LogString(std::string_view log);

    // Every value back to its start value (a new run, and between tests).
    static void Reset();
};

}  // namespace sicbo
