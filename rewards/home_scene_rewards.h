#pragma once
// The rewards track on the rewards tab of the daily-task panel: one bar per goal with its
// text, reward, progress and collect button.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "home/button_look.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace sicbo {

class RewardBar : public engine::Behaviour {
public:
    engine::Text* TaskName = nullptr;
    engine::Text* Amount = nullptr;
    engine::GameObject* AmountBack = nullptr;
    engine::Text* Progress = nullptr;
    engine::Image* Fill = nullptr;
    engine::GameObject* Track = nullptr;
    engine::Button* CollectButton = nullptr;
    engine::Text* CollectLabel = nullptr;
    std::array<ButtonLook, 3> CollectBtnSprite;  // not complete, collectable, collected
    int RewardIndex = -1;
    int64_t RewardAmount = 0;

    void SetRewardTask(const std::string& taskName, const std::string& rewardAmount, const std::string& progressText,
                       const std::string& fillamount, int barStatus, int rewardIndex);
};

class HomeSceneRewards : public engine::Behaviour {
public:
    static inline HomeSceneRewards* instance = nullptr;
    std::vector<RewardBar*> bars;  // one per goal, in goal order
    engine::GameObject* toastPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void InitilizerewardData();
    void showReward();
    void onRewardsCollectClick(int rewardsIndex, int64_t rewardamount);

private:
    bool announced_ = false;
};

}  // namespace sicbo
