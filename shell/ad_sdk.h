#pragma once
// The game's ad layer, shaped as a mobile ad SDK: initialise, ad objects per unit that load,
// say whether they are loaded, show full screen and raise their events on the main thread.
// Where the creatives come from is an AdNetwork; the default is the operator's own house ads
// (shell/house_ad_network.h), served by the web API.
//
// An interstitial shows the creative with a skip button that appears after
// ads.interstitialSkipSeconds; a rewarded ad shows it with a visible countdown of
// ads.rewardedSeconds and a close button from the start. Its earned-reward event fires once,
// when the countdown completes while the ad is on screen; closing it earlier earns nothing.
// Each ad shows once: after its show it is no longer loaded, and a new one must be loaded.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"

namespace engine {
class Texture2D;
}

namespace sicbo::ads {

enum class AdFormat { Interstitial, Rewarded };

struct AdRequest {};  // the default request: no targeting
struct AdError {
    std::string message;
};
struct Reward {
    std::string type = "chips";
    double amount = 1;
};

// A creative ready to show: what the player sees and the token its events are reported with.
struct Creative {
    AdFormat format = AdFormat::Interstitial;
    std::string unit, title, store, view;
    std::shared_ptr<engine::Texture2D> picture;
};

// Where ads come from. Load completes on the main thread, once: with a creative, or with
// nullopt and the reason. Report tells the network what became of a shown creative
// ("impression", "completion", "reward"); it answers nothing and may fail silently.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    using Loaded = std::function<void(std::optional<Creative>, std::string error)>;
    virtual void Load(const std::string& unit, AdFormat format, Loaded done) = 0;
    virtual void Report(const Creative& creative, const std::string& event) = 0;
};

// How long the full-screen ads wait (real seconds; the settings, bounded).
struct AdTimings {
    double interstitialSkipSeconds = 5;  // 0 to 30
    double rewardedSeconds = 15;         // 1 to 60
    static AdTimings FromSettings();
};

class MobileAds {
public:
    // Makes the network ready (the house ads of the settings unless one was set) and runs
    // `done` at once on the main thread.
    static void Initialize(std::function<void()> done);
    static bool initialized();
    static void SetNetwork(std::shared_ptr<AdNetwork> network);
    static AdNetwork* network();
    static AdTimings timings;
    // Forgets the network and the initialisation (tests).
    static void Reset();
};

// Turns a downloaded picture into a texture, nullptr when it does not decode; the front end
// registers one (render/ decodes PNG and JPEG). Without one no house creative loads.
using PictureDecoder = std::function<std::shared_ptr<engine::Texture2D>(const std::vector<uint8_t>& bytes)>;
void SetPictureDecoder(PictureDecoder decoder);
std::shared_ptr<engine::Texture2D> DecodePicture(const std::vector<uint8_t>& bytes);

class FullScreenAd {
public:
    FullScreenAd(std::string unitId, AdFormat format);
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    engine::Event<> OnAdLoaded;
    engine::Event<AdError> OnAdFailedToLoad;
    engine::Event<> OnAdOpening;
    engine::Event<> OnAdClosed;
    engine::Event<> OnAdLeavingApplication;  // the player followed the creative's store link

    // Asks the network for a creative (a load already on its way is replaced).
    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Shows the loaded creative full screen; nothing without one.
    void Show();
    // Takes the ad off the screen without its closed event and ends any load; the object
    // stays, empty.
    void Destroy();
    bool isShowing() const;
    const std::string& unitId() const { return unitId_; }

    struct State;

protected:
    virtual void Completed() {}
    std::shared_ptr<State> state_;

private:
    std::string unitId_;
};

class InterstitialAd : public FullScreenAd {
public:
    explicit InterstitialAd(std::string unitId) : FullScreenAd(std::move(unitId), AdFormat::Interstitial) {}
};

class RewardedAd : public FullScreenAd {
public:
    explicit RewardedAd(std::string unitId) : FullScreenAd(std::move(unitId), AdFormat::Rewarded) {}
    engine::Event<Reward> OnUserEarnedReward;

protected:
    void Completed() override;
};

}  // namespace sicbo::ads
