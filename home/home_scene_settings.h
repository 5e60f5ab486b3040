#pragma once
// The settings panel: the sound, music and reminder switches (profile flags that the sounds,
// the dealer's voice and the reminders read), the social sign-in and sign-out, the links to
// the rules and the feedback screen, the version and the update link.
#include <memory>
#include <string>

#include "home/button_look.h"
#include "home/home_panel.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sicbo {

class HomeSceneSettings : public HomePanel {
public:
    static inline HomeSceneSettings* instance = nullptr;
    static constexpr const char* kOffline = "You are not connected to Internet";

    ButtonLook onSprite, offSprite;
    engine::Image *Sound = nullptr, *notification = nullptr, *fblogout = nullptr, *music = nullptr;
    engine::Text* VersionNo = nullptr;
    engine::GameObject* Loginpop = nullptr;
    ButtonLook LoginImage, LogoutImage;
    engine::GameObject* ApplLoginBtn = nullptr;
    engine::GameObject* toastPanel = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void Display() override;
    void Hide() override;
    void OnUIButtonClick(const std::string& btnName);
    void onFaceBookButtonClick();
    void OnAppleLoginClick() {}
    void oNUpdateBtnClick();
    void UpdateSettingsUI();
};

}  // namespace sicbo
