/*
 * Runs a slot-style bonus: opening the panel builds a reel of random amounts from a template, and
 * one pull plays the frames, scrolls the reel and settles on a prize. The amounts that scroll past
 * are decoration, since the prize is drawn after the scroll and then written into the reel.
 * Display has to run before a pull, because it arms canRoll and fills entries_. The payout comes
 * before the count-up, so the animation after it shows chips that are already credited.
 */
#include "rewards/home_screen_bouns.h"

#include <algorithm>
#include <chrono>

#include "engine/time.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/retention_timer.h"
#include "rewards/reward_payout.h"
#include "rewards/reward_view.h"
#include "shell/general_fx.h"

namespace sicbo {
namespace {

using rewards::Play;
using rewards::Show;
using rewards::Stop;

// Built afresh on each call from the stored time. The fallback of 2 hours covers the case where no
// home scene handler is alive.
RetentionTimer BonusTimer() {
    const int32_t hours = HomeSceneUIHandler::instance ? HomeSceneUIHandler::instance->bounsHoursOffset : 2;
    return RetentionTimer(LocalPlayer::lastBouns, "lastBouns", std::chrono::hours(hours));
}

}  // namespace

void HomeScreenBouns::Awake() { instance = this; }
void HomeScreenBouns::OnDestroy() {
    if (instance == this) instance = nullptr;
}

const rewards::BonusRow& HomeScreenBouns::GetBounsArray() const {
    return rewards::BonusBaseValues(LocalPlayer::level.value());
}

// Entries whose text object is gone are skipped, so an index into the result counts live entries
// and can differ from the index in entries_.
std::vector<engine::Text*> HomeScreenBouns::Entries() const {
    std::vector<engine::Text*> out;
    for (const auto& entry : entries_)
        if (entry) out.push_back(entry.get());
    return out;
}

// An index past the end is ignored, which covers a reel left empty because contentPage or its
// template is missing.
void HomeScreenBouns::SetEntry(size_t index, int64_t amount) {
    const auto entries = Entries();
    if (index < entries.size()) entries[index]->text = "$" + std::to_string(amount);
}

void HomeScreenBouns::Display() {
    HomePanel::Display();
    canRoll = true;
    if (SlotImage && !frames.empty()) SlotImage->sprite = frames.front();
    if (BalanceText) BalanceText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
    if (!contentPage) return;
    // The reel afresh: the template, then the amounts.
    for (const auto& entry : entries_)
        if (entry) engine::Destroy(entry->gameObject());
    // The template is not in entries_, so it survives the clearing and is still the first child
    // below.
    entries_.clear();
    const auto& children = contentPage->transform()->children();
    engine::GameObject* templ = children.empty() ? nullptr : children.front()->gameObject();
    if (!templ) return;
    const float height = templ->rectTransform()->sizeDelta.y;
    for (int k = 0; k < reelEntries; ++k) {
        engine::GameObject* entry = engine::Instantiate(templ, contentPage);
        entry->SetActive(true);
        // Entries stack downwards from the template's height, so raising the reel's y scrolls
        // later ones into view.
        entry->rectTransform()->anchoredPosition = {0.0f, -height * static_cast<float>(k)};
        auto* text = entry->GetComponent<engine::Text>();
        text->text = "$" + std::to_string(rewards::DrawBonusPrize(LocalPlayer::level));
        entries_.emplace_back(text);
    }
    contentPage->rectTransform()->anchoredPosition.y = 0.0f;
}

void HomeScreenBouns::Hide() {
    // The back button can close the panel in mid-spin, before the routine reaches its own Stop, so
    // the clip is stopped here as well.
    if (auto* fx = GeneralFX::instance) fx->StopClip("bonus");
    HomePanel::Hide();
}

void HomeScreenBouns::OnUIButtonClick(const std::string& btnName) {
    Play("buttonclick");
    if (btnName == "bouns") {
        // One pull per opening, and only while the bonus is ready: never two prizes in a window.
        if (!canRoll || !BonusTimer().Ready()) return;
        // The timer still reads ready until the prize is paid at the end of the spin, so this flag
        // is what blocks a second pull meanwhile.
        canRoll = false;
        StartCoroutine(BounsPlayProcess());
    } else if (btnName == "back") {
        Hide();
    }
}

engine::Routine HomeScreenBouns::BounsPlayProcess() {
    running_ = true;
    canRoll = false;
    // Read once, so the prize and the amounts around it come from the same level's row even if the
    // level changes during the spin.
    const int64_t level = LocalPlayer::level;
    for (const auto& frame : frames) {
        if (SlotImage) SlotImage->sprite = frame;
        co_await engine::WaitForSeconds{0.1f};
    }
    Play("bonus");
    auto* reel = contentPage ? contentPage->rectTransform() : nullptr;
    // At 1400 units a second, a reelEnd of 4100 takes about 2.9 seconds.
    while (reel && reel->anchoredPosition.y < reelEnd) {
        reel->anchoredPosition.y += reelSpeed * engine::Time::deltaTime;
        co_await engine::NextFrame{};
    }
    Stop("bonus");
    int64_t prize = rewards::DrawBonusPrize(level);
    // The reel is about to jump back to its top, so the first eight entries are redrawn with the
    // prize among them. prizeEntry must lie in 0..7 for the prize to appear.
    for (size_t k = 0; k < 8; ++k)
        SetEntry(k, k == static_cast<size_t>(prizeEntry) ? prize : rewards::DrawBonusPrize(level));
    if (reel) reel->anchoredPosition.y = 0.0f;
    // The collection: the time, the chips and the profile in one step.
    rewards::PayPrize(prize, [] { BonusTimer().Collect(); });
    if (auto* home = HomeSceneUIHandler::instance) {
        home->setBonusSprite = false;
        home->SetBonusSprite();
    }
    valuetoupdate = prize;
    co_await BalanceUpdate(prize);
    if (auto* home = HomeSceneUIHandler::instance) home->Toast("You won $" + std::to_string(prize), 2.5f);
    rewards::AfterPrize();
    co_await engine::WaitForSecondsRealtime{3.0f};
    running_ = false;
    Hide();
}

// The count-up of the panel's balance to the credited balance (the prize is on it already), in
// five steps of a fifth of the prize, 0.3 s apart.
engine::Routine HomeScreenBouns::BalanceUpdate(int64_t Valuetoupdate) {
    const int64_t target = LocalPlayer::balance;
    // The formula rounds a fifth of the prize up: 1500 gives 300.8, cut to 300, so five steps end
    // exactly on the target. The floor of 1 keeps the loop moving.
    const auto step =
        std::max<int64_t>(1, static_cast<int64_t>(1.0 + (static_cast<double>(Valuetoupdate) - 1.0) * 0.2));
    int64_t shown = target - Valuetoupdate;
    while (shown < target) {
        co_await engine::WaitForSeconds{0.3f};
        shown = std::min(target, shown + step);
        if (BalanceText) BalanceText->text = "$" + std::to_string(shown);
    }
    if (BalanceText) BalanceText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

}  // namespace sicbo
