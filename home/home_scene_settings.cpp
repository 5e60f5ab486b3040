/*
 * Shows the player's switches and sign-in state and changes them on a click. The flags live in
 * LocalPlayer: a click flips one there, then UpdateSettingsUI redraws the panel from the flags and
 * refreshes the home screen. The reminder switch also informs the NotificationManager, while
 * signing in and out goes through the hooks of HomeSceneUIHandler.
 */
#include "home/home_scene_settings.h"

#include "engine/application.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "shell/notification_manager.h"
#include "shell/store_links.h"

namespace sicbo {
namespace {

// A switch shows its look and says ON or OFF on its label.
void ShowSwitch(engine::Image* button, bool on, const ButtonLook& onLook, const ButtonLook& offLook) {
    if (!button) return;
    (on ? onLook : offLook).ApplyTo(button);
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Text>(true)) label->text = on ? "ON" : "OFF";
}

}  // namespace

void HomeSceneSettings::Awake() { instance = this; }

void HomeSceneSettings::OnDestroy() {
    // Cleared only while it still points here, so destroying an old panel does not unregister a
    // newer one.
    if (instance == this) instance = nullptr;
}

void HomeSceneSettings::Display() {
    isActive = true;
    // A sign-in popup left open the last time must not greet the player again.
    if (Loginpop) Loginpop->SetActive(false);
    HomePanel::Display();
    if (ApplLoginBtn) ApplLoginBtn->SetActive(false);
    UpdateSettingsUI();
    if (VersionNo) VersionNo->text = "V." + engine::Application::version;
}

void HomeSceneSettings::Hide() {
    isActive = false;
    PlayFx("close_button_sound");
    HomePanel::Hide();
}

// Redraws from the stored flags and not from what is on screen, so it can follow a change made
// elsewhere too. Images that are not set are skipped.
void HomeSceneSettings::UpdateSettingsUI() {
    ShowSwitch(Sound, LocalPlayer::sounds, onSprite, offSprite);
    ShowSwitch(music, LocalPlayer::musicenabled, onSprite, offSprite);
    ShowSwitch(notification, LocalPlayer::notifications, onSprite, offSprite);
    // The button names the action it offers, not the state: a signed-in player sees SIGN OUT.
    const bool signedIn = static_cast<bool>(LocalPlayer::isLoggedIn);
    if (fblogout) {
        (signedIn ? LogoutImage : LoginImage).ApplyTo(fblogout);
        if (auto* label = fblogout->gameObject()->GetComponentInChildren<engine::Text>(true))
            label->text = signedIn ? "SIGN OUT" : "SIGN IN";
    }
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
}

void HomeSceneSettings::OnUIButtonClick(const std::string& btnName) {
    PlayFx("click_button_sound");
    // Stays true for the switches and for the rules and feedback buttons; sign-in, back and
    // unknown names clear it, as they change no flag here.
    bool refresh = true;
    if (btnName == "sounds") {
        LocalPlayer::sounds = !LocalPlayer::sounds;
    } else if (btnName == "music") {
        // The home screen's refresh runs the music check: the lobby music starts or stops now.
        LocalPlayer::musicenabled = !LocalPlayer::musicenabled;
    } else if (btnName == "notifications") {
        LocalPlayer::notifications = !LocalPlayer::notifications;
        // The flag is already flipped at this point, so the test below reads the new setting. The
        // manager gets its own flag before the cancel or reschedule call, and without a manager
        // the choice is still kept in the profile.
        NotificationManager* reminders = NotificationManager::Instance;
        if (!LocalPlayer::notifications) {
            GameVar::LogString("notification cancled");
            if (reminders) {
                reminders->isNotificationEnabled = false;
                reminders->CancleNotification();
            }
        } else {
            GameVar::LogString("notification rescheduled");
            if (reminders) {
                reminders->isNotificationEnabled = true;
                reminders->RescheduleAllNotification();
            }
        }
    } else if (btnName == "login") {
        // One button serves both directions. Offline gives only a toast, a signed-out player gets
        // the popup, and a signed-in one is signed out when a facebookID is present.
        refresh = false;
        if (!GameVar::isConneccted) {
            if (auto* fx = GeneralFX::instance) fx->ShowToast(kOffline, 2.0f, toastPanel);
        } else if (!static_cast<bool>(LocalPlayer::isLoggedIn)) {
            if (Loginpop) Loginpop->SetActive(true);
        } else if (!LocalPlayer::facebookID.empty()) {
            if (HomeSceneUIHandler::hooks.LogoutFacebook) HomeSceneUIHandler::hooks.LogoutFacebook();
        }
    } else if (btnName == "rules") {
        if (auto* home = HomeSceneUIHandler::instance; home && home->rulesPanel) home->rulesPanel->Display();
    } else if (btnName == "feedback") {
        if (auto* home = HomeSceneUIHandler::instance; home && home->feedbackPanel) home->feedbackPanel->Display();
    } else if (btnName == "back") {
        HomePanel::Hide();
        refresh = false;
    } else {
        refresh = false;
    }
    if (refresh) UpdateSettingsUI();
}

// Starts the sign-in through the hook, when one is set, and closes the popup without waiting for
// the outcome.
void HomeSceneSettings::onFaceBookButtonClick() {
    if (HomeSceneUIHandler::hooks.LoginFacebook) HomeSceneUIHandler::hooks.LoginFacebook();
    if (Loginpop) Loginpop->SetActive(false);
}

void HomeSceneSettings::oNUpdateBtnClick() { engine::Application::OpenURL(store_links::OwnStorePage()); }

}  // namespace sicbo
