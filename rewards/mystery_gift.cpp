/*
 * Opens a timed chest in two forms, one on a panel with a countdown and one that pops out of a
 * button. Both go through ChestTimer, so opening either one starts the lock for both. In each, a
 * public entry point checks the timer and starts an Open routine, which plays the frames, draws
 * the prize, pays it through PayPrize and then updates the screen. The opening_ flag of each class
 * keeps its routine from being started twice, because the timer still reads ready until the
 * payout.
 */
#include "rewards/mystery_gift.h"

#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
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

RetentionTimer ChestTimer() {
    // A reference, so a corrected value replaces the one in LocalPlayer and the next call neither
    // corrects nor logs it again.
    float& hours = LocalPlayer::lastMysteryAddTime;
    // The finite test is needed because NaN fails both range comparisons and would otherwise pass
    // as a valid lock.
    if (!std::isfinite(hours) || hours < rewards::kMysteryLockMinHours || hours > rewards::kMysteryLockMaxHours) {
        engine::LogWarning("reward timer mystrytime: stored lock of " + std::to_string(hours) +
                           " hours is outside 4..13, taken as 4");
        hours = rewards::kMysteryLockMinHours;
    }
    return RetentionTimer(LocalPlayer::mystrytime, "mystrytime", HoursToSeconds(hours));
}

}  // namespace

bool MysteryReady() { return ChestTimer().Ready(); }
int64_t MysterySecondsLeft() { return ChestTimer().Left().count(); }

void MysteryGiftAnimation::Awake() { instance = this; }
void MysteryGiftAnimation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const rewards::BonusRow& MysteryGiftAnimation::GetBonusArray() const {
    return rewards::BonusBaseValues(LocalPlayer::level.value());
}

// Swaps the two panels by the timer's state. It is called on a refused opening, after a payout,
// and from Update when the lock runs out.
void MysteryGiftAnimation::CheckAndSetMysteryGift() {
    const bool ready = MysteryReady();
    Show(availablePanel, ready);
    Show(notAvailablePanel, !ready);
    if (!ready) SetGiftTime();
    // A ready chest is shut; an opened one stays open until its lock runs out.
    if (ready && MystryGiftSingleFrame && !MystryGift.empty() && !opening_)
        MystryGiftSingleFrame->sprite = MystryGift.front();
}

void MysteryGiftAnimation::SetGiftTime() {
    rewards::ShowCountdown(timeLeftHoursText, timeLeftMinutesText, timeLeftSecondsText, MysterySecondsLeft());
}

void MysteryGiftAnimation::Update() {
    // The countdown ticks while its panel is visible. Once the lock ends, CheckAndSetMysteryGift
    // hides that panel, which also stops this polling.
    if (!notAvailablePanel || !notAvailablePanel->activeInHierarchy()) return;
    SetGiftTime();
    if (!opening_ && MysteryReady()) CheckAndSetMysteryGift();
}

void MysteryGiftAnimation::Display() {
    GameVar::LogString("$DisplayPanel()");
    if (opening_) return;
    // A refused opening still refreshes the panels, so an open button left showing from an earlier
    // state gives way to the countdown.
    if (!MysteryReady()) {
        if (auto* home = HomeSceneUIHandler::instance) home->MysteryNotAvailabletoast();
        CheckAndSetMysteryGift();
        return;
    }
    // Held off for the length of the opening; the last line of Open gives it back, so an early
    // exit added there must do the same.
    if (auto* gifts = GiftsPanel::instance) gifts->canToggle = false;
    StartCoroutine(Open());
}

engine::Routine MysteryGiftAnimation::Open() {
    opening_ = true;
    GameVar::LogString("$MystryAnimation()");
    // At most seven frames, 0 to 6, are shown at 0.2 seconds apiece, 1.4 seconds in full, with the
    // sound on the third.
    for (size_t i = 0; i < MystryGift.size() && i <= 6; ++i) {
        if (MystryGiftSingleFrame) MystryGiftSingleFrame->sprite = MystryGift[i];
        if (i == 2) Play("cheatbox");
        co_await engine::WaitForSeconds{0.2f};
    }
    co_await engine::WaitForSeconds{0.5f};
    const auto& row = GetBonusArray();
    // A base value times 200: at level 3 the row runs from 20 to 100, so the prize lies between
    // 4000 and 20000 chips.
    const int64_t prize = rewards::DrawMysteryPrize(LocalPlayer::level);
    GameVar::LogString(std::to_string(row.size()) + "mystery array length");
    GameVar::LogString("mystery value" + std::to_string(prize));
    lastPrize = prize;
    // The prize, the next lock and the profile in one step.
    rewards::PayPrize(prize, [] {
        // The new hours are stored first, because ChestTimer builds its timer from them; the other
        // order would build it with the previous lock.
        LocalPlayer::lastMysteryAddTime = rewards::DrawMysteryLockHours();
        ChestTimer().Collect();
    });
    if (amount) amount->text = "$" + std::to_string(prize) + " Chips";
    Show(congratsPanel, true);
    opening_ = false;
    // The timer has just been collected, so this switches to the countdown while the chest keeps
    // its last frame.
    CheckAndSetMysteryGift();
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
    if (auto* gifts = GiftsPanel::instance) gifts->canToggle = true;
}

void MysteryGiftAnimation::HideCongratsPanel() {
    Play("buttonclick");
    Show(congratsPanel, false);
}

// ---- the pop-out chest ----

void MystryGiftAnimation::Awake() { instance = this; }
void MystryGiftAnimation::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MystryGiftAnimation::DisplayPanel(engine::GameObject* mystryGiftButton) {
    GameVar::LogString("$DisplayPanel()");
    // A second call during an opening is dropped silently; the toast is kept for a chest that is
    // still locked.
    if (opening_ || !MysteryReady()) {
        if (!opening_)
            if (auto* home = HomeSceneUIHandler::instance) home->MysteryNotAvailabletoast();
        return;
    }
    MystryGiftButton = mystryGiftButton;
    Show(MystryGiftPane, true);
    // The chest is moved onto the pressed button, so it appears to grow out of it.
    if (MystryGiftSingleFrame && MystryGiftButton)
        MystryGiftSingleFrame->gameObject()->transform()->SetPosition(MystryGiftButton->transform()->position());
    StartCoroutine(Open());
}

engine::Routine MystryGiftAnimation::Open() {
    opening_ = true;
    engine::Transform* chest = MystryGiftSingleFrame ? MystryGiftSingleFrame->gameObject()->transform() : nullptr;
    float scale = 0.0f;
    size_t frame = 0;
    // The chest grows while its first frames run.
    while (scale < maxSpriteHeightAndWidth || frame <= 6) {
        scale = std::min(maxSpriteHeightAndWidth, scale + ScalingRate);
        if (chest) chest->SetLocalScale({scale, scale, 1.0f});
        if (frame <= 6 && frame < MystryGift.size() && MystryGiftSingleFrame) {
            MystryGiftSingleFrame->sprite = MystryGift[frame];
            if (frame == 2) Play("cheatbox");
        }
        ++frame;
        co_await engine::WaitForSeconds{0.2f};
    }
    for (engine::Image* chip : Coins) {
        // Each chip flies in its own routine, so launches 0.09 seconds apart overlap instead of
        // waiting for one another.
        StartCoroutine(FlyChip(chip));
        co_await engine::WaitForSeconds{0.09f};
    }
    co_await engine::WaitForSeconds{0.5f};
    // Picks up at frame 6, where the growth loop stopped, and plays whatever frames remain.
    for (size_t i = 6; i < MystryGift.size(); ++i) {
        if (MystryGiftSingleFrame) MystryGiftSingleFrame->sprite = MystryGift[i];
        co_await engine::WaitForSeconds{0.2f};
    }
    co_await engine::WaitForSeconds{0.5f};
    const int64_t prize = rewards::DrawPopOutMysteryPrize(LocalPlayer::level);
    lastPrize = prize;
    // No new lock length is drawn here, so the hours already stored in lastMysteryAddTime apply.
    rewards::PayPrize(prize, [] { ChestTimer().Collect(); });
    if (auto* home = HomeSceneUIHandler::instance) home->Toast("You Won " + std::to_string(prize), 2.5f);
    rewards::AfterPrize();
    Show(MystryGiftButton, false);
    // Shrinks by the same rate but with shorter pauses, about 0.3 seconds with the defaults.
    while (scale > 0.0f) {
        scale = std::max(0.0f, scale - ScalingRate);
        if (chest) chest->SetLocalScale({scale, scale, 1.0f});
        co_await engine::WaitForSeconds{0.03f};
    }
    co_await engine::WaitForSeconds{2.0f};
    HidePanel();
    // Cleared after the pane is hidden, so a press during the closing animation does nothing.
    opening_ = false;
}

engine::Routine MystryGiftAnimation::FlyChip(engine::Image* chip) {
    if (!chip || !MystryGiftSingleFrame || !ChipDestination) co_return;
    engine::Transform* t = chip->gameObject()->transform();
    const glm::vec3 from = MystryGiftSingleFrame->gameObject()->transform()->position();
    const glm::vec3 to = ChipDestination->transform()->position();
    chip->gameObject()->SetActive(true);
    t->SetLocalScale({0.5f, 0.5f, 1.0f});
    // The lower bound of 1 keeps the division below from running into zero when chest and
    // destination coincide.
    const float distance = std::max(1.0f, glm::length(to - from));
    float f = 0.0f;
    while (glm::length(t->position() - to) > 1.0f && f < 1.0f) {
        // The factors reduce to 960 * deltaTime / distance, a steady 960 units a second whatever
        // the distance: 480 units take half a second.
        f = std::min(1.0f, f + 0.5f * engine::Time::deltaTime * 180.0f / (distance * 180.0f / 1920.0f));
        t->SetPosition(from + (to - from) * f);
        co_await engine::NextFrame{};
    }
    chip->gameObject()->SetActive(false);
}

void MystryGiftAnimation::HidePanel() {
    GameVar::LogString("$HidePanel()");
    Show(MystryGiftPane, false);
}

}  // namespace sicbo
