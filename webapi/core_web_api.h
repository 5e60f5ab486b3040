#pragma once
// The game's one client of the web API. It lives on the object that survives every scene,
// keeps the internet check running (GameVar::isConneccted), and offers one routine per
// operation; callers start them (on this behaviour, so they outlive a scene change) and may
// wait for them:
//
//   auto* api = CoreWebAPI::instance;
//   api->StartCoroutine(api->UpdateUserSession());
//   co_await api->OtherUserData(id, [] { /* GameVar::PlayerData is filled */ });
//
// Failed requests are not reported to the player: the state they would change stays.
//
// Access: registration gives the account a secret key, kept in the preference store under
// "webapi_accountkey" (never logged). Requests that touch the player's own data send it as
// "Authorization: Bearer <key>". A social sign-in also sends the social network's access
// token ("X-Social-Token") so that the server can check the player holds that account.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "webapi/records.h"

namespace engine {
class WebRequest;
}

namespace sicbo {

// What the client asks of screens that belong to later modules; each module sets its own.
// An unset hook is skipped.
struct CoreWebAPIHooks {
    std::function<void()> SaveRewardData;                // rewards track -> the profile's reward texts
    std::function<void()> ReloadRewardData;              // GetRewardData and the rewards panel's InitilizerewardData
    std::function<void()> UpdateSceneUI;                 // refresh of the home screen
    std::function<void(const std::string&)> ShowDialog;  // one OK, removed after its usual time
    std::function<void(const std::string&, float)> ShowHomeToast;  // text, seconds
    std::function<void()> CloseGameConnection;                     // the game-server socket
    std::function<void()> SendPlayerInfo;                          // the home scene's player info to the game server
    std::function<void(const webapi::DashboardHeader&)> OnSocialRankeingLeaderBoard;
    std::function<void(const webapi::DashboardHeader&)> OnSocialTournmentRankeingLeaderBoard;
};

class CoreWebAPI : public engine::Behaviour {
public:
    static inline CoreWebAPI* instance = nullptr;
    static inline CoreWebAPIHooks hooks;
    static constexpr const char* kAccountKeyPref = "webapi_accountkey";
    // A board answer longer than this is refused unread (a board of the server's 100 rows,
    // each with its statistics, is some 150 KiB).
    static constexpr size_t kMaxBoardReplyBytes = 1 << 20;

    CoreWebAPI();
    bool isStaging;  // scene setting: which base address to use (default: webapi.useStaging)

    std::vector<webapi::GiftsPayload> RecievGift;   // gifts last received
    std::vector<webapi::FeedbackPayload> chatlist;  // the feedback history

    // Copies of the endpoint addresses, taken from WebUrls when the client is created.
    std::string usercreate, urlUpdateSession, urlDashboard, urlGetServerID, urlCheckAppleId, urlSendGift,
        urlReceivedGifts, urlConsumeGift, urlFeedback, urlFeedbackChat, urlSocialLeaderboard,
        urlGetTournmentLeaderboard, urlGetTournmentSocialboard, urlGEtOtherplayerData, urlForPRofile, urlForPing,
        urlGameTicket;

    void Awake() override;
    void OnDestroy() override;

    engine::Routine RigsterUser();
    engine::Routine UpdateUserSession();
    // Session uploads sent and not yet answered (the game's end waits a moment for them).
    int uploadsInFlight() const { return uploadsInFlight_; }
    engine::Routine Update_Player_Info();
    engine::Routine CheckServerHasFBID();
    engine::Routine CheckServerHasAppleId();
    engine::Routine UpdateDashboard(std::function<void(const webapi::DashboardHeader&)> callBackSuccess);
    engine::Routine TournmentLeaderboard(std::function<void(const webapi::DashboardHeader&)> callBackSuccess);
    // FbList: a JSON array of texts, e.g. ["1","2"].
    engine::Routine GetFaceBookLeaderboard(std::string FbList);
    engine::Routine GetTournmentSocialLeaderboard(std::string FbList);
    // The gift goes with the player's social token (the server asks the network whether the
    // receiver is a friend). onRefused(the server's message) when the server answered with a
    // refusal, which stores nothing; no answer at all calls nothing (the gift may be stored).
    engine::Routine SendFriendGift(webapi::Gift gift, std::function<void(const std::string&)> onRefused = nullptr);
    engine::Routine GetReceivedGifts(std::string userID);
    // done(true) only when the server handed the gift over (this call consumed it).
    engine::Routine ConsumeGift(std::string comsumedGiftID, std::function<void(bool)> done = nullptr);
    // done(true) once the server has stored the message, done(false) on any failure.
    engine::Routine SubmitFeekback(std::string feedbackMessage, std::function<void(bool)> done = nullptr);
    engine::Routine FeedbackAllMessage();
    engine::Routine OtherUserData(std::string otheruserid, std::function<void()> OndataRecieve);
    // A game ticket for the player's account (key required) into LocalPlayer::gameTicket; the
    // player's information then goes to the game server at once (hooks.SendPlayerInfo).
    engine::Routine FetchGameTicket();
    engine::Routine CheckNetwork();
    engine::Routine CheckInternetConnectivity();

    // The social network's access token of the signed-in player (memory only), sent with the
    // sign-in check. The social sign-in wrapper sets it after each login or token refresh.
    static void SetSocialAccessToken(std::string token);
    // The account key kept for the registered account ("" before registration).
    static std::string AccountKey();

private:
    int uploadsInFlight_ = 0;
    bool uploadSending_ = false;
    int accountChecking_ = 0;  // account checks on their way (CheckServerAccount)
    engine::Routine ProbeLoop();
    engine::Routine CheckServerAccount(std::string url, std::string dialogText);
    engine::Routine GlobalBoard(std::string url, std::function<void(const webapi::DashboardHeader&)> callBack);
    engine::Routine SocialBoard(std::string url, std::string FbList, bool tournament);
    void WithAccountKey(engine::WebRequest& request) const;

    bool registering_ = false;
    bool probing_ = false;
};

}  // namespace sicbo
