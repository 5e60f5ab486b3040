#pragma once
// The one object of the first scene that lives across every scene: it loads the profile,
// counts the start-up, starts the services and, after loadingTime seconds of real time,
// opens "HomeScene". It saves the profile when the application quits, once everything that
// holds the player's chips away from the balance has settled.
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "shell/platform_services.h"

namespace sicbo {

// Holds chips of the player that are neither back in the balance nor lost yet: the stakes on
// a table, a round thrown but not yet paid. Holders register while they exist; when the game
// ends, the manager has each one settle before it saves the profile, whatever the order of
// the quit handlers.
class ChipsInPlay {
public:
    virtual ~ChipsInPlay() = default;
    // Gives the profile what it is owed; once done, later calls do nothing.
    virtual void SettleOnLeave() = 0;
};

class GeneralManager : public engine::Behaviour {
public:
    static inline GeneralManager* instance = nullptr;

    // The rewards track whose records are loaded at start (nullptr: the registered one).
    RewardsTrackStore* gamereaward = nullptr;
    // Real seconds before "HomeScene" loads (setting client.loadingTime, 5).
    float loadingTime = 5.0f;
    // Copied into GameVar::IsLogActive when created (setting client.logActive, true).
    bool IsLogActive = true;

    GeneralManager();

    // The holders of chips in play, in the order they registered (the caller keeps the holder
    // alive and removes it before it goes).
    static void AddChipsInPlay(ChipsInPlay* holder);
    static void RemoveChipsInPlay(ChipsInPlay* holder);
    // Every registered holder settles, in registration order.
    static void SettleChipsInPlay();

    void Awake() override;
    void Start() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    engine::Routine LoadHomeAfterDelay();
    static std::vector<ChipsInPlay*>& Holders();
};

}  // namespace sicbo
