#pragma once
// The home scene's background jobs: the registration retried every 3 s until the player has
// a server id, the player's information announced to the game server every 2 s while online
// (which also keeps the link's watchdog fed), one session upload on arrival, and the 30 s
// give-up of the home splash.
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace sicbo {

class SplashLoadingHome;

class HomeSceneController : public engine::Behaviour {
public:
    static inline HomeSceneController* instance = nullptr;
    // The home splash bar (the UI handler shows it).
    SplashLoadingHome* splash = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // "set_player_info" to the game server while the connection is open; nothing otherwise.
    void SendPlayerInfo();

private:
    void OnValidInfo(const std::string& raw);
    engine::Routine RegistrationRetry();
    engine::Routine PlayerInfoLoop();
    engine::Routine SplashWatchdog();
};

}  // namespace sicbo
