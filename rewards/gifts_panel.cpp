/*
 * Shows one of two gift tabs at a time, with spinActive choosing which panel ShowTab reveals and
 * which animation it refreshes.
 */
#include "rewards/gifts_panel.h"

#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/local_player.h"
#include "rewards/mystery_gift.h"
#include "rewards/spin_wheel.h"
#include "shell/general_fx.h"

namespace sicbo {

void GiftsPanel::Awake() { instance = this; }
// Clears the pointer only if it is still this panel's, so a replacement stays registered.
void GiftsPanel::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GiftsPanel::Update() {
    if (isActive && balance) balance->text = "$" + CSharpExtensions::ToBT(LocalPlayer::balance);
}

void GiftsPanel::ShowTab() {
    if (SpinPanel) SpinPanel->SetActive(spinActive);
    if (MysteryPanel) MysteryPanel->SetActive(!spinActive);
    if (spinActive) {
        if (auto* wheel = SpinWheelAnimation::instance) wheel->Display();
    } else if (auto* chest = MysteryGiftAnimation::instance) {
        chest->CheckAndSetMysteryGift();
    }
}

// spinActive is not reset here, so the panel reopens on the tab last shown.
void GiftsPanel::Display() {
    HomePanel::Display();
    ShowTab();
}

void GiftsPanel::Hide() {
    if (!canToggle) return;
    if (auto* fx = GeneralFX::instance) fx->PlayClip("buttonclick");
    HomePanel::Hide();
}

// A refused switch returns before the click sound.
void GiftsPanel::Toggle() {
    if (!canToggle) return;
    if (auto* fx = GeneralFX::instance) fx->PlayClip("buttonclick");
    spinActive = !spinActive;
    ShowTab();
}

}  // namespace sicbo
