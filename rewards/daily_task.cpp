/*
 * Runs four daily task slots: draws the tasks, notes when they are fulfilled, and pays each reward
 * once. LocalPlayer's static fields are the lasting record, and the component's arrays mirror them
 * for the widgets. The home scene calls in through hooks installed by Awake: either SetDailyTask
 * for a new draw followed by SetTodaysActiveTask, which saves it, or SetDailyTaskfromRecord to
 * show the existing one. CheckForTaskComplete then compares progress, and Update watches the day's
 * countdown.
 */
#include "rewards/daily_task.h"

#include <algorithm>
#include <chrono>

#include "engine/clock.h"
#include "engine/random.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/retention_timer.h"
#include "rewards/reward_payout.h"
#include "rewards/reward_view.h"
#include "single/table_catalogue.h"

namespace sicbo {
namespace {

using P = LocalPlayer;

// References into LocalPlayer: assigning through a SlotFields, even a local one, changes the
// player's record directly.
struct SlotFields {
    int32_t& active;
    bool& done;
    bool& collected;
    int64_t& reward;
};
// Index counts from 0. Anything outside 0 to 2 lands on the fourth slot, so callers must check the
// range first.
SlotFields Slot(int index) {
    switch (index) {
        case 0: return {P::activetask1, P::task1completed, P::collectedtask1, P::dailytaskreward1};
        case 1: return {P::activetask2, P::task2completed, P::collectedtask2, P::dailytaskreward2};
        case 2: return {P::activetask3, P::task3completed, P::collectedtask3, P::dailytaskreward3};
        default: return {P::activetask4, P::task4completed, P::collectedtask4, P::dailytaskreward4};
    }
}

constexpr int kSlots = 4;

// Whether the player's level has passed a single-player table's unlock level since the draw.
bool OpenedATableSinceTheDraw() {
    const int64_t now = P::level;
    // The draw's level is excluded and the current one included: drawn at level 4 and now at 6,
    // tables opening at 5 or 6 count, but one opening at 4 does not.
    return std::any_of(SinglePlayerTables::UnlocAt.begin(), SinglePlayerTables::UnlocAt.end(),
                       [now](int64_t at) { return at > P::dailytasklevel && at <= now; });
}

}  // namespace

namespace daily {

// The keys are the task numbers kept in the player's record and used by SlotReward, Slot4Progress
// and TaskDone, so renumbering an entry would change the meaning of a stored draw.
const std::map<int, std::string>& Catalogue() {
    static const std::map<int, std::string> tasks = {
        {0, "Reach new level"},
        {1, "Unlock new room"},
        {2, "Play for 20 rounds in any room"},
        {3, "Play in atleast 3 different Multiplayer room "},
        {4, "Play for 30 rounds in any room"},
        {5, "Win any double on table"},
        {6, "Win any triple on table"},
        {7, "Win specific triple on table"},
        {8, "Win a Sum of three bet on table"},
        {9, "Bet 1M chips on table"},
        {10, "Win 1M Chips on table"},
        {11, "Win 5M chips on table"},
        {12, "Win 10M chips on table."},
        {13, "Bet 10M chips on table"},
        {14, "Bet 1B chips on table"},
        {15, "Bet 10B chips on table"},
        {16, "Win 15M chips on table"},
        {17, "Win 20M chips on table"},
    };
    return tasks;
}

// slot counts from 1 here, unlike Slot(). The first three slots scale with the player's level;
// slot 3 at level 10, for example, pays 3000 * 10 = 30000.
int64_t SlotReward(int slot, int task, int64_t level) {
    switch (slot) {
        case 1:
            // At level 1 there is no range to draw from, so the factor is fixed at 1 and the
            // reward is 5200.
            if (task == 0) return 5000 + 200 * (level > 1 ? engine::Random::Range64(1, level) : 1);
            return 500 * level + 1000 * engine::Random::Range64(3, 10);
        case 2: return 1000 * level + 500 * engine::Random::Range64(1, 6);
        case 3: return 3000 * level;
        // The fourth slot pays a fixed sum per task whatever the level; a task outside the table
        // pays 0.
        default: {
            static const std::map<int, int64_t> chips = {{9, 20000},      {10, 20000},  {11, 100000},
                                                         {12, 200000},    {13, 200000}, {14, 20000000},
                                                         {15, 200000000}, {16, 300000}, {17, 400000}};
            const auto it = chips.find(task);
            return it == chips.end() ? 0 : it->second;
        }
    }
}

// Walks through tasks 9 to 17 and moves on only after the last one was completed; an unfinished
// one is offered again. With 12 completed it returns 13, with 17 completed 9, and a stored number
// outside the range starts at 9. Clearing the flag makes each completion count for one step.
int NextSlot4Task() {
    const int p = P::previoustask4number;
    int task = (p >= 9 && p <= 17) ? p : 9;
    if (task == p && P::previoustask4complete) {
        P::previoustask4complete = false;
        task = task == 17 ? 9 : task + 1;
    }
    P::previoustask4number = task;
    return task;
}

// Only tasks 9 to 17 have a counter and a target. They share one bet and one win counter, which
// works because just one of them is active at a time and SetDailyTask zeroes both.
std::optional<Progress> Slot4Progress(int task) {
    switch (task) {
        case 9: return Progress{P::dailybettask1, 1000000};
        case 10: return Progress{P::dailywintask1, 1000000};
        case 11: return Progress{P::dailywintask1, 5000000};
        case 12: return Progress{P::dailywintask1, 10000000};
        case 13: return Progress{P::dailybettask1, 10000000};
        case 14: return Progress{P::dailybettask1, 1000000000};
        case 15: return Progress{P::dailybettask1, 10000000000};
        case 16: return Progress{P::dailywintask1, 15000000};
        case 17: return Progress{P::dailywintask1, 20000000};
        default: return std::nullopt;
    }
}

// Reads the flags and counters of the current draw. Tasks 2 and 4 share a flag, as do 5 to 8, so a
// flag alone does not tell which of its tasks was fulfilled.
bool TaskDone(int task) {
    switch (task) {
        case 0: return P::dailybetunlocktask4;
        case 1: return P::dailybetunlocktask4 || OpenedATableSinceTheDraw();
        case 2:
        case 4: return P::dailyroundtask2;
        case 3: return P::dailytaskroomcount > 2;
        case 5:
        case 6:
        case 7:
        case 8: return P::dailybetspottask3;
        default: {
            // A number with neither a case above nor a counter is never done.
            const auto progress = Slot4Progress(task);
            return progress && progress->counter >= progress->target;
        }
    }
}

}  // namespace daily

void HomeSceneDailyTask::Awake() {
    instance = this;
    auto& hooks = HomeSceneUIHandler::hooks;
    // The hooks capture nothing and look up instance when called, so a call with no panel present
    // does nothing.
    hooks.SetDailyTask = [] {
        if (instance) instance->SetDailyTask();
    };
    hooks.SetTodaysActiveTask = [] {
        if (instance) instance->SetTodaysActiveTask();
    };
    hooks.SetDailyTaskfromRecord = [] {
        if (instance) instance->SetDailyTaskfromRecord();
    };
    hooks.CheckForTaskComplete = [] {
        if (instance) instance->CheckForTaskComplete();
    };
}

void HomeSceneDailyTask::OnDestroy() {
    // When a newer panel has already taken over, the hooks belong to it and must stay.
    if (instance != this) return;
    instance = nullptr;
    auto& hooks = HomeSceneUIHandler::hooks;
    hooks.SetDailyTask = hooks.SetTodaysActiveTask = hooks.SetDailyTaskfromRecord = hooks.CheckForTaskComplete =
        nullptr;
}

// Reads the mirror arrays, not LocalPlayer, so callers must fill them for this slot first. The
// button is hidden once the reward is collected; until then its look shows whether the task is
// done.
void HomeSceneDailyTask::ShowSlot(int index, const std::string& rewardText) {
    const auto i = static_cast<size_t>(index);
    const auto& texts = daily::Catalogue();
    const auto it = texts.find(activetasknumbers[i]);
    if (Task[i]) Task[i]->text = it == texts.end() ? "" : it->second;
    if (Reward[i]) Reward[i]->text = rewardText;
    rewards::Show(collectedMark[i], collectedtask[i]);
    if (collectbutton[i]) {
        collectbutton[i]->gameObject()->SetActive(!collectedtask[i]);
        collect[istaskcompleted[i] ? 1 : 0].ApplyTo(collectbutton[i]->GetComponent<engine::Image>());
    }
}

// Starts a new day: progress is cleared before the tasks are chosen. previoustask4complete is
// deliberately left alone, as NextSlot4Task still needs it to decide whether to advance.
void HomeSceneDailyTask::SetDailyTask() {
    GameVar::LogString("Dailytime" + P::dailytasktime);
    P::dailybettask1 = 0;
    P::dailywintask1 = 0;
    P::dailybetunlocktask4 = P::dailyroundtask2 = P::dailybetspottask3 = false;
    P::dailytaskroomcount = P::dailytaskCasinocount = 0;
    // The level is kept for OpenedATableSinceTheDraw to compare against. The field has 32 bits, so
    // a larger level is capped instead of wrapping.
    P::dailytasklevel = static_cast<int32_t>(std::min<int64_t>(P::level, INT32_MAX));
    const int64_t level = P::level;
    for (int i = 0; i < kSlots; ++i) {
        const auto s = static_cast<size_t>(i);
        int task = 0;
        switch (i) {
            case 0: task = engine::Random::Range(0, 2); break;
            case 1: task = engine::Random::Range(2, 5); break;
            case 2: task = engine::Random::Range(5, 9); break;
            default: task = daily::NextSlot4Task(); break;
        }
        SlotFields f = Slot(i);
        f.active = task;
        f.done = f.collected = false;
        // SlotReward numbers its slots from 1, hence i + 1. The reward is fixed now, so levelling
        // up later in the day does not change it.
        f.reward = daily::SlotReward(i + 1, task, level);
        activetasknumbers[s] = task;
        istaskcompleted[s] = collectedtask[s] = false;
        RewardvalueRecord[s] = f.reward;
        ShowSlot(i, "$" + std::to_string(f.reward) + "Chips");
    }
}

// Copies the mirror's task numbers into the record, so the arrays must already hold the draw;
// otherwise stored tasks would be overwritten.
void HomeSceneDailyTask::SetTodaysActiveTask() {
    GameVar::LogString("Dailytime update" + P::dailytasktime);
    for (int i = 0; i < kSlots; ++i) {
        Slot(i).active = activetasknumbers[static_cast<size_t>(i)];
        GameVar::LogString("Task no" + std::to_string(activetasknumbers[static_cast<size_t>(i)]));
    }
    // The draw is kept at once: a quit now finds the same tasks at the next start.
    P::SaveLocalPlayer();
    UpdateRewardBlink();
}

// The opposite direction: fills the arrays from the record without drawing anything, so tasks,
// rewards and collected marks stay as they were.
void HomeSceneDailyTask::SetDailyTaskfromRecord() {
    GameVar::LogString("in daily else set");
    for (int i = 0; i < kSlots; ++i) {
        const auto s = static_cast<size_t>(i);
        SlotFields f = Slot(i);
        activetasknumbers[s] = f.active;
        istaskcompleted[s] = f.done;
        collectedtask[s] = f.collected;
        RewardvalueRecord[s] = f.reward;
        ShowSlot(i, "$" + std::to_string(f.reward));
    }
}

// Slots already done are skipped, so a completion is handled once per draw and is not taken back
// if a counter changes later.
void HomeSceneDailyTask::CheckForTaskComplete() {
    for (int i = 0; i < kSlots; ++i)
        if (!Slot(i).done && daily::TaskDone(Slot(i).active)) onTaskComplete(i);
    UpdateRewardBlink();
}

void HomeSceneDailyTask::onTaskComplete(int index) {
    const auto s = static_cast<size_t>(index);
    istaskcompleted[s] = true;
    Slot(index).done = true;
    // Kept apart from the slot's done flag, which the next draw clears before anyone could use it
    // to advance the fourth task.
    if (index == 3) P::previoustask4complete = true;
    if (collectbutton[s]) collect[1].ApplyTo(collectbutton[s]->GetComponent<engine::Image>());
}

void HomeSceneDailyTask::onCollectButton(int index) {
    if (index < 0 || index >= kSlots) return;
    const auto s = static_cast<size_t>(index);
    SlotFields f = Slot(index);
    auto* home = HomeSceneUIHandler::instance;
    // Covers both an unfinished task and one already paid, so a reward cannot be collected twice.
    if (!f.done || f.collected) {
        if (home) home->Toast("Task is not yet completed", 2.0f);
        return;
    }
    // A negative stored reward pays nothing rather than taking chips away.
    const int64_t reward = std::max<int64_t>(0, f.reward);
    GameVar::LogString("reward value " + std::to_string(reward));
    // Collected, paid and saved in one step: a second press finds the slot collected.
    rewards::PayPrize(reward, [&] {
        f.collected = true;
        collectedtask[s] = true;
    });
    if (Balance) Balance->text = "$" + CSharpExtensions::ToKMBT(P::balance);
    rewards::AfterPrize();
    if (home) home->Toast("You have recieved $" + std::to_string(reward) + "Chips", 2.0f);
    rewards::Show(collectedMark[s], true);
    if (collectbutton[s]) collectbutton[s]->gameObject()->SetActive(false);
}

// Runs every frame through Update and once more from Display, so the panel opens with current
// numbers.
void HomeSceneDailyTask::RefreshCountdownAndProgress() {
    RetentionTimer day(P::dailytasktime, "dailytasktime", std::chrono::hours(24));
    const int64_t left = day.Left().count();
    rewards::ShowCountdown(DailyTaskTimeleftHR, DailyTaskTimeleftMIN, DailyTaskTimeleftSEC, left);
    // With the 24 hours used up the home scene is asked to check; a new draw comes back through
    // the hooks. The request repeats on each call while no time is left.
    if (left <= 0)
        if (auto* home = HomeSceneUIHandler::instance) home->DailytaskCheckAndSet();
    if (const auto progress = daily::Slot4Progress(P::activetask4)) {
        // The bar is limited to between 0 and 1, while the text shows the raw counter: 1500000 of
        // 1000000 fills the bar and reads "1500000 / 1000000".
        const double fill =
            std::min(1.0, static_cast<double>(progress->counter) / static_cast<double>(progress->target));
        if (ProgressImageFilltask4) ProgressImageFilltask4->fillAmount = static_cast<float>(std::max(0.0, fill));
        if (ProgressTextTask4)
            ProgressTextTask4->text = std::to_string(progress->counter) + " / " + std::to_string(progress->target);
    }
}

void HomeSceneDailyTask::Update() { RefreshCountdownAndProgress(); }

void HomeSceneDailyTask::UpdateRewardBlink() {
    int count = 0;
    for (int i : {0, 1, 3})
        if (Slot(i).done) ++count;
    count = std::min(count, 3);
    // The label is expected on the first child of blinkobject; without it only the text in GameVar
    // is updated.
    if (blinkobject && !blinkobject->transform()->children().empty())
        if (auto* t = blinkobject->transform()->children().front()->gameObject()->GetComponent<engine::Text>())
            t->text = std::to_string(count) + "/3";
    GameVar::taskcompleteNo = std::to_string(count);
}

void HomeSceneDailyTask::Display() {
    HomePanel::Display();
    P::onMystrySceneLoad = false;
    RefreshCountdownAndProgress();
    if (Balance) Balance->text = "$" + CSharpExtensions::ToKMBT(P::balance);
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    ChoseTab(0);
}

void HomeSceneDailyTask::Hide() {
    rewards::Play("close_button_sound");
    HomePanel::Hide();
}

// 0 shows the daily tasks, 1 the rewards, 2 the badges; other values are ignored. onRewardsTab is
// called after the rewards panel has been switched on.
void HomeSceneDailyTask::ChoseTab(int TabIndex) {
    if (TabIndex < 0 || TabIndex > 2) return;
    rewards::Play("buttonclick");
    TabsSprite[static_cast<size_t>(TabIndex)].ApplyTo(RewardsTabs);
    rewards::Show(DailytaskTab, TabIndex == 0);
    rewards::Show(RewardTab, TabIndex == 1);
    rewards::Show(BadgesTab, TabIndex == 2);
    if (TabIndex == 1 && onRewardsTab) onRewardsTab();
}

}  // namespace sicbo
