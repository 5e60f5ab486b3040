#include "app/services.h"

#include <chrono>
#include <thread>

#include "engine/clipboard.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "home/core_admob.h"
#include "home/home_scene_ranking.h"
#include "home/home_scene_settings.h"
#include "home/home_scene_gifts.h"
#include "home/home_messages.h"
#include "home/home_scene_private_room.h"
#include "home/home_scene_ui_handler.h"
#include "home/room_invitations.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/desktop_notifications.h"
#include "shell/general_fx.h"
#include "shell/general_manager.h"
#include "shell/notification_manager.h"
#include "shell/platform_services.h"
#include "shell/text_to_speech.h"
#include "single/session_upload.h"
#include "single/table_fx.h"
#include "social/core_facebook.h"
#include "webapi/core_web_api.h"

namespace sicbo::app {
namespace {

// Starts the client's routines on the client itself, so they outlive the scene that asked.
class WebApiBridge final : public engine::Behaviour, public GuestRegistrationService, public UserSessionUploader {
public:
    void Awake() override {
        PlatformServices::SetGuestRegistration(this);
        SetUserSessionUploader(this);
        // The rewards track's save before every upload writes its records into the profile and
        // saves the profile; with no rewards track yet, the profile's save is what remains.
        CoreWebAPI::hooks.SaveRewardData = [] { LocalPlayer::SaveLocalPlayer(); };
    }
    void OnDestroy() override {
        PlatformServices::SetGuestRegistration(nullptr);
        SetUserSessionUploader(nullptr);
        CoreWebAPI::hooks.SaveRewardData = nullptr;
    }
    // The game ends: the account gets the figures the profile is saved with. This object's quit
    // handler may run before the general manager's, so the chips in play are settled first
    // (settling twice does nothing).
    void OnApplicationQuit() override {
        GeneralManager::SettleChipsInPlay();
        UpdateUserSession();
    }
    void RigsterUser() override {
        if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->RigsterUser());
    }
    void UpdateUserSession() override {
        if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->UpdateUserSession());
    }
};

// The game-server link as start-up sees it, and the player's announcement. This object also
// confirms, in every scene, the traffic that keeps the watchdog from reconnecting: the
// server's "valid_info" answer to the player's information (the home scene sends it every 2 s).
class GameServerBridge final : public engine::Behaviour, public GameServerConnection {
public:
    void Awake() override {
        PlatformServices::SetGameServer(this);
        CoreWebAPI::hooks.SendPlayerInfo = [] {
            if (auto* socket = CoreWebSocket::instance) socket->SendPlayerInfo();
        };
        CoreWebSocket::fetchGameTicket = [] {
            if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->FetchGameTicket());
        };
    }
    void Start() override {
        ServerResponseHandler::SubscribeResponse1("valid_info",
                                                  OnServerResponse::Bind(this, &GameServerBridge::OnValidInfo));
    }
    void OnDestroy() override {
        PlatformServices::SetGameServer(nullptr);
        CoreWebAPI::hooks.SendPlayerInfo = nullptr;
        CoreWebSocket::fetchGameTicket = nullptr;
    }
    bool IsOpen() const override { return CoreWebSocket::instance && CoreWebSocket::instance->IsConnectionOpen(); }
    void Connect() override {
        auto* socket = CoreWebSocket::instance;
        if (socket && !socket->IsConnecting()) socket->CreateAndConnectSocket();
    }

private:
    void OnValidInfo(const std::string&) {
        GameVar::PlayerInfoSet = true;
        if (auto* socket = CoreWebSocket::instance) socket->ServerConnectCount = 20;
    }
};

// Social sign-in: the home screen's buttons reach CoreFacebook, and sign-in and the web API's
// account check reach the home screen, its dialogs and the game-server link.
class SocialBridge final : public engine::Behaviour, public SocialLoginService {
public:
    void Awake() override {
        PlatformServices::SetSocialLogin(this);
        auto* facebook = gameObject()->GetComponent<CoreFacebook>();
        HomeSceneUIHandler::hooks.LoginFacebook = [facebook] { facebook->LoginFacebook(); };
        HomeSceneUIHandler::hooks.LogoutFacebook = [facebook] { facebook->LogoutFacebook(); };
        auto friends = [facebook](std::function<void(const std::string&)> callBack) {
            facebook->GetPlayerFriendsData(std::move(callBack));
        };
        HomeSceneRanking::GetPlayerFriendsData = friends;
        HomeSceneGifts::FriendList = friends;
        HomeScenePrivateRoom::fetchFriends = [facebook](std::function<void()> loaded) {
            facebook->GetPrivateFriendData(std::move(loaded));
        };
        MultiplayerSceneManager3D::fetchFriends = HomeScenePrivateRoom::fetchFriends;
        auto toast = [](const std::string& text, float seconds) {
            if (auto* home = HomeSceneUIHandler::instance) home->Toast(text, seconds);
        };
        auto refresh = [] {
            if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
        };
        auto closeLink = [] {
            if (auto* socket = CoreWebSocket::instance) socket->DisconnectSocket();
        };
        auto refreshSettings = [] {
            auto* home = HomeSceneUIHandler::instance;
            if (auto* settings = home ? dynamic_cast<HomeSceneSettings*>(home->settingsPanel) : nullptr)
                settings->UpdateSettingsUI();
        };
        CoreFacebook::hooks = CoreFacebookHooks{toast, refresh, refreshSettings, closeLink};
        CoreWebAPI::hooks.ShowHomeToast = toast;
        CoreWebAPI::hooks.UpdateSceneUI = refresh;
        CoreWebAPI::hooks.CloseGameConnection = closeLink;
        CoreWebAPI::hooks.ShowDialog = [](const std::string& text) {
            if (auto* fx = GeneralFX::instance) fx->ShowFacebookDialog(text, nullptr);
        };
    }
    // Start-up's initialisation of the social login.
    void Initialize() override { gameObject()->GetComponent<CoreFacebook>()->InitFacebookSDK(); }
    void OnDestroy() override {
        PlatformServices::SetSocialLogin(nullptr);
        HomeSceneUIHandler::hooks.LoginFacebook = nullptr;
        HomeSceneUIHandler::hooks.LogoutFacebook = nullptr;
        HomeSceneRanking::GetPlayerFriendsData = nullptr;
        HomeSceneGifts::FriendList = nullptr;
        HomeScenePrivateRoom::fetchFriends = nullptr;
        MultiplayerSceneManager3D::fetchFriends = nullptr;
        CoreFacebook::hooks = {};
        CoreWebAPI::hooks.ShowHomeToast = nullptr;
        CoreWebAPI::hooks.UpdateSceneUI = nullptr;
        CoreWebAPI::hooks.CloseGameConnection = nullptr;
        CoreWebAPI::hooks.ShowDialog = nullptr;
    }
};

// The desktop's share sheet: the text goes on the clipboard, and a toast says so.
class ClipboardShare final : public engine::Behaviour {
public:
    void Awake() override {
        HomeSceneUIHandler::hooks.Share = [](const std::string&, const std::string& text) {
            const bool copied = engine::Clipboard::SetText(text);
            if (auto* home = HomeSceneUIHandler::instance)
                home->Toast(copied ? home_messages::kSharedToClipboard : home_messages::kClipboardRefused, 3.0f);
        };
    }
    void OnDestroy() override { HomeSceneUIHandler::hooks.Share = nullptr; }
};

// The tables' voice is the TextToSpeech on the same object.
class DealerVoiceBridge final : public engine::Behaviour, public table_fx::DealerVoiceService {
public:
    void Awake() override { table_fx::SetDealerVoice(this); }
    void OnDestroy() override { table_fx::SetDealerVoice(nullptr); }
    void Speak() override {
        if (TextToSpeech* voice = TextToSpeech::instance) voice->Speak();
    }
    void Stop() override {
        if (TextToSpeech* voice = TextToSpeech::instance) {
            voice->StopRoutines();
            voice->StopAudio();
        }
    }
    void StopFetching() override {
        if (TextToSpeech* voice = TextToSpeech::instance) voice->StopRoutines();
    }
};

}  // namespace

void CreateDealerVoice() {
    engine::GameObject* voice = engine::GameObject::Create("TextToSpeech");
    voice->AddComponent<TextToSpeech>();
    voice->AddComponent<DealerVoiceBridge>();
    engine::DontDestroyOnLoad(voice);
}

void CreateAds() {
    engine::GameObject* ads = engine::GameObject::Create("CoreAdmob");
    ads->AddComponent<CoreAdmob>();
    engine::DontDestroyOnLoad(ads);
}

void CreateReminders() {
    engine::GameObject* reminders = engine::GameObject::Create("NotificationManager");
    auto* desktop = reminders->AddComponent<DesktopNotifications>();
    reminders->AddComponent<NotificationManager>()->package = desktop;
    engine::DontDestroyOnLoad(reminders);
}

void FinishSessionUploads(double seconds) {
    using Clock = std::chrono::steady_clock;
    engine::Engine::SetRenderCallback(nullptr);
    const auto start = Clock::now();
    auto last = start;
    while (CoreWebAPI::instance && CoreWebAPI::instance->uploadsInFlight() > 0 &&
           std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto now = Clock::now();
        engine::Engine::Tick(std::chrono::duration<double>(now - last).count());
        last = now;
    }
}

void CreatePersistentServices() {
    engine::GameObject* root = engine::GameObject::Create("CoreWebAPI");
    root->AddComponent<CoreWebAPI>();
    root->AddComponent<WebApiBridge>();
    root->AddComponent<CoreFacebook>();
    root->AddComponent<SocialBridge>();
    root->AddComponent<ClipboardShare>();
    engine::DontDestroyOnLoad(root);

    engine::GameObject* link = engine::GameObject::Create("CoreWebSocket");
    link->AddComponent<CoreWebSocket>();
    link->AddComponent<GameServerBridge>();
    link->AddComponent<RoomInvitationInbox>();  // invitations heard in every scene
    engine::DontDestroyOnLoad(link);

    CreateDealerVoice();
    CreateReminders();
    CreateAds();
}

}  // namespace sicbo::app
