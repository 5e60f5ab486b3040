#pragma once
// The home screen: the header (balance, level, progress, name, picture), the buttons that
// open every panel of the home scene, the bonus countdown, the offline looks of the online
// buttons, the back key and the exit question, the coaching panel, the watch-video entry,
// the friend invitation, the lobby music, the rating pop-up and the return from a table.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "home/button_look.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class HomePanel;
class HomeSceneLobby;
class HomeSceneTournment;
class LoadingScreenbar;
class SinglePlayerLobby;
class SplashLoadingHome;

// What the home screen asks of modules that come later (ads, share sheet, statistics, daily
// tasks, rewards track). An unset hook is skipped.
struct HomeHooks {
    std::function<void()> ShowInterstitialAds;
    std::function<bool()> checkRewarded;      // a rewarded video is loaded
    std::function<void()> ShowRewardedVideo;  // the ad pays the prize and shows the congrats panel
    std::function<void(const std::string& subject, const std::string& text)> Share;
    std::function<void()> RecomputeWinRate;
    std::function<void()> SetDailyTask, SetTodaysActiveTask, SetDailyTaskfromRecord, CheckForTaskComplete;
    std::function<void()> InitilizerewardData;
    std::function<void()> LoginFacebook, LogoutFacebook;
};

class HomeSceneUIHandler : public engine::Behaviour {
public:
    static inline HomeSceneUIHandler* instance = nullptr;
    static inline HomeHooks hooks;

    engine::GameObject* ToastPanel = nullptr;

    HomePanel* rulesPanel = nullptr;
    HomePanel* SpinwheelPanel = nullptr;
    HomePanel* FriendlistPanel = nullptr;
    HomePanel* bounsPanel = nullptr;
    HomePanel* rankingPanel = nullptr;
    HomePanel* settingsPanel = nullptr;
    HomePanel* feedbackPanel = nullptr;
    HomePanel* statisticsPanel = nullptr;
    HomePanel* DailytskPanel = nullptr;
    HomePanel* RewardsPanel = nullptr;
    HomePanel* GiftPanel = nullptr;
    HomePanel* privateRoomPanel = nullptr;
    SinglePlayerLobby* singleplayerpanel = nullptr;
    HomeSceneLobby* multiplayerpanel = nullptr;
    HomeSceneTournment* tournmentPanel = nullptr;

    engine::GameObject* Ratingpopup = nullptr;
    engine::GameObject* couchcasepanel = nullptr;
    engine::GameObject* case1button = nullptr;
    SplashLoadingHome* SplashLoadingscreen = nullptr;
    LoadingScreenbar* loadingscreen = nullptr;
    engine::GameObject* MystryGiftButton = nullptr;
    engine::Image* MultiplayerButton = nullptr;
    engine::Image* SinglePlayerButton = nullptr;
    engine::Image* TournmentButton = nullptr;
    engine::Image* PrivateButton = nullptr;
    engine::GameObject* fbLoginBtn = nullptr;

    engine::Image* giftBtnImage = nullptr;
    std::array<ButtonLook, 2> GiftImageSprite;  // 0 signed in with Facebook, 1 not
    std::array<ButtonLook, 2> TournamentBtnSprite, MultiplayerBtnSprite, PrivateBtnSprite;  // 0 online, 1 offline

    engine::Text* WatchVideotext = nullptr;
    engine::GameObject* watchVideoPanelParent = nullptr;
    engine::GameObject* earnChipsPanel = nullptr;
    engine::GameObject* congratsPanel = nullptr;
    engine::GameObject* failedPanel = nullptr;
    std::array<engine::Text*, 2> RewardAmountDisplay{};

    engine::Text* playerMoneyText = nullptr;
    engine::Text* playerLevelText = nullptr;
    engine::Text* playerNameText = nullptr;
    engine::Image* playerLvlPrg = nullptr;
    engine::Image* playerImage = nullptr;
    engine::Image* playerlvlforstats = nullptr;
    engine::Image* playerimageforstats = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> AvtarSprite;

    engine::Text* bounstext = nullptr;
    engine::Image* bounsButtonImage = nullptr;  // the image of the label's parent
    std::array<ButtonLook, 2> BounsSprite;      // 0 ready, 1 waiting
    engine::Text* fbBounsText = nullptr;

    bool playlobbymusic = false;
    int32_t bounsHoursOffset = 2;
    bool setBonusSprite = false;
    bool spriteset = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    void OnUIButtonClick(const std::string& btnName);
    void UpdateSceneUI();
    void goBack();
    void DailytaskCheckAndSet();
    void SetBonusSprite();
    void AfterSplashLoad();
    bool RatinglvlCheck();
    void Case1update(const std::string& choice);
    void CloseWatchVideo();
    // A watched video paid `reward`: the home music check again, the prize on the success
    // panel, which replaces the offer.
    void ShowVideoReward(int64_t reward);
    void SpinNotAvailabletoast();
    void MysteryNotAvailabletoast();
    // A toast in the home toast panel.
    void Toast(const std::string& text, float seconds);

    // Whether the online buttons show their offline look now (the 3 s loop sets it).
    bool offlineLook() const { return offlineLook_; }
    bool BonusReady() const;

private:
    engine::Routine LobbyButtonLook();
    engine::Routine ProfilePicture();
    engine::Routine WatchVideo();
    engine::Routine Invite();
    void ClearPicture();
    void LobbyMusic();
    void Show(engine::GameObject* go, bool on);
    bool offlineLook_ = false;
    bool offlineDialogShown_ = false;
    int pictureRequest_ = 0;
};

}  // namespace sicbo
