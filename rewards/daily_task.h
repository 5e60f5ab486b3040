#pragma once
// The daily tasks: four slots drawn at the first check after local midnight, kept in the
// profile, judged from the counters the tables keep, and collected by hand. The panel also
// holds the rewards screen's tab bar (daily tasks, rewards track, badges).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "home/button_look.h"
#include "home/home_panel.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace sicbo {

namespace daily {

// The task catalogue (`Dailytask`): task number -> text.
const std::map<int, std::string>& Catalogue();
// The reward of slot (1..4) holding task at the player's level; draws where the rule does.
int64_t SlotReward(int slot, int task, int64_t level);
// Slot 4's task for the next draw (and stores it): it climbs 9..17 one step a day whose task
// was done and repeats otherwise.
int NextSlot4Task();
// Whether task's rule holds on the profile's counters now.
bool TaskDone(int task);
// Slot 4's counter and target, for its progress bar.
struct Progress {
    int64_t counter = 0, target = 1;
};
std::optional<Progress> Slot4Progress(int task);

}  // namespace daily

class HomeSceneDailyTask : public HomePanel {
public:
    static inline HomeSceneDailyTask* instance = nullptr;

    std::array<ButtonLook, 2> collect;  // 0 not done, 1 ready to collect
    std::array<engine::Text*, 4> Task{}, Reward{};
    std::array<engine::Button*, 4> collectbutton{};
    std::array<engine::GameObject*, 4> collectedMark{};
    std::array<bool, 4> istaskcompleted{}, collectedtask{};
    std::array<int32_t, 4> activetasknumbers{};
    std::array<int64_t, 4> RewardvalueRecord{};
    engine::Text *DailyTaskTimeleftHR = nullptr, *DailyTaskTimeleftMIN = nullptr, *DailyTaskTimeleftSEC = nullptr;
    engine::Image* ProgressImageFilltask4 = nullptr;
    engine::Text* ProgressTextTask4 = nullptr;
    engine::Text* Balance = nullptr;
    engine::GameObject* blinkobject = nullptr;  // the home badge; its first child shows "n/3"
    engine::Image* RewardsTabs = nullptr;
    std::array<ButtonLook, 3> TabsSprite;
    engine::GameObject *DailytaskTab = nullptr, *RewardTab = nullptr, *BadgesTab = nullptr;
    std::function<void()> onRewardsTab;  // the rewards track's list, rebuilt when its tab is chosen

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    void Display() override;
    void Hide() override;
    void ChoseTab(int TabIndex);
    void onCollectButton(int index);

    void SetDailyTask();
    void SetTodaysActiveTask();
    void SetDailyTaskfromRecord();
    void CheckForTaskComplete();
    void UpdateRewardBlink();

private:
    void onTaskComplete(int index);
    void ShowSlot(int index, const std::string& rewardText);
    void RefreshCountdownAndProgress();
};

}  // namespace sicbo
