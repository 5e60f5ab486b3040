/*
 * Shows the multiplayer rooms as a list of bars and takes a tap on one through to the table scene.
 * While the panel is displayed, a loop asks the server for the rooms every three seconds; the
 * reply replaces the stored list and the bars are rebuilt from it, so a bar's index is a position
 * in that list. A tap checks the connection and the balance, sends the join and starts a time-out;
 * the reply and the time-out then compete over the pending room name, and whichever comes first
 * clears it. Quick play opens the same panel and joins the first room by the same path.
 */
#include "home/home_scene_lobby.h"

#include <utility>

#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "home/home_messages.h"
#include "home/home_scene_controller.h"
#include "home/home_scene_ui_handler.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/records.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"
#include "webapi/core_web_api.h"

namespace sicbo {

namespace home_join {

const char* TableScene(bool viaSplash) { return viaSplash ? "MultiplayerScene3DSplash" : "MultiplayerScene3D"; }

bool SocketOpen() { return CoreWebSocket::instance && CoreWebSocket::instance->IsConnectionOpen(); }

// Does nothing while a connection attempt is already running, so repeated presses don't start a
// second one.
void Reconnect() {
    auto* socket = CoreWebSocket::instance;
    if (socket && !socket->IsConnecting()) socket->ConnectToServer();
}

void AskToReconnect() {
    if (auto* fx = GeneralFX::instance) fx->ShowDialog(home_messages::kReconnect, [] { Reconnect(); });
}

// The socket is looked up when the callback runs, not when the dialog opens, so one that went away
// in between is skipped.
void DialogThenAnnounce(const std::string& text) {
    if (auto* fx = GeneralFX::instance)
        fx->ShowDialog(text, [] {
            if (auto* socket = CoreWebSocket::instance) socket->SendPlayerInfo();
        });
}

}  // namespace home_join

namespace {

const engine::Color kOpenLabel(0.91f, 0.84f, 0.30f, 1.0f);
const engine::Color kLockedLabel(0.65f, 0.65f, 0.65f, 1.0f);

void Colour(engine::Text* label, engine::Color c) {
    if (label) label->color = c;
}
void SetText(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

void AnnounceAgain() {
    if (auto* controller = HomeSceneController::instance) controller->SendPlayerInfo();
}

void HomeToast(const std::string& text, float seconds) {
    if (auto* home = HomeSceneUIHandler::instance) home->Toast(text, seconds);
}

}  // namespace

// ---- one bar ----

void MultiplayerLobbyBar::SetRoomBar(const std::string& Tableno, const std::string& RoomName,
                                     const std::string& RoomMaxLimit, const std::string& RoomMaxPlayer,
                                     const std::string& buttonText, int32_t Barstatus, bool isConnected) {
    // Status 0 is an open room, 1 a locked one and 2 a full one. Any other value leaves the
    // sprites, label colours and join face as they were, while the texts below are still filled
    // in.
    if (Barstatus == 0) {
        RoomBarSprites[0].ApplyTo(roombar);
        if (ButtonText) ButtonText->gameObject()->SetActive(false);
        JoinSprites[0].ApplyTo(joindummy);
        if (joindummy) joindummy->color.a = 1.0f;
        for (engine::Text* t : {tableNo, tablelimit, TableName}) Colour(t, kOpenLabel);
    } else if (Barstatus == 1 || Barstatus == 2) {
        RoomBarSprites[static_cast<size_t>(Barstatus)].ApplyTo(roombar);
        if (ButtonText) {
            ButtonText->gameObject()->SetActive(true);
            ButtonText->text = Barstatus == 2 ? "FULL" : buttonText;
        }
        JoinSprites[1].ApplyTo(joindummy);
        // The join face is made transparent rather than deactivated, so the button label shows in
        // its place; the loop below gives its captions the same alpha.
        if (joindummy) joindummy->color.a = 0.0f;
        for (engine::Text* t : {tableNo, tablelimit, TableName}) Colour(t, kLockedLabel);
    }
    // The join face's own caption fades with it.
    if (joindummy)
        for (engine::Text* caption : joindummy->gameObject()->GetComponentsInChildren<engine::Text>())
            caption->color.a = joindummy->color.a;
    // Without a connection the name, limit and player count give way to placeholders, so old
    // figures don't pass for live ones. The table number stays.
    SetText(TableName, isConnected ? RoomName : home_messages::kWaitingForConnection);
    SetText(tablelimit, isConnected ? RoomMaxLimit : "----");
    SetText(TablePlayers, isConnected ? RoomMaxPlayer : "-/-");
    SetText(tableNo, Tableno);
    try {
        // Bars are numbered from 1 and the room list from 0: "3" gives index 2. Text that is no
        // number throws and gives -1, which JoinRoom refuses as out of range.
        roomIndex_ = std::stoi(Tableno) - 1;
    } catch (...) {
        roomIndex_ = -1;
    }
    if (JoinButton) {
        const int index = roomIndex_;
        // The handler captures the index by value and finds the lobby at the time of the tap, so
        // it depends on neither this bar nor a lobby that is gone. Each call adds a subscription,
        // so a bar should be set up once; AddBar does so on a fresh clone.
        JoinButton->onClick.Subscribe([index] {
            if (auto* lobby = HomeSceneLobby::instance) lobby->RoomjoinClick(index);
        });
    }
}

// Swaps the pointers copied from the template for the clone's own widgets. Otherwise filling in
// one bar would write to the template's widgets. A new widget field needs a line here too.
void MultiplayerLobbyBar::OnCloned(const engine::CloneMap& map) {
    roombar = map.MapAs(roombar);
    joindummy = map.MapAs(joindummy);
    for (engine::Text** t : {&ButtonText, &TableName, &tableNo, &tablelimit, &TablePlayers}) *t = map.MapAs(*t);
    JoinButton = map.MapAs(JoinButton);
}

// ---- the lobby ----

void HomeSceneLobby::Awake() { instance = this; }

void HomeSceneLobby::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Must run before the first request goes out, since these subscriptions bring the list and the
// join replies to this object.
void HomeSceneLobby::InatializeMultiplayer() {
    ServerResponseHandler::SubscribeResponse("join_static_room",
                                             OnServerResponse::Bind(this, &HomeSceneLobby::OnJoinReply));
    ServerResponseHandler::SubscribeResponse("static_lobby_info",
                                             OnServerResponse::Bind(this, &HomeSceneLobby::OnLobbyInfo));
}

void HomeSceneLobby::Display() {
    if (Balance) Balance->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
    JoinRoomClicked = false;
    HomePanel::Display();
    // The placeholder bar goes up before the loop starts, so the loop's first redraw replaces it
    // and not the other way round.
    resetLobby();
    // Stops the loop of an earlier Display, so that showing the panel twice doesn't leave two
    // loops asking.
    StopCoroutine(activity_);
    activity_ = StartCoroutine(ActivityLoop());
    AnnounceAgain();
}

void HomeSceneLobby::Hide() {
    isActive = false;
    StopCoroutine(activity_);
    // The closing sound is skipped when the flag set by EnterTable is up, as the panel is then not
    // being closed by the player.
    if (!GameVar::isBackFromMultiplayer)
        if (auto* fx = GeneralFX::instance) fx->PlayClip("close_button_sound");
    HomePanel::Hide();
}

engine::Routine HomeSceneLobby::ActivityLoop() {
    for (;;) {
        if (home_join::SocketOpen()) {
            // The answer arrives in OnLobbyInfo, which redraws the bars; nothing is redrawn here.
            CoreWebSocket::Send(ZuRequest::DynamicRequest{"static_lobby_info"});
        } else if (!LocalPlayer::serverID.empty()) {
            // With the socket closed, the last list is drawn again, now with the waiting
            // placeholders in its bars.
            SetRoomsInfo();
        } else {
            // With neither a socket nor a server id the player is registered first. The name is
            // built after the wait so that it uses the id as it stands then. While the id stays
            // empty, each pass comes through here again.
            if (auto* api = CoreWebAPI::instance) co_await api->RigsterUser();
            LocalPlayer::name = "Guest" + LocalPlayer::serverID;
            engine::PlayerPrefs::Save();
            if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
            SetRoomsInfo();
        }
        co_await engine::WaitForSeconds{3};
    }
}

void HomeSceneLobby::ClearBars() {
    if (!RoomContainer) return;
    // A copy of the list: hiding and destroying does not change it before the phase ends, but a
    // bar gone from sight must not take a tap in the meantime.
    const std::vector<engine::Transform*> children = RoomContainer->transform()->children();
    for (engine::Transform* child : children) {
        child->gameObject()->SetActive(false);
        engine::Destroy(child->gameObject());
    }
}

void HomeSceneLobby::AddBar(const std::string& Tableno, const std::string& RoomName, const std::string& RoomMaxLimit,
                            const std::string& RoomMaxPlayer, int32_t Barstatus, bool isConnected) {
    if (!roomBlock || !RoomContainer) return;
    engine::GameObject* bar = engine::Instantiate(roomBlock, RoomContainer);
    bar->name = "RoomBar" + Tableno;
    // Keeps the bars in the order of the room list.
    bar->transform()->SetAsLastSibling();
    bar->SetActive(true);
    if (auto* view = bar->GetComponent<MultiplayerLobbyBar>()) {
        // Each bar's join button has a name of its own, so a script can tap one room's.
        if (view->JoinButton) view->JoinButton->gameObject()->name = "JoinRoom" + Tableno;
        view->SetRoomBar(Tableno, RoomName, RoomMaxLimit, RoomMaxPlayer, "", Barstatus, isConnected);
    }
}

std::vector<MultiplayerLobbyBar*> HomeSceneLobby::Bars() const {
    std::vector<MultiplayerLobbyBar*> bars;
    if (!RoomContainer) return bars;
    for (engine::Transform* child : RoomContainer->transform()->children()) {
        // Bars destroyed by ClearBars can still be among the children until the phase ends;
        // without this test the previous list's bars would be returned along with the new ones.
        if (!child->gameObject()->alive()) continue;
        if (auto* bar = child->gameObject()->GetComponent<MultiplayerLobbyBar>()) bars.push_back(bar);
    }
    return bars;
}

void HomeSceneLobby::resetLobby() {
    ClearBars();
    AddBar("1", "", "", "", 0, false);
}

void HomeSceneLobby::SetRoomsInfo() {
    // Until a first list has arrived the placeholder bar stays. An empty list that did arrive
    // clears the bars.
    if (!received_) return;
    ClearBars();
    // Both the game's own flag and the socket must agree before the figures are shown as live.
    const bool connected = GameVar::isConneccted && home_join::SocketOpen();
    for (size_t i = 0; i < staticLobbyRooms.size(); ++i) {
        const ZuResponse::Room& room = staticLobbyRooms[i];
        // The room limit is also the balance needed to enter: with a limit of 1000, a balance of
        // 999 locks the bar and 1000 leaves it open.
        AddBar(std::to_string(i + 1), room.name, CSharpExtensions::ToKMB(room.max_bet),
               std::to_string(room.active_players) + "/" + std::to_string(room.max_players),
               LocalPlayer::balance.value() < room.max_bet ? 1 : 0, connected);
    }
}

// A record that doesn't parse leaves the list and the bars untouched. The new list is built aside
// and moved in whole, then the bars are rebuilt at once so their indexes match it.
void HomeSceneLobby::OnLobbyInfo(const std::string& raw) {
    auto info = json::FromJson<ZuResponse::LobbyInfo>(raw);
    if (!info) {
        GameVar::LogString("static_lobby_info: not a lobby record; the last list stays");
        return;
    }
    std::vector<ZuResponse::Room> rooms;
    for (const ZuResponse::Room& room : info->rooms) {
        // Unnamed rooms and negative figures are skipped before the cap is tested, so they use up
        // none of its places. Bars count only the rooms kept: if the second of three is skipped,
        // the third becomes table 2.
        if (room.name.empty() || room.max_bet < 0 || room.max_players < 0 || room.active_players < 0) continue;
        if (rooms.size() == kMaxRooms) {
            GameVar::LogString("static_lobby_info: more rooms than the lobby shows; the rest are dropped");
            break;
        }
        rooms.push_back(room);
    }
    staticLobbyRooms = std::move(rooms);
    received_ = true;
    SetRoomsInfo();
}

void HomeSceneLobby::RoomjoinClick(int roomindex) {
    if (!GameVar::PlayerInfoSet) {
        home_join::DialogThenAnnounce(home_messages::kServerReconnect);
        return;
    }
    // A join is already waiting for its reply, so further taps are dropped silently.
    if (JoinRoomClicked) return;
    if (!GameVar::isConneccted) {
        if (auto* fx = GeneralFX::instance) fx->ShowDialog(home_messages::kNoInternetDialog, [] {});
        return;
    }
    JoinRoom(roomindex);
}

void HomeSceneLobby::JoinRoom(int i) {
    auto* home = HomeSceneUIHandler::instance;
    if (home && home->SplashLoadingscreen && home->SplashLoadingscreen->gameObject()->activeInHierarchy())
        home->SplashLoadingscreen->CloseLoading();
    if (auto* fx = GeneralFX::instance) fx->PlayClip("buttonclick");
    // Catches the -1 of an unreadable table number, and quick play's index 0 when the list is
    // empty.
    if (i < 0 || static_cast<size_t>(i) >= staticLobbyRooms.size()) {
        GameVar::LogString("join: no room " + std::to_string(i) + " in the lobby's list");
        CloseLoadingBar();
        return;
    }
    const ZuResponse::Room room = staticLobbyRooms[static_cast<size_t>(i)];
    // Locked bars still take taps, and quick play looks at no bar, so the balance is tested again
    // here.
    if (LocalPlayer::balance.value() < room.max_bet) {
        // Quick play's loading bar would cover the pop-up: nothing is loading now.
        CloseLoadingBar();
        if (NotEnoughCoinsPop) NotEnoughCoinsPop->SetActive(true);
        return;
    }
    GameVar::joinedRoomIndex = i;
    GameVar::joinedUpperLimit = room.max_bet;
    LocalPlayer::dailytaskroomcount += 1;
    // Snapshot of the balance before entering, which RestoreBalanceOnPause puts back.
    GameVar::PlayerBalance = LocalPlayer::balance;
    if (auto* socket = CoreWebSocket::instance) socket->SendPlayerInfo();
    if (home_join::SocketOpen()) {
        ZuRequest::JoinStaticRoom join;
        join.room_name = room.name;
        join.player_id = LocalPlayer::serverID;
        CoreWebSocket::Send(join);
        // Set only once the join has been sent; QuickPlay reads it to learn whether one went out.
        JoinRoomClicked = true;
        pendingRoom_ = room.name;
        if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
        // Each join gets its own number, so a timer left from an earlier join can tell that it is
        // out of date.
        StartCoroutine(JoinTimeout(++joinAttempt_));
    } else {
        home_join::AskToReconnect();
    }
}

bool HomeSceneLobby::LoadingShown() const { return LoadingScreen && LoadingScreen->gameObject()->activeInHierarchy(); }

void HomeSceneLobby::CloseLoadingBar() {
    if (LoadingShown()) LoadingScreen->CloseLoading();
}

engine::Routine HomeSceneLobby::JoinTimeout(int attempt) {
    co_await engine::WaitForSecondsRealtime{kJoinTimeoutSeconds};
    // Gives up only if this is still the latest join, it is unanswered and the bar is up. If join
    // 1 was answered and join 2 is waiting, the timer of join 1 wakes with 1 against 2 and leaves
    // join 2 alone.
    if (attempt != joinAttempt_ || !pendingRoom_ || !LoadingShown()) co_return;
    HomeToast(home_messages::kSomethingWrong, 2.0f);
    JoinRoomClicked = false;
    // With the name cleared, a success reply arriving later counts as not asked for, and
    // OnJoinReply gives the seat back.
    pendingRoom_.reset();
    CloseLoadingBar();
}

void HomeSceneLobby::OnJoinReply(const std::string& raw) {
    JoinRoomClicked = false;
    auto reply = json::FromJson<ZuResponse::SuccessMsgResponse>(raw);
    // Takes the pending name and clears it in one step, which also disarms the running time-out. A
    // second reply would find nothing pending.
    const std::optional<std::string> asked = std::exchange(pendingRoom_, std::nullopt);
    if (!reply) {
        GameVar::LogString("join_static_room: the reply does not read; no room is entered");
        CloseLoadingBar();
        return;
    }
    // A seat nobody here asked for (the time-out gave up on it, or another room's) is handed
    // back rather than entered with a half-known room.
    const bool ours = asked && (reply->room_name.empty() || reply->room_name == *asked);
    if (!ours) {
        GameVar::LogString("join_static_room: a reply for a join not pending here; ignored");
        if (reply->success) CoreWebSocket::Send(ZuRequest::DynamicRequest{"leave_room"});
        return;
    }
    if (reply->success) {
        // The name comes from the request, because the reply is accepted with an empty room name
        // too.
        home_join::joinedRoomName = *asked;
        StartCoroutine(EnterTable());
    } else {
        CloseLoadingBar();
        home_join::DialogThenAnnounce(reply->msg);
    }
}

engine::Routine HomeSceneLobby::EnterTable() {
    GameVar::isBackFromMultiplayer = true;
    if (auto* fx = GeneralFX::instance) fx->StopClip("lobbymusic");
    if (auto* socket = CoreWebSocket::instance) socket->ServerConnectCount = 30;
    co_await engine::WaitForSeconds{0.01};
    const char* scene = home_join::TableScene(InstantiatingTables);
    if (!engine::SceneManager::HasScene(scene)) {
        // No table scene in this build: the home screen stays as it was.
        GameVar::LogString(std::string("join: no scene ") + scene);
        GameVar::isBackFromMultiplayer = false;
    }
    engine::SceneManager::LoadSceneAsync(scene);
}

// Acts only while a table is loading. A snapshot of 0 means there is none, so clearing it after
// use keeps a second pause from setting the balance back again.
void HomeSceneLobby::RestoreBalanceOnPause() {
    if (LoadingShown() && GameVar::PlayerBalance > 0) {
        LocalPlayer::balance = GameVar::PlayerBalance;
        GameVar::PlayerBalance = 0;
    }
}

// ---- quick play ----

void HomeSceneQuickPlay::Load() { StartCoroutine(QuickPlay()); }

engine::Routine HomeSceneQuickPlay::QuickPlay() {
    if (!GameVar::PlayerInfoSet) {
        if (auto* fx = GeneralFX::instance) fx->ShowDialog(home_messages::kQuickPlayOffline, [] {});
        co_return;
    }
    auto* home = HomeSceneUIHandler::instance;
    if (home && home->loadingscreen) home->loadingscreen->gameObject()->SetActive(true);
    if (home) home->OnUIButtonClick("multiplayermode");
    // Gives the panel just opened time to ask for the room list and receive it; without a list,
    // index 0 below would be refused.
    co_await engine::WaitForSeconds{2};
    auto* lobby = HomeSceneLobby::instance;
    if (lobby) lobby->RoomjoinClick(0);
    // No join went out (offline, not known to the server, no room list): the bar quick play put
    // up would cover the home screen for good.
    if ((!lobby || !lobby->JoinRoomClicked) && home && home->loadingscreen &&
        home->loadingscreen->gameObject()->activeInHierarchy())
        home->loadingscreen->CloseLoading();
}

}  // namespace sicbo
