/*
 * Opens a private table from the home screen in two stages. The gate turns a create press into a
 * friend-list fetch, and the panel then sends the create, or a join by code, over the game
 * server's link and waits for the matching reply. pending_ names the request awaited, and attempt_
 * numbers the waits so that an old time-out or callback can tell it is stale. A granted create
 * stops at the shared code until play is pressed, while a granted join goes straight on. Both end
 * in EnterTable, which loads the table scene.
 */
#include "home/home_scene_private_room.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/scene.h"
#include "engine/ui.h"
#include "home/home_messages.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_ui_handler.h"
#include "home/room_invitations.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"
#include "shell/store_links.h"

namespace sicbo {
namespace {

constexpr const char* kCreate = "create_private_room";
constexpr const char* kJoin = "join_private_room";

// Without a home UI handler the message is dropped.
void PrivateToast(const std::string& text, float seconds) {
    if (auto* home = HomeSceneUIHandler::instance) home->Toast(text, seconds);
}

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

bool Showing(const engine::GameObject* go) { return go && go->activeInHierarchy(); }

}  // namespace

// ---------------------------------------------------------------- the gate

void HomeScenePrivateRoom::Awake() { instance = this; }

void HomeScenePrivateRoom::OnDestroy() {
    // A newer object may have registered itself in Awake already, and its pointer must survive the
    // end of this one.
    if (instance == this) instance = nullptr;
}

void HomeScenePrivateRoom::OnEnable() {
    // A bar assigned beforehand is kept. If the lobby does not exist yet the pointer stays null,
    // which the uses below test for.
    if (!LoadingScreen && HomeSceneLobby::instance) LoadingScreen = HomeSceneLobby::instance->LoadingScreen;
}

// Static, so that the panel's join can ask without a gate object. A closed link refuses this press
// even if the player agrees to reconnect, so the button has to be pressed again once the link is
// open.
bool HomeScenePrivateRoom::Reachable() {
    if (!GameVar::isConneccted) {
        PrivateToast(home_messages::kNotConnected, 2.0f);
        return false;
    }
    if (!home_join::SocketOpen()) {
        home_join::AskToReconnect();
        return false;
    }
    return true;
}

void HomeScenePrivateRoom::OnUIButtonClick(const std::string& btnName) {
    PlayFx("buttonclick");
    std::string name = btnName;
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative values,
    // which would be undefined behaviour.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (name != "create" || waiting_) return;
    if (!Reachable()) return;
    if (!static_cast<bool>(LocalPlayer::isLoggedIn)) {
        if (auto* fx = GeneralFX::instance) fx->ShowNonDestroyDialog(home_messages::kPrivateNeedsFacebook, [] {});
        return;
    }
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
    waiting_ = true;
    const int attempt = ++attempt_;
    StartCoroutine(FriendsTimeout(attempt));
    // The time-out is already running at this point, so with no fetcher set the bar closes again
    // after 10 s.
    if (!fetchFriends) return;
    engine::ObjectRef<HomeScenePrivateRoom> self = this;
    // The answer may come after this object is gone or after its wait was given up. If press 1
    // timed out and press 2 is waiting, a late answer to press 1 carries attempt 1 against
    // attempt_ 2 and starts no create.
    fetchFriends([self, attempt] {
        if (!self || !self->waiting_ || self->attempt_ != attempt) return;
        self->waiting_ = false;
        if (self->logic) self->logic->onCreateBtnClick();
    });
}

engine::Routine HomeScenePrivateRoom::FriendsTimeout(int attempt) {
    co_await engine::WaitForSecondsRealtime{kFriendsTimeoutSeconds};
    // Either a newer press owns the wait now, or the friend list arrived in time.
    if (attempt != attempt_ || !waiting_) co_return;
    waiting_ = false;
    if (LoadingScreen && LoadingScreen->gameObject()->activeInHierarchy()) {
        LoadingScreen->gameObject()->SetActive(false);
        PrivateToast(home_messages::kSomethingWrong, 2.0f);
    }
}

// ---------------------------------------------------------------- the panel

void PrivateRoomLogic::Awake() { instance = this; }

void PrivateRoomLogic::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PrivateRoomLogic::Start() { Subscribe(); }

void PrivateRoomLogic::Subscribe() {
    // Both Start and the first display call this, whichever comes first, and the flag keeps the
    // handlers from being registered twice.
    if (subscribed_) return;
    subscribed_ = true;
    ServerResponseHandler::SubscribeResponse(kCreate, OnServerResponse::Bind(this, &PrivateRoomLogic::OnCreateReply));
    ServerResponseHandler::SubscribeResponse(kJoin, OnServerResponse::Bind(this, &PrivateRoomLogic::OnJoinReply));
}

void PrivateRoomLogic::OnDisplayPrivatePanel() {
    Subscribe();
    isActive = true;
    Show(PrivatePanel, true);
    Show(SelectionPanel, true);
    Show(CreateRoomPanel, false);
    Show(RoomCodeSharepanel, false);
    Show(JoinRoompanel, false);
    // OnCodeShareClick does nothing while this text is empty, so the code of an earlier room
    // cannot be shared from a freshly opened panel.
    if (CodeSharetext) CodeSharetext->text.clear();
    if (BalanceText) BalanceText->text = CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

void PrivateRoomLogic::onCreateBtnClick() {
    Show(CreateRoomPanel, true);
    Show(SelectionPanel, false);
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
    ZuRequest::CreatePrivateRoom create;
    create.chips = {1000, 2000, 5000, 10000};
    create.room_index = 0;
    CoreWebSocket::Send(create);
    // TakeReply accepts a reply just while its type stands here; the time-out empties it after 20
    // s.
    pending_ = kCreate;
    StartCoroutine(ReplyTimeout(++attempt_));
}

void PrivateRoomLogic::onJoinRoomBtnClick() {
    Show(SelectionPanel, false);
    Show(JoinRoompanel, true);
}

void PrivateRoomLogic::OnJoinClick() {
    if (!pending_.empty() || !HomeScenePrivateRoom::Reachable()) return;
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
    // The routine reads pending_ after its wait, so it may start before pending_ is set below.
    StartCoroutine(ReplyTimeout(++attempt_));
    ZuRequest::JoinPrivateRoom join;
    // The code exactly as typed: the server decides what a code is.
    roomCode_ = RoomIdInput ? RoomIdInput->text() : std::string();
    // Typing 1234 asks for room1234, while roomCode_ keeps the bare 1234 for the invitation inbox.
    join.room_name = "room" + roomCode_;
    CoreWebSocket::Send(join);
    pending_ = kJoin;
}

void PrivateRoomLogic::OnCodeShareClick() {
    if (!CodeSharetext || CodeSharetext->text.empty()) return;
    const std::string text = "Play Multiplayer SicBo Live! \n Google Play Store- " + store_links::OwnStorePage() +
                             " \n Join my Private room using code -:" + CodeSharetext->text;
    sharedText_ = text;
    if (HomeSceneUIHandler::hooks.Share)
        HomeSceneUIHandler::hooks.Share("Play SicBo live", text);
    else
        GameVar::LogString("share sheet (stand-in): " + text);
}

void PrivateRoomLogic::onPalyClick() {
    // The create seated the creator already: no join is sent.
    EnterTable();
}

void PrivateRoomLogic::Onback() {
    if (Showing(RoomCodeSharepanel)) {
        // A room made and not entered is given up.
        CoreWebSocket::Send(ZuRequest::DynamicRequest{"leave_room_terminate"});
        GameVar::isBackefromPrivateRoom = false;
    }
    isActive = false;
    Show(PrivatePanel, false);
}

// Decides whether a reply belongs to the request now awaited, and fills the four outputs only when
// it returns true. An unreadable reply leaves pending_ as it is, so the time-out still ends that
// wait.
bool PrivateRoomLogic::TakeReply(const std::string& type, const std::string& raw, bool* success, std::string* msg,
                                 int32_t* index, std::string* code) {
    auto reply = json::FromJson<ZuResponse::SuccessMsgResponse>(raw);
    if (!reply) {
        GameVar::LogString(type + ": the reply does not read; ignored");
        return false;
    }
    if (pending_ != type) {
        // Nobody here waits for it any more (the time-out gave up): a seat it granted goes back.
        GameVar::LogString(type + ": a reply for a request not pending here; ignored");
        if (reply->success) CoreWebSocket::Send(ZuRequest::DynamicRequest{"leave_room_terminate"});
        return false;
    }
    // Cleared for a refusal as well, so the player can try again at once and the running time-out
    // finds nothing to do.
    pending_.clear();
    *success = reply->success;
    *msg = reply->msg;
    *index = reply->room_index;
    *code = reply->room_name;
    return true;
}

void PrivateRoomLogic::Refused(const std::string& msg) {
    HideLoading();
    if (auto* fx = GeneralFX::instance) fx->ShowDialog(msg, [] {});
}

void PrivateRoomLogic::OnCreateReply(const std::string& raw) {
    bool success = false;
    std::string msg, code;
    int32_t index = 0;
    if (!TakeReply(kCreate, raw, &success, &msg, &index, &code)) return;
    Show(CreateRoomPanel, false);
    if (!success) {
        // Back to the choice the create was made from.
        Show(SelectionPanel, true);
        return Refused(msg);
    }
    Show(SelectionPanel, false);
    Show(RoomCodeSharepanel, true);
    if (LoadingShown()) LoadingScreen->CloseLoading();
    if (CodeSharetext) CodeSharetext->text = code;
    // EnterTable passes this code to the invitation inbox when play is pressed.
    roomCode_ = code;
    GameVar::joinedRoomIndex = index;
}

void PrivateRoomLogic::OnJoinReply(const std::string& raw) {
    bool success = false;
    std::string msg, code;
    int32_t index = 0;
    if (!TakeReply(kJoin, raw, &success, &msg, &index, &code)) return;
    // The join panel stays open after a refusal, so the code can be corrected and sent again.
    if (!success) return Refused(msg);
    GameVar::joinedRoomIndex = index;
    EnterTable();
}

bool PrivateRoomLogic::LoadingShown() const {
    return LoadingScreen && LoadingScreen->gameObject()->activeInHierarchy();
}

void PrivateRoomLogic::HideLoading() {
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(false);
}

// Expects joinedRoomIndex and roomCode_ to be set already, by the create reply or by the join and
// its reply. A missing scene is merely logged here; SceneTimeout then tells the player.
void PrivateRoomLogic::EnterTable() {
    if (auto* fx = GeneralFX::instance) fx->StopClip("lobbymusic");
    GameVar::joinedUpperLimit = kRoomLimit;
    GameVar::isBackefromPrivateRoom = true;
    RoomInvitationInbox::SeatedIn(roomCode_);  // its invitations are answered now
    GameVar::PlayerBalance = LocalPlayer::balance;
    if (auto* socket = CoreWebSocket::instance) socket->ServerConnectCount = 30;
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
    const char* scene = home_join::TableScene(InstantiatingTables);
    if (engine::SceneManager::HasScene(scene))
        engine::SceneManager::LoadSceneAsync(scene);
    else
        GameVar::LogString(std::string("private room: no scene ") + scene);
    StartCoroutine(SceneTimeout());
}

engine::Routine PrivateRoomLogic::ReplyTimeout(int attempt) {
    co_await engine::WaitForSecondsRealtime{kReplyTimeoutSeconds};
    // A later request raised attempt_, or the reply has been taken.
    if (attempt != attempt_ || pending_.empty()) co_return;
    pending_.clear();
    // With the bar already gone the request is still given up, but without a message.
    if (!LoadingShown()) co_return;
    HideLoading();
    PrivateToast(home_messages::kCouldNotLoad, 2.0f);
}

engine::Routine PrivateRoomLogic::SceneTimeout() {
    // Still here: the table scene never came.
    co_await engine::WaitForSecondsRealtime{kSceneTimeoutSeconds};
    HideLoading();
    PrivateToast(home_messages::kCouldNotLoad, 2.0f);
}

}  // namespace sicbo
