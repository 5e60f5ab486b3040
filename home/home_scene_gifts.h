#pragma once
// The friends-and-gifts panel of the home scene: the player's social friends, each with a
// button to send chips and one to ask for them; the gifts received, each to collect or ignore,
// and a request to answer with a gift. Gifts are records of the web API addressed by social
// ids; the friends come from the social network.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "home/button_look.h"
#include "home/home_panel.h"
#include "player/records.h"
#include "webapi/gift_amounts.h"
#include "webapi/records.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace sicbo {

class HomeSceneGifts : public HomePanel {
public:
    static inline HomeSceneGifts* Instance = nullptr;
    static constexpr const char* kNotEnough = "Couldn't send gift. You don't have enough money!";
    static constexpr const char* kSent = "Gift has been sent to your friend.";
    static constexpr const char* kAsked = "Gift request has been sent to ";
    static constexpr double kRefreshSeconds = 25.0;  // the received list while the panel is shown
    static constexpr double kAfterConsume = 0.4;     // from a consume to the list's reload
    static constexpr size_t kMaxFriendRows = 5000;   // a friend list of the social network at most
    // The amounts of the gift buttons.
    static constexpr const auto& kAmounts = webapi::kGiftAmounts;
    // The social network's friend list: its reply text to the callback (the app joins it to the
    // social sign-in; unset, the list stays empty).
    static inline std::function<void(std::function<void(const std::string& reply)>)> FriendList;

    engine::Text* balanceamount = nullptr;
    engine::GameObject* friendBlock = nullptr;  // template of a friend row
    engine::GameObject* contentPage = nullptr;  // the friend rows; its grandparent is the list's scroll view
    engine::GameObject* giftsPage = nullptr;    // one button per amount
    engine::GameObject* sendPage = nullptr;
    engine::GameObject* recvPage = nullptr;
    engine::Image* TabImage = nullptr;      // the friends tab's picture
    engine::Image* RecvTabImage = nullptr;  // the received tab's, in the other look
    std::array<ButtonLook, 2> TabSprite;    // 0 friends tab, 1 received tab
    engine::GameObject* RecievContainer = nullptr;
    engine::GameObject* RecievedGiftObject = nullptr;  // template of a received-gift row

    std::string targetFriendFBID, targetFriendName;
    std::vector<webapi::GiftsPayload> recievedGifts;

    void Awake() override;
    void OnDestroy() override;
    void Display() override;
    void Hide() override;

    void OnUIButtonClick(const std::string& btnName);
    void OnSendButtonClick(const std::string& friendFBID);
    void OnGiftAskButtonclick(const std::string& FriendFBID, const std::string& FriendName);
    void OnGiftButtonClick(int32_t value);
    void OnGiftCollectButtonClick(const std::string& giftid, const std::string& value);
    void OnGiftIgnorebuttonClick(const std::string& giftId);
    void OnSendButtonClickInRecieve(const std::string& TargetFriendId, const std::string& giftid);

    // The friend rows the last friend list built.
    const std::vector<PlayerFriend>& friends() const { return friends_; }

private:
    engine::Routine RefreshReceived(int opening);
    engine::Routine LoadReceivedGifts();
    engine::Routine Consume(std::string giftid, int64_t pay);
    engine::Routine Send(webapi::Gift gift, int64_t chips);
    void SelectTab(bool friendsTab);
    void AskFriends();
    void OnFriendList(const std::string& reply);
    void BuildReceivedRows();
    void ShowFriendList(bool on);
    void ShowBalance();
    void Toast(const std::string& text, float seconds);

    std::vector<PlayerFriend> friends_;
    int opening_ = 0;
};

}  // namespace sicbo
