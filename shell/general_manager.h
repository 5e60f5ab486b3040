#pragma once
// The one object of the first scene that lives across every scene: it loads the profile,
// counts the start-up, starts the services and, after loadingTime seconds of real time,
// opens "HomeScene". It saves the profile when the application quits.
#include "engine/object.h"
#include "engine/routine.h"
#include "shell/platform_services.h"

namespace sicbo {

class GeneralManager : public engine::Behaviour {
public:
    static inline GeneralManager* instance = nullptr;

    // The rewards track whose records are loaded at start (nullptr: the registered one).
    RewardsTrackStore* gamereaward = nullptr;
    // Real seconds before "HomeScene" loads (setting client.loadingTime, 5).
    float loadingTime = 5.0f;
    // Copied into GameVar::IsLogActive when created (setting client.logActive, false).
    bool IsLogActive = true;

    GeneralManager();

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    engine::Routine LoadHomeAfterDelay();
};

}  // namespace sicbo
