/*
 * Carries an ad from loading through showing to its events. MobileAds keeps the network and
 * timings that all ads share, and a FullScreenAd keeps its own progress in a State that its
 * callbacks reach by weak pointer. LoadAd asks the network for a creative, Show spends it on an
 * AdScreen, and that screen's hooks become the ad's events and the reports to the network.
 * Initialize, or SetNetwork, has to come before LoadAd, which otherwise fails at once.
 */
#include "shell/ad_sdk.h"

#include <algorithm>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/log.h"
#include "shell/ad_screen.h"
#include "shell/house_ad_network.h"

namespace sicbo::ads {
namespace {

struct Sdk {
    std::shared_ptr<AdNetwork> network;
    bool initialized = false;
    PictureDecoder decoder;
};
Sdk& TheSdk() {
    static Sdk sdk;
    return sdk;
}

}  // namespace

AdTimings MobileAds::timings;

AdTimings AdTimings::FromSettings() {
    const auto& s = Settings::Global();
    AdTimings t;
    // Out-of-range settings are pulled to the nearest bound: 45 becomes 30 here, and a rewarded
    // time of 0 becomes 1.
    t.interstitialSkipSeconds = std::clamp(s.GetDouble("ads.interstitialSkipSeconds", 5), 0.0, 30.0);
    t.rewardedSeconds = std::clamp(s.GetDouble("ads.rewardedSeconds", 15), 1.0, 60.0);
    return t;
}

void MobileAds::Initialize(std::function<void()> done) {
    auto& sdk = TheSdk();
    if (!sdk.network) {
        // The house ads come from the web API unless the settings name another host.
        const auto& s = Settings::Global();
        std::string host = s.GetString("ads.host", "");
        if (host.empty())
            host = s.GetString(s.GetBool("webapi.useStaging", false) ? "webapi.staging" : "webapi.production", "");
        sdk.network = std::make_shared<HouseAdNetwork>(host);
    }
    // Read on the first call only; a later Initialize keeps the timings in use until Reset clears
    // the flag.
    if (!sdk.initialized) timings = AdTimings::FromSettings();
    sdk.initialized = true;
    if (done) done();
}

bool MobileAds::initialized() { return TheSdk().initialized; }
void MobileAds::SetNetwork(std::shared_ptr<AdNetwork> network) { TheSdk().network = std::move(network); }
AdNetwork* MobileAds::network() { return TheSdk().network.get(); }
// The picture decoder and the timings stay as they are.
void MobileAds::Reset() {
    TheSdk().network.reset();
    TheSdk().initialized = false;
}

void SetPictureDecoder(PictureDecoder decoder) { TheSdk().decoder = std::move(decoder); }
std::shared_ptr<engine::Texture2D> DecodePicture(const std::vector<uint8_t>& bytes) {
    return TheSdk().decoder ? TheSdk().decoder(bytes) : nullptr;
}

// What the ad's callbacks reach: they may outlive the ad object (a load answered after it was
// destroyed), so they find it through here and do nothing once it is gone.
struct FullScreenAd::State {
    FullScreenAd* owner = nullptr;
    AdFormat format = AdFormat::Interstitial;
    std::optional<Creative> creative;
    uint64_t load = 0;  // number of the load that counts
    engine::ObjectRef<AdScreen> screen;
};

FullScreenAd::FullScreenAd(std::string unitId, AdFormat format)
    : state_(std::make_shared<State>()), unitId_(std::move(unitId)) {
    state_->owner = this;
    state_->format = format;
}

FullScreenAd::~FullScreenAd() {
    Destroy();
    // A callback that has locked the state can keep it alive past this object, so the pointer back
    // must be cleared.
    state_->owner = nullptr;
}

void FullScreenAd::LoadAd(const AdRequest&) {
    // Each answer carries the number of its request. If a second LoadAd makes the count 2 while
    // the first is pending, the answer numbered 1 is dropped.
    const uint64_t load = ++state_->load;
    state_->creative.reset();
    AdNetwork* network = MobileAds::network();
    std::weak_ptr<State> weak = state_;
    auto done = [weak, load](std::optional<Creative> creative, std::string error) {
        auto state = weak.lock();
        if (!state || !state->owner || state->load != load) return;
        if (!creative) {
            engine::LogWarning("ads: " + state->owner->unitId() + " failed to load: " + error);
            state->owner->OnAdFailedToLoad.Invoke(AdError{error});
            return;
        }
        // Stored before the event, so a handler may call Show at once.
        state->creative = std::move(creative);
        state->owner->OnAdLoaded.Invoke();
    };
    // This failure is raised inside LoadAd itself, so handlers must be subscribed before the call.
    if (!network) return done(std::nullopt, "the ad layer is not initialised");
    network->Load(unitId_, state_->format, std::move(done));
}

bool FullScreenAd::IsLoaded() const { return state_->creative.has_value(); }
bool FullScreenAd::isShowing() const { return static_cast<bool>(state_->screen); }

void FullScreenAd::Show() {
    // A new creative may be loaded while the screen is up, but it waits: Show does nothing until
    // that screen has closed.
    if (!state_->creative || state_->screen) return;
    // Taken out of the state before any event, so IsLoaded is already false when OnAdOpening runs.
    // The hook below keeps its own copy for the reports.
    Creative creative = std::move(*state_->creative);
    state_->creative.reset();
    AdNetwork* network = MobileAds::network();
    if (network) network->Report(creative, "impression");
    OnAdOpening.Invoke();
    std::weak_ptr<State> weak = state_;
    const double seconds = state_->format == AdFormat::Rewarded ? MobileAds::timings.rewardedSeconds
                                                                : MobileAds::timings.interstitialSkipSeconds;
    AdScreen::Hooks hooks;
    hooks.completed = [weak, creative] {
        auto state = weak.lock();
        // The completion is reported even if the ad object is gone; the reward is reported only
        // after a live owner's Completed() has run. The network is looked up each time, as it may
        // have been replaced or reset since Show.
        if (auto* n = MobileAds::network()) n->Report(creative, "completion");
        if (!state || !state->owner) return;
        state->owner->Completed();
        if (state->format == AdFormat::Rewarded)
            if (auto* n = MobileAds::network()) n->Report(creative, "reward");
    };
    hooks.leaving = [weak] {
        auto state = weak.lock();
        if (state && state->owner) state->owner->OnAdLeavingApplication.Invoke();
    };
    hooks.closed = [weak] {
        auto state = weak.lock();
        if (!state) return;
        // Cleared before the event, so a handler sees isShowing() as false and can show the next
        // creative.
        state->screen.reset();
        if (state->owner) state->owner->OnAdClosed.Invoke();
    };
    state_->screen = AdScreen::Open(creative, seconds, std::move(hooks));
}

void FullScreenAd::Destroy() {
    // Moves the count on so that a pending answer no longer matches.
    ++state_->load;
    state_->creative.reset();
    if (AdScreen* screen = state_->screen.get()) screen->Dismiss();
    state_->screen.reset();
}

// The reward is the default one, 1 of "chips", whatever the creative.
void RewardedAd::Completed() { OnUserEarnedReward.Invoke(Reward{}); }

}  // namespace sicbo::ads
