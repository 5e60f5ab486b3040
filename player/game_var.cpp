/*
 * Passes diagnostic text on while logging is switched on, and puts the values shared between
 * scenes back to their start values.
 */
#include "player/game_var.h"

#include "engine/log.h"

namespace sicbo {

void GameVar::LogString(std::string_view log) {
    if (IsLogActive) engine::Log(log);
}

// Repeats the header's initial values, so a field added there needs a matching line here or it
// survives the reset.
void GameVar::Reset() {
    IsLogActive = true;
    PlayerBalance = 0;
    joinedRoomIndex = 0;
    joinedUpperLimit = 0;
    SinglePlayerTableno = 0;
    isBackfromsingleplayer = false;
    isBackFromMultiplayer = false;
    isBackfromTournment = false;
    isBackefromPrivateRoom = false;
    Platform.clear();
    PlayerInfoSet = false;
    isConneccted = true;
    PlayerData = json::Json();
    taskcompleteNo = "--";
    GiftRecievedNo = 0;
    RounsinRowcount = 0;
    LoadingFill = 0.0f;
    Splashfill = 0.0f;
    LoadingText = 0;
    SplashText = 0;
    GEtMaxBet.fill(0);
    TableLockArray = kTableLockLevels;
}

}  // namespace sicbo
