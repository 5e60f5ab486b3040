/*
 * Runs the home screen: it draws the header from LocalPlayer, turns button names into opened or
 * closed panels, and keeps the bonus, connection and daily-task states current. Start installs
 * static callbacks that reach this object through `instance`, starts the connection loop and makes
 * the first UpdateSceneUI call; later changes to player data call UpdateSceneUI again. Update
 * recomputes the bonus state and watches the back key, while LobbyButtonLook follows the
 * connection every three seconds. Panels, labels and hooks are pointers or functions that may be
 * unset, so nearly each use tests for that first.
 */
#include "home/home_scene_ui_handler.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/ui.h"
#include "home/core_admob.h"
#include "home/home_messages.h"
#include "home/home_panel.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_tournment.h"
#include "home/home_screen_statistcs.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/records.h"
#include "player/retention_timer.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"
#include "shell/name_edit_pop.h"
#include "shell/notification_manager.h"
#include "shell/store_links.h"
#include "single/profile_picture.h"
#include "single/single_player_lobby.h"
#include "webapi/core_web_api.h"

namespace sicbo {
namespace {

// Null while no GeneralFX exists, so callers test the result before playing a sound or showing a
// dialog.
GeneralFX* Fx() { return GeneralFX::instance; }

void Apply(engine::Image* image, const ButtonLook& look) { look.ApplyTo(image); }

void ShowPanel(HomePanel* p) {
    if (p) p->Display();
}
// A closed panel is left alone, so its Hide, which can play a closing sound, does not run for
// nothing.
void HidePanel(HomePanel* p) {
    if (p && p->isActive) p->Hide();
}
// A panel the scene does not have counts as closed.
bool Open(const HomePanel* p) { return p && p->isActive; }

}  // namespace

void HomeSceneUIHandler::Awake() { instance = this; }

void HomeSceneUIHandler::OnDestroy() {
    // Cleared only when it still points here, so an instance that has already replaced this one
    // stays registered.
    if (instance == this) instance = nullptr;
    if (CoreWebAPI::hooks.UpdateSceneUI) CoreWebAPI::hooks.UpdateSceneUI = nullptr;
    CoreWebAPI::hooks.ShowHomeToast = nullptr;
    NameEditPop::RefreshHome = nullptr;
    NameEditPop::UploadSession = nullptr;
    HomeScreenStatistcs::OpenDailyTasks = nullptr;
}

void HomeSceneUIHandler::Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void HomeSceneUIHandler::Start() {
    // These callbacks look up `instance` at call time instead of capturing this object, so a call
    // that arrives after the screen is destroyed does nothing.
    CoreWebAPI::hooks.UpdateSceneUI = [] {
        if (instance) instance->UpdateSceneUI();
    };
    CoreWebAPI::hooks.ShowHomeToast = [](const std::string& text, float seconds) {
        if (instance) instance->Toast(text, seconds);
    };
    NameEditPop::RefreshHome = [] {
        if (instance) instance->UpdateSceneUI();
    };
    NameEditPop::UploadSession = [] {
        if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
    };
    NameEditPop::FetchSocialPicture = FetchSocialProfilePicture;
    HomeScreenStatistcs::OpenDailyTasks = [] {
        if (instance) instance->OnUIButtonClick("rewards");
    };
    // The splash is for a first entry without player info. This test has to stay ahead of the loop
    // below, which resets isBackfromsingleplayer. afterSplash is set before the object is
    // activated, so it is in place however early the splash ends.
    if (!GameVar::PlayerInfoSet && !GameVar::isBackfromsingleplayer && SplashLoadingscreen) {
        SplashLoadingscreen->afterSplash = [] {
            if (instance) instance->AfterSplashLoad();
        };
        SplashLoadingscreen->gameObject()->SetActive(true);
    }
    // Index -2 selects the Facebook picture, which needs a sign-in; a signed-out player falls back
    // to -1, the blank picture. This must precede UpdateSceneUI, which draws from the index.
    if (LocalPlayer::avatarindex == -2 && !static_cast<bool>(LocalPlayer::isLoggedIn)) LocalPlayer::avatarindex = -1;
    GameVar::Platform = GameVar::kPlatformName;
    Show(fbLoginBtn, true);
    playlobbymusic = LocalPlayer::musicenabled;
    if (hooks.RecomputeWinRate) hooks.RecomputeWinRate();

    // Back from a table: one flag consumed, with one interstitial ad.
    for (bool* flag : {&GameVar::isBackfromsingleplayer, &GameVar::isBackFromMultiplayer, &GameVar::isBackfromTournment,
                       &GameVar::isBackefromPrivateRoom}) {
        if (!*flag) continue;
        if (hooks.ShowInterstitialAds) hooks.ShowInterstitialAds();
        *flag = false;
        break;
    }

    StartCoroutine(LobbyButtonLook());
    UpdateSceneUI();
    // RatinglvlCheck moves its stored level forward when it says yes, so it is asked last: an open
    // bonus panel or a player who declined rating does not use up a milestone.
    if (!Open(bounsPanel) && !LocalPlayer::willnotRate && Ratingpopup) Ratingpopup->SetActive(RatinglvlCheck());
    if (hooks.InitilizerewardData) hooks.InitilizerewardData();
    if (multiplayerpanel) multiplayerpanel->InatializeMultiplayer();
    if (tournmentPanel) tournmentPanel->InatializeTournment();
    if (auto* fx = Fx()) fx->StopClip("dice_shake_sound");
}

// Redraws the header from LocalPlayer and can be called at any time. It also runs the daily-task
// check, so a call after midnight can draw new tasks and store a new day.
void HomeSceneUIHandler::UpdateSceneUI() {
    const bool facebook = static_cast<bool>(LocalPlayer::isLoggedIn);
    if (playerMoneyText) playerMoneyText->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
    if (playerLevelText) playerLevelText->text = std::to_string(LocalPlayer::level.value());
    if (playerNameText) playerNameText->text = LocalPlayer::name;
    Apply(giftBtnImage, GiftImageSprite[facebook ? 0 : 1]);
    if (WatchVideotext) WatchVideotext->text = "+$" + CSharpExtensions::ToKMB(CoreAdmob::VideoRewardvalue()) + " CHIPS";
    if (fbBounsText) fbBounsText->text = LocalPlayer::fbIDonserve ? "login" : "100,000";
    Show(fbLoginBtn, !facebook);
    StartCoroutine(ProfilePicture());
    DailytaskCheckAndSet();
    if (singleplayerpanel) singleplayerpanel->updatesingleplayerlobby();
    LobbyMusic();
    // Both bonus flags start false, and SetBonusSprite acts only on a change, so the first waiting
    // look has to come from here.
    if (!setBonusSprite) Apply(bounsButtonImage, BounsSprite[1]);
    if (!facebook && LocalPlayer::avatarindex == -2) ClearPicture();
}

// Each call takes a new request number, which makes an answer still on its way for an earlier call
// stale. Progress is a percentage: 45 fills 0.45 of the bar, and anything above 100 is held at 1.
engine::Routine HomeSceneUIHandler::ProfilePicture() {
    const int request = ++pictureRequest_;
    if (playerLvlPrg) playerLvlPrg->fillAmount = std::min(LocalPlayer::levelProgres.value() / 100.0f, 1.0f);
    playerlvlforstats = playerLvlPrg;
    if (static_cast<bool>(LocalPlayer::isLoggedIn) && LocalPlayer::avatarindex == -2) {
        engine::ObjectRef<HomeSceneUIHandler> self = this;
        FetchSocialProfilePicture(LocalPlayer::facebookID, [self, request](std::shared_ptr<engine::Sprite> sprite) {
            // The answer may come after the screen is gone or after a newer request. If request 3
            // answers once request 4 has begun, it is dropped, so an old picture cannot cover an
            // avatar chosen since.
            if (!self || self->pictureRequest_ != request || !self->playerImage) return;
            if (!sprite) return self->ClearPicture();
            self->playerImage->sprite = std::move(sprite);
            self->playerImage->color = engine::Color::white();
        });
    } else if (LocalPlayer::avatarindex >= 0 && playerImage) {
        // The branch has ruled out negative values, so the cast cannot wrap to a huge index; an
        // index past the end of AvtarSprite gives no sprite.
        const auto index = static_cast<size_t>(LocalPlayer::avatarindex);
        playerImage->color = engine::Color::white();
        playerImage->sprite = index < AvtarSprite.size() ? AvtarSprite[index] : nullptr;
    } else if (playerImage) {
        playerImage->sprite = nullptr;
        playerImage->color = engine::Color(0, 0, 0, 0);
    }
    co_return;
}

// The transparent colour matters as much as the null sprite: an image without a sprite could
// otherwise show as a plain coloured box.
void HomeSceneUIHandler::ClearPicture() {
    if (!playerImage) return;
    playerImage->sprite = nullptr;
    playerImage->color = engine::Color(0, 0, 0, 0);
    playerimageforstats = playerImage;
}

void HomeSceneUIHandler::LobbyMusic() {
    auto* fx = Fx();
    if (!fx) return;
    if (LocalPlayer::musicenabled)
        fx->Playmusic("lobbymusic");
    else
        fx->StopClip("lobbymusic");
}

// Runs for the life of the screen. It makes no network check itself but reads
// GameVar::isConneccted, so a change of connection shows on the buttons within about three
// seconds.
engine::Routine HomeSceneUIHandler::LobbyButtonLook() {
    for (;;) {
        int index = 0;
        if (!GameVar::isConneccted) {
            const bool lobbyOpen = Open(reinterpret_cast<HomePanel*>(multiplayerpanel)) ||
                                   Open(reinterpret_cast<HomePanel*>(tournmentPanel));
            // The flag keeps the three-second loop from stacking a new dialog on each pass. It is
            // raised only when a dialog can be shown and is lowered by the player's answer, after
            // which a later loss of connection asks again.
            if (lobbyOpen && !offlineDialogShown_ && Fx()) {
                offlineDialogShown_ = true;
                // The dialog can outlive this screen, so its answer holds a checked reference
                // rather than a bare pointer.
                engine::ObjectRef<HomeSceneUIHandler> self = this;
                Fx()->ShowNonDestroyDialog(home_messages::kDisconnectedInternet, [self] {
                    if (!self) return;
                    HidePanel(reinterpret_cast<HomePanel*>(self->multiplayerpanel));
                    HidePanel(reinterpret_cast<HomePanel*>(self->tournmentPanel));
                    self->offlineDialogShown_ = false;
                });
            }
            index = 1;
        }
        offlineLook_ = index == 1;
        Apply(MultiplayerButton, MultiplayerBtnSprite[static_cast<size_t>(index)]);
        Apply(TournmentButton, TournamentBtnSprite[static_cast<size_t>(index)]);
        Apply(PrivateButton, PrivateBtnSprite[static_cast<size_t>(index)]);
        co_await engine::WaitForSeconds{3};
    }
}

// Works the answer out afresh from the stored time instead of reading setBonusSprite. With the
// offset of 2 hours, a bonus taken at 10:00 is ready again at 12:00.
bool HomeSceneUIHandler::BonusReady() const {
    // An unreadable date, or one far in the future, counts as ready once (and is rewritten).
    return RetentionTimer(LocalPlayer::lastBouns, "lastBouns", std::chrono::hours(bounsHoursOffset)).Ready();
}

// setBonusSprite is set before SetBonusSprite reads it, so the label and the button change in the
// same frame.
void HomeSceneUIHandler::Update() {
    RetentionTimer bonus(LocalPlayer::lastBouns, "lastBouns", std::chrono::hours(bounsHoursOffset));
    setBonusSprite = bonus.Ready();
    if (bounstext) bounstext->text = setBonusSprite ? " " : engine::FormatCountdown(bonus.Left());
    SetBonusSprite();
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) goBack();
}

// spriteset remembers which look is on the button, so the image is touched only when readiness
// flips and not on each frame.
void HomeSceneUIHandler::SetBonusSprite() {
    if (setBonusSprite && !spriteset) {
        Apply(bounsButtonImage, BounsSprite[0]);
        spriteset = true;
    } else if (!setBonusSprite && spriteset) {
        Apply(bounsButtonImage, BounsSprite[1]);
        spriteset = false;
    }
}

void HomeSceneUIHandler::Toast(const std::string& text, float seconds) {
    if (auto* fx = Fx()) fx->ShowToast(text, seconds, ToastPanel);
}

// Names are compared in lower case, so scene buttons may spell them in any case; the unsigned char
// parameter keeps tolower defined for bytes above 127. An unknown name only plays the click.
void HomeSceneUIHandler::OnUIButtonClick(const std::string& btnName) {
    PlayFx("click_button_sound");
    std::string name = btnName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kOnline[] = {"multiplayermode", "tournmentmode", "friendlist", "ranking", "feedback"};
    // The connection is tested before any panel is touched, so a refused press leaves the current
    // panels as they were.
    if (std::find(std::begin(kOnline), std::end(kOnline), name) != std::end(kOnline) && !GameVar::isConneccted) {
        Toast(home_messages::kNotConnected, 2.0f);
        return;
    }
    auto* lobby = reinterpret_cast<HomePanel*>(multiplayerpanel);
    auto* tournaments = reinterpret_cast<HomePanel*>(tournmentPanel);
    // The three game modes exclude one another: opening one closes the other two. A new mode has
    // to be added to each of these branches.
    if (name == "offlinemode") {
        if (singleplayerpanel) singleplayerpanel->Display();
        HidePanel(lobby);
        HidePanel(tournaments);
    } else if (name == "multiplayermode") {
        if (singleplayerpanel && singleplayerpanel->isActive) singleplayerpanel->Hide();
        ShowPanel(lobby);
        HidePanel(tournaments);
    } else if (name == "tournmentmode") {
        if (singleplayerpanel && singleplayerpanel->isActive) singleplayerpanel->Hide();
        HidePanel(lobby);
        ShowPanel(tournaments);
    } else if (name == "friendlist") {
        if (static_cast<bool>(LocalPlayer::isLoggedIn))
            ShowPanel(FriendlistPanel);
        else
            Toast(home_messages::kNeedFacebook, 3.0f);
    } else if (name == "ranking") {
        ShowPanel(rankingPanel);
    } else if (name == "feedback") {
        ShowPanel(feedbackPanel);
    } else if (name == "statistics") {
        ShowPanel(statisticsPanel);
    } else if (name == "settings") {
        ShowPanel(settingsPanel);
    } else if (name == "rules") {
        ShowPanel(rulesPanel);
    } else if (name == "rewards") {
        // The tasks are brought up to date first, so a panel opened after midnight does not show
        // yesterday's.
        DailytaskCheckAndSet();
        ShowPanel(DailytskPanel);
    } else if (name == "bouns") {
        if (BonusReady()) ShowPanel(bounsPanel);
    } else if (name == "gifts") {
        ShowPanel(GiftPanel);
    } else if (name == "invite") {
        StartCoroutine(Invite());
    } else if (name == "watchvideopanel") {
        // The result panels are reset along with the offer, since one of them may still be active
        // from an earlier video.
        Show(watchVideoPanelParent, true);
        Show(earnChipsPanel, true);
        Show(congratsPanel, false);
        Show(failedPanel, false);
    } else if (name == "watchvideo") {
        StartCoroutine(WatchVideo());
    } else if (name == "moregames") {
        if (auto* fx = Fx()) fx->showMoreGamespop();
    } else if (name == "loginfacebook") {
        if (hooks.LoginFacebook) hooks.LoginFacebook();
    } else if (name == "logoutfacebook") {
        if (hooks.LogoutFacebook) hooks.LogoutFacebook();
    }
}

// The network check is awaited before isConneccted is read. No connection, no loaded video and an
// unset checkRewarded hook all end on the failure panel.
engine::Routine HomeSceneUIHandler::WatchVideo() {
    if (auto* api = CoreWebAPI::instance) co_await api->CheckNetwork();
    if (GameVar::isConneccted && hooks.checkRewarded && hooks.checkRewarded()) {
        if (auto* fx = Fx()) fx->StopClip("bgmusic");
        if (hooks.ShowRewardedVideo) hooks.ShowRewardedVideo();
    } else {
        Show(earnChipsPanel, false);
        Show(congratsPanel, false);
        Show(failedPanel, true);
    }
}

// Only displays the prize; the balance is not changed here. The amount is written in full digits,
// unlike the shortened header figures: 5000 gives "$ 5000 Chips!" on the first label and "$5000
// Chips!" on the second.
void HomeSceneUIHandler::ShowVideoReward(int64_t reward) {
    LobbyMusic();
    const std::string amount = std::to_string(reward);
    if (RewardAmountDisplay[0]) RewardAmountDisplay[0]->text = "$ " + amount + " Chips!";
    if (RewardAmountDisplay[1]) RewardAmountDisplay[1]->text = "$" + amount + " Chips!";
    Show(earnChipsPanel, false);
    Show(congratsPanel, true);
    Show(failedPanel, false);
}

void HomeSceneUIHandler::CloseWatchVideo() {
    PlayFx("buttonclick");
    Show(watchVideoPanelParent, false);
    Show(earnChipsPanel, false);
    Show(congratsPanel, false);
    Show(failedPanel, false);
}

engine::Routine HomeSceneUIHandler::Invite() {
    const std::string text = "Play Multiplayer SicBo Live! \n Google Play Store- " + store_links::OwnStorePage() +
                             " \n Apple Store- " +
                             Settings::Global().GetString("links.appStore", store_links::OwnStorePage());
    if (hooks.Share)
        hooks.Share("Play SicBo", text);
    else
        GameVar::LogString("share sheet (stand-in): " + text);
    // The reward data is read only after this wait, so changes made to it during that second are
    // kept when the record is written back.
    co_await engine::WaitForSeconds{1};
    RewardData data;
    json::FromJsonOverwrite(LocalPlayer::rewarddata, data);
    data.invite += 1;
    LocalPlayer::rewarddata = json::ToJson(data);
    UpdateSceneUI();
}

// One press handles one layer: first the group of simple panels, then single player, then the
// first open panel of a list, and the exit question only when none of these is open.
void HomeSceneUIHandler::goBack() {
    HomePanel* closable[] = {rankingPanel, settingsPanel, bounsPanel, feedbackPanel, rulesPanel, DailytskPanel};
    if (std::any_of(std::begin(closable), std::end(closable), [](HomePanel* p) { return Open(p); })) {
        for (HomePanel* p : {bounsPanel, rulesPanel, rankingPanel, settingsPanel, feedbackPanel, DailytskPanel})
            HidePanel(p);
        // Statistics does not trigger this group but closes along with it: with settings and
        // statistics both open, one press closes both. Open alone, it is reached by the loop
        // further down.
        HidePanel(statisticsPanel);
        return;
    }
    // The game modes' panels close on the back key as their own back buttons do.
    if (singleplayerpanel && singleplayerpanel->isActive) {
        singleplayerpanel->OnButtonClick("back");
        return;
    }
    // The order sets the priority: with the multiplayer lobby and the gift panel both open, this
    // press closes the lobby and the next one the gifts.
    for (HomePanel* p : {reinterpret_cast<HomePanel*>(multiplayerpanel), reinterpret_cast<HomePanel*>(tournmentPanel),
                         GiftPanel, statisticsPanel, FriendlistPanel, SpinwheelPanel, privateRoomPanel}) {
        if (Open(p)) {
            p->Hide();
            return;
        }
    }
    GeneralFX* fx = Fx();
    if (!fx) return;
    fx->PlayClip("close_button_sound");
    fx->ShowStaticDialog(
        [] {
            engine::PlayerPrefs::SetString("firststart", "0");
            engine::Application::Quit();
        },
        [] {}, true);  // an empty no-action: two buttons, and "no" only closes it
}

// Runs on each UpdateSceneUI, so repeated calls must not redraw the tasks: the stored day sends
// later calls to the else branch, which loads the recorded tasks and checks them for completion.
void HomeSceneUIHandler::DailytaskCheckAndSet() {
    const auto now = engine::Clock::now();
    // New tasks from local midnight on; an unreadable or far-future day draws them once.
    if (RetentionTimer(LocalPlayer::dailytasktime, "dailytasktime", std::chrono::hours(24)).Ready()) {
        if (hooks.SetDailyTask) hooks.SetDailyTask();
        if (NotificationManager* reminders = NotificationManager::Instance) reminders->SendTaskReminder();
        // Midnight is stored, not the current time, so the 24 hours end at the next midnight.
        // Tasks drawn at 15:00 are renewed at 00:00, not at 15:00 the next day.
        LocalPlayer::dailytasktime = engine::FormatDateTime(engine::StartOfDay(now));
        if (hooks.SetTodaysActiveTask) hooks.SetTodaysActiveTask();
    } else {
        if (hooks.SetDailyTaskfromRecord) hooks.SetDailyTaskfromRecord();
        if (hooks.CheckForTaskComplete) hooks.CheckForTaskComplete();
    }
}

// Called when the splash ends. The name pop-up comes from the third login on, and the flag is set
// beforehand so it is not offered again.
void HomeSceneUIHandler::AfterSplashLoad() {
    if (LocalPlayer::logincount > 2 && !LocalPlayer::haddisplayednamePop) {
        LocalPlayer::haddisplayednamePop = true;
        if (auto* fx = Fx()) fx->ShowNameEditPop();
    }
}

// Says yes once per milestone level: 10, 13, 16 and so on. `r` is the next level to ask at; at
// level 10 with nothing stored it matches, 13 is stored, and further calls at level 10 say no.
bool HomeSceneUIHandler::RatinglvlCheck() {
    int64_t r = 10;
    if (engine::PlayerPrefs::HasKey("Ratinglvl")) {
        try {
            r = std::stoll(engine::PlayerPrefs::GetString("Ratinglvl"));
        } catch (...) {
            r = 10;  // an unreadable entry counts as missing
        }
    }
    const int64_t level = LocalPlayer::level.value();
    // Catches up when earlier milestones were passed without a check. At level 16 with 13 stored,
    // 16 % 3 is 1 and 13 < 16, so r becomes 16 and the check succeeds; at level 15 it would not.
    if (level > 10 && level % 3 == 1 && r < level) {
        engine::PlayerPrefs::SetString("Ratinglvl", std::to_string(level));
        r = level;
    }
    if (level != r) return false;
    // The next milestone is saved before the pop-up appears, so restarting the game at the same
    // level does not ask again.
    engine::PlayerPrefs::SetString("Ratinglvl", std::to_string(r + 3));
    engine::PlayerPrefs::Save();
    return true;
}

void HomeSceneUIHandler::Case1update(const std::string& choice) {
    if (choice == "start") {
        if (couchcasepanel) {
            // The start button is found by its object name among the direct children, so renaming
            // or nesting it in the scene would leave it visible.
            for (engine::Transform* child : couchcasepanel->transform()->children())
                if (child->gameObject()->name == "casestartbutton") child->gameObject()->SetActive(false);
        }
        Show(case1button, true);
    } else if (choice == "skip") {
        LocalPlayer::firstcouchcase = false;
        Show(couchcasepanel, false);
        UpdateSceneUI();
    }
}

void HomeSceneUIHandler::SpinNotAvailabletoast() { Toast(home_messages::kSpinNotAvailable, 2.0f); }
void HomeSceneUIHandler::MysteryNotAvailabletoast() { Toast(home_messages::kMysteryNotAvailable, 2.0f); }

void HomeSceneUIHandler::OnApplicationPause(bool paused) {
    if (!paused) return;
    // The lobby goes before the save, so a balance it puts back is part of what is written. The
    // app may be ended while paused, which makes this the moment to save; resuming does nothing
    // here.
    if (multiplayerpanel) multiplayerpanel->RestoreBalanceOnPause();
    LocalPlayer::SaveLocalPlayer();
}

}  // namespace sicbo
