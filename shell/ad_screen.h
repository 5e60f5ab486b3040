#pragma once
// The full-screen ad on its own overlay canvas above every screen, modal while it is up:
// the creative's picture and title, a "PLAY NOW" button to its store page, a countdown, and
// the close button. An interstitial's close reads "SKIP" and appears when its countdown
// ends; a rewarded ad's close ("X") is there from the start and reads "CLOSE" once its
// countdown has ended. The countdown runs on real time while the ad is up.
//
// Objects (for the players and tests that tap them): "AdScreen" (root), "AdPicture",
// "AdTitle", "AdCountdown", "AdInstall", "AdClose".
#include <functional>
#include <string>

#include "engine/ui.h"
#include "shell/ad_sdk.h"

namespace sicbo::ads {

class AdScreen : public engine::Modal {
public:
    struct Hooks {
        std::function<void()> completed;  // the countdown ended (once)
        std::function<void()> leaving;    // the store link was followed
        std::function<void()> closed;     // the player closed it (once)
    };

    // Builds and shows the ad; it counts `seconds` down.
    static AdScreen* Open(const Creative& creative, double seconds, Hooks hooks);

    void Update() override;
    void OnBackKey() override;
    // Gone with its scene while up: that is its close.
    void OnDestroy() override;
    // Takes it off the screen without the closed hook.
    void Dismiss();

    double remaining() const { return remaining_; }
    bool completed() const { return completed_; }
    bool closable() const;

private:
    void Close();
    void Refresh();

    AdFormat format_ = AdFormat::Interstitial;
    std::string store_;
    double remaining_ = 0;
    bool completed_ = false;
    bool done_ = false;
    Hooks hooks_;
    engine::Text* countdown_ = nullptr;
    engine::Button* close_ = nullptr;
    engine::Text* closeLabel_ = nullptr;
};

}  // namespace sicbo::ads
