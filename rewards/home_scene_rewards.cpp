/*
 * Draws the goals of GameRewards as bars and handles their collect buttons. InitilizerewardData
 * sets the targets, has showReward check the goals and fill the bars, then may announce a
 * completed one. It is reached through hooks from the home screen and the web client, and again
 * after a paid collect, so the bars follow the stored records.
 */
#include "rewards/home_scene_rewards.h"

#include <algorithm>
#include <string>

#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "rewards/daily_task.h"
#include "rewards/game_rewards.h"
#include "rewards/reward_payout.h"
#include "rewards/reward_view.h"
#include "shell/general_fx.h"
#include "webapi/core_web_api.h"

namespace sicbo {

// Both number texts have to parse, since std::stoll and std::stof throw otherwise; a goal without
// a bar therefore still passes "0" as its fill. The status picks the button look and label: 0
// PLAYING, 1 COLLECT, 2 DONE, the last also hiding the amount.
void RewardBar::SetRewardTask(const std::string& taskName, const std::string& rewardAmount,
                              const std::string& progressText, const std::string& fillamount, int barStatus,
                              int rewardIndex) {
    RewardIndex = rewardIndex;
    RewardAmount = std::stoll(rewardAmount);
    if (TaskName) TaskName->text = taskName;
    if (Amount) Amount->text = "$" + rewardAmount;
    const bool bar = progressText != "nobar";
    if (Progress) {
        Progress->text = progressText;
        Progress->gameObject()->SetActive(bar);
    }
    rewards::Show(Track, bar);
    if (Fill) {
        Fill->fillAmount = std::stof(fillamount);
        Fill->gameObject()->SetActive(bar);
    }
    const auto status = static_cast<size_t>(std::clamp(barStatus, 0, 2));
    if (CollectButton) CollectBtnSprite[status].ApplyTo(CollectButton->GetComponent<engine::Image>());
    if (CollectLabel) CollectLabel->text = status == 0 ? "PLAYING" : status == 1 ? "COLLECT" : "DONE";
    if (Amount) Amount->gameObject()->SetActive(status != 2);
    rewards::Show(AmountBack, status != 2);
}

void HomeSceneRewards::Awake() {
    instance = this;
    HomeSceneUIHandler::hooks.InitilizerewardData = [] {
        if (instance) instance->InitilizerewardData();
    };
    // The records are reloaded even when no rewards panel exists.
    CoreWebAPI::hooks.ReloadRewardData = [] {
        GameRewards::GetRewardData();
        if (instance) instance->InitilizerewardData();
    };
}

void HomeSceneRewards::OnDestroy() {
    // Only the registered panel clears the hooks; an older one destroyed late would otherwise
    // unhook its successor.
    if (instance != this) return;
    instance = nullptr;
    HomeSceneUIHandler::hooks.InitilizerewardData = nullptr;
    CoreWebAPI::hooks.ReloadRewardData = nullptr;
}

void HomeSceneRewards::InitilizerewardData() {
    const auto tasks = GameRewards::SetRewards();
    GameVar::LogString("reward task count" + std::to_string(tasks.size()));
    showReward();
    // A goal completed while away is announced once at the home screen.
    if (announced_ || GameRewards::CompletedRewads.empty()) return;
    // Set before the popup is attempted, so later refreshes stay silent. It follows showReward
    // because that call fills CompletedRewads.
    announced_ = true;
    rewards::Play("rewards_popup_sound");
    auto* home = HomeSceneUIHandler::instance;
    if (auto* fx = GeneralFX::instance; fx && home)
        fx->ShowRewarCompletePop(home->ToastPanel, GameRewards::RewardsTask[GameRewards::CompletedRewads.front()]);
}

void HomeSceneRewards::showReward() {
    GameRewards::CheckforRewardStatus();
    GameRewards::SetRewards();
    // Bounded by both counts, so a screen with fewer bars shows only the first goals.
    for (int goal = 0; goal < GameRewards::kGoals && goal < static_cast<int>(bars.size()); ++goal) {
        const auto [text, fill] = GameRewards::GetProgressText(goal);
        bars[static_cast<size_t>(goal)]->SetRewardTask(GameRewards::RewardsTask[goal],
                                                       std::to_string(GameRewards::RewardValues[goal]), text, fill,
                                                       static_cast<int>(GameRewards::StatusOf(goal)), goal);
    }
}

void HomeSceneRewards::onRewardsCollectClick(int rewardsIndex, int64_t rewardamount) {
    (void)rewardamount;  // the track's own reward is paid, never a figure from the screen
    const auto [toast, paid] = GameRewards::Collect(rewardsIndex);
    auto* home = HomeSceneUIHandler::instance;
    // Refusals are shown as well; only a goal number out of range gives an empty toast.
    if (home && !toast.empty()) home->Toast(toast, 2.0f);
    if (!paid) return;
    rewards::AfterPrize();
    // Refreshing now moves the collected goal to its next milestone, if it has one.
    InitilizerewardData();
    if (auto* tasks = HomeSceneDailyTask::instance)
        if (tasks->Balance) tasks->Balance->text = "$" + CSharpExtensions::ToBT(LocalPlayer::balance);
}

}  // namespace sicbo
