#pragma once
// The game's social sign-in: the player signs in with the social network in the browser and
// the game gets the network's name, friends and picture for the player, and links the
// device's profile to the server account of that social id (CoreWebAPI::CheckServerHasFBID).
//
// Sign-in is OAuth 2.0 for native apps: the game listens on a loopback port
// (engine::LoopbackListener), opens the network's login page (`social.authorizeUrl`) in the
// browser (`social.browser`, xdg-open unless set, run with the address as its one argument,
// never through a shell) with the loopback address and a PKCE S256 challenge, takes the code
// the page redirects with, and exchanges it with its verifier at `social.tokenUrl`. The
// access token is the "signed-in user" of the network: kept in the preference store
// (kAccessTokenPref, never logged) across starts and handed to the web API client for the
// account check. Graph requests go to `social.graphUrl` with "Authorization: Bearer".
#include <functional>
#include <memory>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class LoopbackListener;
}

namespace sicbo {

// What sign-in asks of screens and services of other modules; an unset hook is skipped.
struct CoreFacebookHooks {
    std::function<void(const std::string&, float)> ShowHomeToast;  // text, seconds
    std::function<void()> UpdateSceneUI;                           // refresh of the home screen
    std::function<void()> UpdateSettingsUI;                        // refresh of the settings panel
    std::function<void()> CloseGameConnection;                     // the game-server socket
};

class CoreFacebook : public engine::Behaviour {
public:
    static inline CoreFacebook* instance = nullptr;
    static inline CoreFacebookHooks hooks;
    static constexpr const char* kAccessTokenPref = "social_accesstoken";
    // Opens an address in the player's browser; false when it could not be started. Unset:
    // the `social.browser` program. The driver and the tests set it to act as the browser.
    static inline std::function<bool(const std::string& url)> openBrowser;

    CoreFacebook();
    ~CoreFacebook() override;
    void Awake() override;
    void OnDestroy() override;

    void InitFacebookSDK();
    void LoginFacebook();
    void LogoutFacebook();
    // The Graph's "/me/friends" reply text to callBack; never called without a signed-in user.
    void GetPlayerFriendsData(std::function<void(const std::string& reply)> callBack);
    // The friend list into LocalPlayer::friends; `loaded`, when given, once it is there (never
    // when no list came).
    void GetPrivateFriendData(std::function<void()> loaded = nullptr);
    void FacebookPostShare();

    bool initialised() const { return initialised_; }
    // The network has a signed-in user (an access token is held).
    static bool HasUser();
    // A sign-in is waiting for the browser.
    bool signingIn() const { return listener_ != nullptr; }
    // The sign-out routine has not ended yet.
    bool signingOut() const { return signingOut_; }

    // The PKCE pair of a sign-in: 43 random characters and their S256 challenge.
    struct Pkce {
        std::string verifier, challenge;
    };
    static Pkce NewPkce();

private:
    engine::Routine SignIn();
    engine::Routine AskName();
    engine::Routine Logout();
    engine::Routine Graph(std::string path, std::function<void(const std::string&)> onReply);
    void OnLogin(const std::string& userId);

    bool initialised_ = false;
    bool signingOut_ = false;
    std::unique_ptr<engine::LoopbackListener> listener_;
};

}  // namespace sicbo
