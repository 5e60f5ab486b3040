#pragma once
// The game's two full-screen ads over the ad layer (shell/ad_sdk.h): the interstitial shown
// on the way back from a table, and the rewarded video of the home screen's watch-video offer,
// which pays VideoRewardvalue() chips when the player has watched it to the end.
//
// Kept across scenes (app/ puts it on its own object). It sets the home screen's ad hooks
// while it lives. First frame: the layer is initialised, a rewarded ad is created and loaded
// and an interstitial requested. A rewarded ad that closes (paid or not) is replaced by a new
// one, loaded at once; an interstitial that fails to load, closes or sends the player to the
// store is destroyed, and a new one is requested only by the next show that finds none.
#include <cstdint>
#include <memory>

#include "engine/object.h"
#include "shell/ad_sdk.h"

namespace sicbo {

class CoreAdmob : public engine::Behaviour {
public:
    static inline CoreAdmob* instance = nullptr;

    std::unique_ptr<ads::RewardedAd> rewardedAd;
    std::unique_ptr<ads::InterstitialAd> interstitial;

    // The ad units (settings ads.rewardedUnit and ads.interstitialUnit).
    static std::string RewardedUnitId();
    static std::string InterstitialUnitId();
    // 2000 chips below level 6, 5000 from level 6 on.
    static int64_t VideoRewardvalue();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ShowInterstitialAds();
    void ShowRewardedVideo();
    bool checkRewarded() const;

    void CreateAndLoadRewardedAd();
    void RequestInterstitial();
    void HandleUserEarnedReward(const ads::Reward& reward);

private:
    void DestroyInterstitial();
    bool replaceRewarded_ = false;      // a rewarded ad closed: its successor comes next frame
    bool destroyInterstitial_ = false;  // the interstitial is done with: it goes next frame
};

}  // namespace sicbo
