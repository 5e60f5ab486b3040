#pragma once
// The mystery gift: a chest that opens for a random prize (the bonus row of the level, times
// 200) and then locks for a random 4 to 13 hours. MysteryGiftAnimation sits on the gifts
// panel's mystery tab; MystryGiftAnimation is the pop-out chest that grows from the home
// screen's chest button.
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "rewards/prize_tables.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

// The chest's lock: ready `lastMysteryAddTime` hours after `mystrytime`. A stored lock outside
// 4..13 hours (a hand-edited profile) is logged and taken as 4.
bool MysteryReady();
int64_t MysterySecondsLeft();

class MysteryGiftAnimation : public engine::Behaviour {
public:
    static inline MysteryGiftAnimation* instance = nullptr;

    std::vector<std::shared_ptr<engine::Sprite>> MystryGift;  // the chest's frames
    engine::GameObject* availablePanel = nullptr;
    engine::GameObject* congratsPanel = nullptr;
    engine::Text* amount = nullptr;
    engine::GameObject* notAvailablePanel = nullptr;
    engine::Text *timeLeftHoursText = nullptr, *timeLeftMinutesText = nullptr, *timeLeftSecondsText = nullptr;
    engine::Image* MystryGiftSingleFrame = nullptr;
    engine::GameObject* MystryGiftButton = nullptr;

    int64_t lastPrize = 0;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // Bound to the open button: starts the opening (only while the chest is ready).
    void Display();
    void HideCongratsPanel();
    void CheckAndSetMysteryGift();
    const rewards::BonusRow& GetBonusArray() const;
    void SetGiftTime();
    bool opening() const { return opening_; }

private:
    engine::Routine Open();
    bool opening_ = false;
};

class MystryGiftAnimation : public engine::Behaviour {
public:
    static inline MystryGiftAnimation* instance = nullptr;

    std::vector<std::shared_ptr<engine::Sprite>> MystryGift;
    std::vector<engine::Image*> Coins;  // the chips that fly out
    engine::GameObject* ChipDestination = nullptr;
    engine::Image* MystryGiftSingleFrame = nullptr;
    float maxSpriteHeightAndWidth = 1.0f;
    float ScalingRate = 0.1f;
    engine::GameObject* MystryGiftPane = nullptr;
    engine::GameObject* MystryGiftButton = nullptr;
    int64_t lastPrize = 0;

    void Awake() override;
    void OnDestroy() override;
    void DisplayPanel(engine::GameObject* mystryGiftButton);
    void HidePanel();

private:
    engine::Routine Open();
    engine::Routine FlyChip(engine::Image* chip);
    bool opening_ = false;
};

}  // namespace sicbo
