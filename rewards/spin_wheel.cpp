/*
 * Turns a wheel by a planned list of steps and pays the value of the segment it rests on. Two
 * panels use the same spinner type and the same 24-hour timer, so a spin on either uses up the day
 * for both; they differ in how a level picks the prize row. In both, the click handler checks
 * Allow and the timer, then starts SpinAndPay, which waits for the wheel to stop before it reads
 * the segment and pays. Nothing is recorded until then, so quitting in mid-spin leaves the timer
 * as it was.
 */
#include "rewards/spin_wheel.h"

#include <chrono>
#include <cstdio>

#include "engine/transform.h"
#include "engine/ui.h"
#include "home/home_messages.h"
#include "home/home_scene_ui_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/retention_timer.h"
#include "rewards/gifts_panel.h"
#include "rewards/reward_payout.h"
#include "rewards/reward_view.h"
#include "shell/general_fx.h"
#include "webapi/core_web_api.h"

namespace sicbo {
namespace {

using rewards::Play;
using rewards::Show;
using rewards::Stop;

RetentionTimer WheelTimer() {
    return RetentionTimer(LocalPlayer::spinwheeltime, "spinwheeltime", std::chrono::hours(24));
}
// Label k shows the value paid for segment k, so the labels must be wired in the wheel's segment
// order.
void FillLabels(const std::array<engine::Text*, 12>& labels, const rewards::WheelRow& row) {
    for (size_t k = 0; k < labels.size(); ++k)
        if (labels[k]) labels[k]->text = std::to_string(row[k]);
}
void SetGiftsLock(bool locked) {
    if (auto* gifts = GiftsPanel::instance) gifts->canToggle = !locked;
}

}  // namespace

void WheelSpinner::Show() const {
    if (spinWheel) spinWheel->SetLocalEulerAngles({0.0f, 0.0f, angle});
}

// The angle adds up from where the last spin rested, so equal draws can end on different segments.
// The segment must be read after this routine finishes.
engine::Routine WheelSpinner::Spin(int randomVal) {
    for (const rewards::SpinStep& step : rewards::PlanSpin(randomVal)) {
        // Rounds two and three share the middle sound.
        Play(step.round == 1 ? "spinwheelfast" : step.round == 4 ? "spinwheelslow" : "spinwheelmid");
        GameVar::LogString("angle" + std::to_string(static_cast<int>(step.angle)) + " Round" +
                           std::to_string(step.round));
        angle += step.angle;
        Show();
        co_await engine::WaitForSeconds{step.pause};
    }
    // Snaps, then drops the full turns: a start at 60 plus 1620 degrees gives 1680, less four
    // turns is 240, which is segment 8.
    angle = rewards::SnapToSegment(angle);
    if (angle >= 360.0f) angle -= 360.0f * static_cast<float>(static_cast<int>(angle / 360.0f));
    Show();
}

// ---- the gifts panel's wheel ----

void SpinWheelAnimation::Awake() { instance = this; }
void SpinWheelAnimation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const rewards::WheelRow& SpinWheelAnimation::GetSpinWheelBonusArray() const {
    return rewards::WheelPrizes(LocalPlayer::level.value());
}

void SpinWheelAnimation::Display() {
    // Reopening the panel during a spin must not re-arm the button, so Allow is left alone while
    // spinning_ is set.
    if (!spinning_) Allow = true;
    CheckAndSetMysteryGift();
    FillLabels(SpinWheelText, GetSpinWheelBonusArray());
    spinWheel.Show();
}

void SpinWheelAnimation::CheckAndSetMysteryGift() {
    const bool ready = WheelTimer().Ready();
    Show(availablePanel, ready);
    Show(notAvailablePanel, !ready);
    if (!ready) SetGiftTime();
}

void SpinWheelAnimation::SetGiftTime() {
    rewards::ShowCountdown(timeLeftHoursText, timeLeftMinutesText, timeLeftSecondsText, WheelTimer().Left().count());
}

void SpinWheelAnimation::Update() {
    if (!notAvailablePanel || !notAvailablePanel->activeInHierarchy()) return;
    SetGiftTime();
    // The day is over while the panel is open: the wheel is offered again.
    if (!spinning_ && WheelTimer().Ready()) Display();
}

void SpinWheelAnimation::OnSpinButtonClicked() {
    if (!Allow || spinning_) return;
    // Allow may date from an earlier Display, and the other wheel may have used the day since, so
    // the timer is asked again at the click.
    if (!WheelTimer().Ready()) {
        if (auto* home = HomeSceneUIHandler::instance) home->SpinNotAvailabletoast();
        CheckAndSetMysteryGift();
        return;
    }
    // Keeps canToggle off until SpinAndPay releases it near its end; an early return added there
    // would have to release it too.
    SetGiftsLock(true);
    StartCoroutine(SpinAndPay());
}

engine::Routine SpinWheelAnimation::SpinAndPay() {
    spinning_ = true;
    // Both flags go up before the first wait, since the timer reads ready for the whole spin and
    // would not stop a second click.
    Allow = false;
    RandomVal = rewards::DrawSpinStart();
    co_await spinWheel.Spin(RandomVal);
    const int k = spinWheel.Segment();
    GameVar::LogString("Slot No: " + std::to_string(k));
    // The value is paid without a multiplier: at level 1, segment 6 pays 5000 chips.
    const int64_t prize = GetSpinWheelBonusArray()[static_cast<size_t>(k)];
    lastPrize = prize;
    // Paid, the day's spin recorded and the profile saved in one step.
    rewards::PayPrize(prize, [] { WheelTimer().Collect(); });
    co_await engine::WaitForSeconds{0.5f};
    if (congratsText) congratsText->text = "$" + std::to_string(prize) + " Chips";
    Show(congratsPanel, true);
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    co_await engine::WaitForSeconds{1.0f};
    Show(SpinWheelButtonEnable, false);
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
    Show(availablePanel, false);
    Show(notAvailablePanel, true);
    // The timer was collected above, so the labels now count down the new wait.
    SetGiftTime();
    SetGiftsLock(false);
    // Cleared last, so Update cannot call Display while the panels are still being switched.
    spinning_ = false;
}

void SpinWheelAnimation::HideCongratsPanel() {
    Play("buttonclick");
    Show(congratsPanel, false);
}

// ---- the second wheel panel ----

void SpiningWheel::Awake() { instance = this; }
void SpiningWheel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Uses the slower level bands: at level 12, segment 6 pays 18000 here and 28000 on the gifts
// panel's wheel.
const rewards::WheelRow& SpiningWheel::GetSpinWheelBonusArray() const {
    return rewards::SecondWheelPrizes(LocalPlayer::level.value());
}

void SpiningWheel::DisplaySpinPanel() {
    HomePanel::Display();
    // Set from the timer at each opening, so a wheel already used today opens without its spin
    // button.
    Allow = WheelTimer().Ready();
    Show(SpinWheelCancelButton, true);
    Show(SpinWheelButtonEnable, Allow);
    FillLabels(SpinWheelText, GetSpinWheelBonusArray());
    spinWheel.Show();
}

void SpiningWheel::HideSpiningWheelPanel() { HomePanel::Hide(); }

void SpiningWheel::OnCancelButtonClicked() {
    Play("buttonclick");
    // Disarms the wheel before closing; the next DisplaySpinPanel works out Allow again.
    Allow = false;
    HideSpiningWheelPanel();
}

void SpiningWheel::OnSpinButtonClicked() {
    if (!Allow || !WheelTimer().Ready()) return;
    // With the cancel button hidden, the player cannot use it to close the panel under a turning
    // wheel.
    Show(SpinWheelCancelButton, false);
    StartCoroutine(SpinAndPay());
}

engine::Routine SpiningWheel::SpinAndPay() {
    Allow = false;
    co_await spinWheel.Spin(rewards::DrawSpinStart());
    const int64_t prize = GetSpinWheelBonusArray()[static_cast<size_t>(spinWheel.Segment())];
    lastPrize = prize;
    // Paid and saved before the toast and the upload, so neither of them can hold back the prize.
    rewards::PayPrize(prize, [] { WheelTimer().Collect(); });
    if (auto* home = HomeSceneUIHandler::instance) home->Toast("You Won " + std::to_string(prize), 2.0f);
    rewards::AfterPrize();
    co_await engine::WaitForSeconds{1.0f};
    Show(SpinWheelButtonEnable, false);
}

}  // namespace sicbo
