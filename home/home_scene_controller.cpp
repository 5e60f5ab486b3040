/*
 * Start() subscribes to valid_info and launches three independent coroutines, for registration,
 * player info and the splash limit. The player info loop opens the socket when needed and keeps
 * sending; a valid_info reply marks the player as known, refills the connection count and closes
 * the splash. The loops look up the socket and web API singletons again each round, so either may
 * be absent for a while.
 */
#include "home/home_scene_controller.h"

#include "home/home_messages.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"
#include "single/session_upload.h"
#include "webapi/core_web_api.h"

namespace sicbo {
namespace {

bool SocketOpen() { return CoreWebSocket::instance && CoreWebSocket::instance->IsConnectionOpen(); }

}  // namespace

void HomeSceneController::Awake() { instance = this; }

void HomeSceneController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void HomeSceneController::Start() {
    // Subscribed before PlayerInfoLoop starts, so a reply to its first message finds the handler.
    ServerResponseHandler::SubscribeResponse("valid_info",
                                             OnServerResponse::Bind(this, &HomeSceneController::OnValidInfo));
    StartCoroutine(RegistrationRetry());
    StartCoroutine(PlayerInfoLoop());
    // One upload on every arrival, so the account learns what the last visit (or the last run,
    // closed at a table) left in the profile.
    UploadUserSession();
    StartCoroutine(SplashWatchdog());
}

void HomeSceneController::SendPlayerInfo() {
    if (SocketOpen()) CoreWebSocket::instance->SendPlayerInfo();
}

void HomeSceneController::OnValidInfo(const std::string&) {
    GameVar::PlayerInfoSet = true;
    // PlayerInfoLoop counts an open socket as usable only while this is above 0.
    if (auto* socket = CoreWebSocket::instance) socket->ServerConnectCount = 20;
    if (splash && splash->gameObject()->activeInHierarchy()) splash->CloseLoading();
}

engine::Routine HomeSceneController::RegistrationRetry() {
    while (LocalPlayer::serverID.empty()) {
        if (auto* api = CoreWebAPI::instance) co_await api->RigsterUser();
        co_await engine::WaitForSecondsRealtime{3};
    }
}

engine::Routine HomeSceneController::PlayerInfoLoop() {
    for (;;) {
        if (!GameVar::isConneccted) {
            co_await engine::WaitForSecondsRealtime{2};
            continue;
        }
        auto* socket = CoreWebSocket::instance;
        if (SocketOpen() && socket->ServerConnectCount > 0) {
            SendPlayerInfo();
        } else {
            // An attempt already under way is left alone. After 4 s the info is sent if the socket
            // has opened; SendPlayerInfo() checks that itself. Such a round takes 6 s in all,
            // against 2 s for a working link.
            if (socket && !socket->IsConnecting()) socket->ConnectToServer();
            co_await engine::WaitForSecondsRealtime{4};
            SendPlayerInfo();
        }
        co_await engine::WaitForSecondsRealtime{2};
    }
}

engine::Routine HomeSceneController::SplashWatchdog() {
    co_await engine::WaitForSecondsRealtime{30};
    // OnValidInfo may have closed the splash already, and then no dialog appears.
    if (!splash || !splash->gameObject()->activeInHierarchy()) co_return;
    splash->CloseLoading();
    if (auto* fx = GeneralFX::instance)
        fx->ShowNonDestroyDialog(GameVar::isConneccted ? home_messages::kSplashOnline : home_messages::kSplashOffline,
                                 [] {});
}

}  // namespace sicbo
