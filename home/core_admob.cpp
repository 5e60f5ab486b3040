/*
 * Drives the two ads through hooks that the home screen calls and flags that the ads' events
 * raise. A show request either shows a loaded ad or starts a load for a later request. Events that
 * finish with an ad only set a flag, and the next Update() replaces or destroys the object. The
 * reward event is handled at once: it pays the chips, saves the profile, refreshes the home screen
 * and then starts the upload.
 */
#include "home/core_admob.h"

#include "common/settings.h"
#include "engine/log.h"
#include "home/home_scene_ui_handler.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "shell/general_fx.h"
#include "webapi/core_web_api.h"

namespace sicbo {

std::string CoreAdmob::RewardedUnitId() { return Settings::Global().GetString("ads.rewardedUnit", "house-rewarded-1"); }
std::string CoreAdmob::InterstitialUnitId() {
    return Settings::Global().GetString("ads.interstitialUnit", "house-interstitial-1");
}

int64_t CoreAdmob::VideoRewardvalue() { return LocalPlayer::level.value() < 6 ? 2000 : 5000; }

// The hooks capture no object but look up instance when called, so a call made with no instance
// does nothing and checkRewarded answers false.
void CoreAdmob::Awake() {
    instance = this;
    HomeSceneUIHandler::hooks.ShowInterstitialAds = [] {
        if (instance) instance->ShowInterstitialAds();
    };
    HomeSceneUIHandler::hooks.checkRewarded = [] { return instance && instance->checkRewarded(); };
    HomeSceneUIHandler::hooks.ShowRewardedVideo = [] {
        if (instance) instance->ShowRewardedVideo();
    };
}

void CoreAdmob::OnDestroy() {
    // Only the current instance clears the hooks; an older one going away must not unhook its
    // successor.
    if (instance != this) return;
    instance = nullptr;
    HomeSceneUIHandler::hooks.ShowInterstitialAds = nullptr;
    HomeSceneUIHandler::hooks.checkRewarded = nullptr;
    HomeSceneUIHandler::hooks.ShowRewardedVideo = nullptr;
}

void CoreAdmob::Start() {
    ads::MobileAds::Initialize([] {});
    CreateAndLoadRewardedAd();
    RequestInterstitial();
}

// The ads' own events run inside the ad objects; replacing an ad happens after them.
void CoreAdmob::Update() {
    if (replaceRewarded_) {
        // Cleared before the new ad is made, so one closing leads to one replacement.
        replaceRewarded_ = false;
        CreateAndLoadRewardedAd();
    }
    if (destroyInterstitial_) {
        destroyInterstitial_ = false;
        DestroyInterstitial();
    }
}

void CoreAdmob::CreateAndLoadRewardedAd() {
    rewardedAd = std::make_unique<ads::RewardedAd>(RewardedUnitId());
    rewardedAd->OnUserEarnedReward.Subscribe([this](const ads::Reward& r) { HandleUserEarnedReward(r); });
    // Assigning rewardedAd here would destroy the ad whose event is still running, so only the
    // flag is set.
    rewardedAd->OnAdClosed.Subscribe([this] { replaceRewarded_ = true; });
    rewardedAd->LoadAd(ads::AdRequest{});
}

void CoreAdmob::DestroyInterstitial() {
    if (!interstitial) return;
    interstitial->Destroy();
    interstitial.reset();
}

void CoreAdmob::RequestInterstitial() {
    DestroyInterstitial();
    // A flag left by the previous ad would make the next Update() destroy the new one.
    destroyInterstitial_ = false;
    interstitial = std::make_unique<ads::InterstitialAd>(InterstitialUnitId());
    auto done = [this] { destroyInterstitial_ = true; };
    interstitial->OnAdLoaded.Subscribe([] { engine::Log("HandleAdLoaded event received"); });
    interstitial->OnAdFailedToLoad.Subscribe([done](const ads::AdError&) { done(); });
    interstitial->OnAdOpening.Subscribe([] { engine::Log("HandleAdOpened event received"); });
    interstitial->OnAdClosed.Subscribe(done);
    interstitial->OnAdLeavingApplication.Subscribe(done);
    interstitial->LoadAd(ads::AdRequest{});
}

void CoreAdmob::ShowInterstitialAds() {
    // A closed ad may still be held until Update() runs, so the flag is tested too and such an ad
    // is not shown again.
    if (interstitial && interstitial->IsLoaded() && !destroyInterstitial_)
        interstitial->Show();
    else
        RequestInterstitial();
}

bool CoreAdmob::checkRewarded() const { return rewardedAd && rewardedAd->IsLoaded(); }

void CoreAdmob::ShowRewardedVideo() {
    if (checkRewarded())
        rewardedAd->Show();
    else
        CreateAndLoadRewardedAd();
}

void CoreAdmob::HandleUserEarnedReward(const ads::Reward&) {
    // Worked out once, so the amount paid and the amount shown are the same, even if the level
    // changes in between.
    const int64_t reward = VideoRewardvalue();
    TableLedger::PayBonus(reward);
    LocalPlayer::onMystrySceneLoad = true;
    LocalPlayer::SaveLocalPlayer();
    HomeSceneUIHandler* home = HomeSceneUIHandler::instance;
    if (home) home->UpdateSceneUI();
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->Update_Player_Info());
    if (home) home->ShowVideoReward(reward);
}

}  // namespace sicbo
