/*
 * Runs the tournament lobby, from choosing a table to loading its scene. InatializeTournment wires
 * the table buttons and the join reply, and must run before a join can be answered. A click passes
 * the local checks and sends the request; OnJoinReply then either reports a refusal or starts
 * EnterTable. JoinRoomClicked blocks repeated clicks, while pending_ and joinAttempt_ tie replies
 * and timeouts to the current request.
 */
#include "home/home_scene_tournment.h"

#include <string>

#include "engine/scene.h"
#include "engine/ui.h"
#include "home/home_messages.h"
#include "home/home_scene_controller.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_ranking.h"
#include "home/home_scene_ui_handler.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/records.h"
#include "shell/general_fx.h"
#include "shell/loading_bars.h"

namespace sicbo {
namespace {

void HomeToast(const std::string& text, float seconds) {
    if (auto* home = HomeSceneUIHandler::instance) home->Toast(text, seconds);
}

// The rewards track's flag of the tournament table joined (Tab1 for the first table, ...).
void MarkTableJoined(int tableno) {
    // The whole record is read, changed and written back, so the flags of other tables survive.
    // Index 2 sets Tab3; an index outside 0 to 4 sets none.
    RewardData data;
    json::FromJsonOverwrite(LocalPlayer::rewarddata, data);
    bool* tabs[] = {&data.Tab1, &data.Tab2, &data.Tab3, &data.Tab4, &data.Tab5};
    if (tableno >= 0 && tableno < 5) *tabs[tableno] = true;
    LocalPlayer::rewarddata = json::ToJson(data);
}

}  // namespace

void HomeSceneTournment::InatializeTournment() {
    ServerResponseHandler::SubscribeResponse("join_tournment",
                                             OnServerResponse::Bind(this, &HomeSceneTournment::OnJoinReply));
    TourmentMaxArray = kLevels;
    if (auto* lobby = HomeSceneLobby::instance) LoadingScreen = lobby->LoadingScreen;
    if (!GridParent) return;
    const auto& children = GridParent->transform()->children();
    // A table's number is its button's position under GridParent, so reordering the children
    // changes which table a click joins. Children beyond kTables are ignored.
    for (size_t k = 0; k < children.size() && k < kTables; ++k) {
        auto* button = children[k]->gameObject()->GetComponent<engine::Button>();
        if (!button) continue;
        // The handler checks this reference first, so a click after the panel is gone does
        // nothing.
        engine::ObjectRef<HomeSceneTournment> self = this;
        const int table = static_cast<int>(k);
        button->onClick.Subscribe([self, table] {
            if (self) self->OnTourmentBtnClick(table);
        });
    }
}

void HomeSceneTournment::Display() {
    if (Balance) Balance->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
    // Opening the panel drops any join still waiting: a success that arrives later counts as not
    // pending, and OnJoinReply answers it with leave_room.
    JoinRoomClicked = false;
    pending_ = false;
    TourmentMaxArray = kLevels;
    if (GridParent) {
        const auto& children = GridParent->transform()->children();
        for (size_t k = 0; k < children.size() && k < kTables; ++k) {
            // A balance equal to the level is enough. This sets only the look; the click compares
            // the balance again, since it may have changed.
            const bool open = LocalPlayer::balance.value() >= TourmentMaxArray[k];
            openShown_[k] = open;
            (open ? UnlockTournament[k] : LockTournament[k])
                .ApplyTo(children[k]->gameObject()->GetComponent<engine::Image>());
        }
    }
    HomePanel::Display();
    if (auto* controller = HomeSceneController::instance) controller->SendPlayerInfo();
}

void HomeSceneTournment::Hide() {
    isActive = false;
    // The flag is set once a join succeeds, so the closing sound is left out when the panel closes
    // on the way to a table.
    if (!GameVar::isBackfromTournment)
        if (auto* fx = GeneralFX::instance) fx->PlayClip("close_button_sound");
    HomePanel::Hide();
}

void HomeSceneTournment::OnTourmentBtnClick(int tableno) {
    if (!GameVar::PlayerInfoSet) {
        home_join::DialogThenAnnounce(home_messages::kServerReconnect);
        return;
    }
    // A second click is ignored while a join is under way. Each refusal below clears the flag
    // again so that the player can retry; the index check comes before it is set.
    if (JoinRoomClicked) return;
    if (tableno < 0 || static_cast<size_t>(tableno) >= kTables) return;
    JoinRoomClicked = true;
    const int64_t level = TourmentMaxArray[static_cast<size_t>(tableno)];
    if (LocalPlayer::balance.value() < level) {
        JoinRoomClicked = false;
        HomeToast(home_messages::kTournamentBalance, 1.0f);
        return;
    }
    if (!GameVar::isConneccted) {
        JoinRoomClicked = false;
        HomeToast(home_messages::kNotConnected, 2.0f);
        return;
    }
    if (!home_join::SocketOpen()) {
        JoinRoomClicked = false;
        home_join::AskToReconnect();
        return;
    }
    GameVar::joinedUpperLimit = level;
    GameVar::joinedRoomIndex = tableno;
    JoinNo = tableno;
    GameVar::PlayerBalance = LocalPlayer::balance;
    if (LoadingScreen) LoadingScreen->gameObject()->SetActive(true);
    pending_ = true;
    // Each request gets its own number. If attempt 1 was answered and attempt 2 is now waiting,
    // the timer of attempt 1 finds 2 and ends without touching the newer join.
    StartCoroutine(JoinTimeout(++joinAttempt_));
    ZuRequest::JoinTournment join;
    // Table names count from 1 while tableno counts from 0, so table 0 asks for the name ending in
    // 1. OnJoinReply rebuilds the same name from JoinNo.
    join.tournment_name = TournamentName + std::to_string(tableno + 1);
    CoreWebSocket::Send(join);
}

void HomeSceneTournment::ShowStandings() {
    // The standings are the rankings' tournament board, opened in front of this panel.
    if (auto* ranking = HomeSceneRanking::instance) {
        ranking->Display();
        ranking->onTabClick(1);
        return;
    }
    if (StandingsText) StandingsText->text = "LOADING...";
    HomeToast(home_messages::kStandingsLoading, 2.0f);
}

bool HomeSceneTournment::LoadingShown() const {
    // A loading screen under a hidden parent counts as not shown.
    return LoadingScreen && LoadingScreen->gameObject()->activeInHierarchy();
}

void HomeSceneTournment::CloseLoadingBar() {
    if (LoadingShown()) LoadingScreen->CloseLoading();
}

engine::Routine HomeSceneTournment::JoinTimeout(int attempt) {
    co_await engine::WaitForSecondsRealtime{kJoinTimeoutSeconds};
    // Gives up only when this attempt is the latest, is still unanswered and the loading screen is
    // still up.
    if (attempt != joinAttempt_ || !pending_ || !LoadingShown()) co_return;
    HomeToast(home_messages::kSomethingWrong, 2.0f);
    JoinRoomClicked = false;
    pending_ = false;
    CloseLoadingBar();
}

void HomeSceneTournment::OnJoinReply(const std::string& raw) {
    JoinRoomClicked = false;
    // Taking the flag and clearing it in one step lets one reply use up the join; a repeated reply
    // is then treated as not pending.
    const bool wasPending = std::exchange(pending_, false);
    auto reply = json::FromJson<ZuResponse::SuccessMsgResponse>(raw);
    if (!reply) {
        GameVar::LogString("join_tournment: the reply does not read; no table is entered");
        CloseLoadingBar();
        return;
    }
    const std::string asked = TournamentName + std::to_string(JoinNo + 1);
    // A reply without a room name is accepted for the pending join, but a different name is not.
    // If the server did seat the player, the seat is given up again.
    if (!wasPending || (!reply->room_name.empty() && reply->room_name != asked)) {
        GameVar::LogString("join_tournment: a reply for a join not pending here; ignored");
        if (reply->success) CoreWebSocket::Send(ZuRequest::DynamicRequest{"leave_room"});
        return;
    }
    if (!reply->success) {
        CloseLoadingBar();
        HomeToast(reply->msg, 2.0f);
        if (home_join::SocketOpen()) home_join::DialogThenAnnounce(reply->msg);
        return;
    }
    if (auto* socket = CoreWebSocket::instance) socket->SendPlayerInfo();
    // Set before the scene change, as Hide reads it; EnterTable takes it back if the scene does
    // not exist.
    GameVar::isBackfromTournment = true;
    MarkTableJoined(JoinNo);
    home_join::joinedRoomName = asked;
    StartCoroutine(EnterTable());
}

engine::Routine HomeSceneTournment::EnterTable() {
    if (auto* fx = GeneralFX::instance) fx->StopClip("lobbymusic");
    if (auto* socket = CoreWebSocket::instance) socket->ServerConnectCount = 30;
    const char* scene = home_join::TableScene(true);
    if (!engine::SceneManager::HasScene(scene)) {
        GameVar::LogString(std::string("join: no scene ") + scene);
        GameVar::isBackfromTournment = false;
    }
    engine::SceneManager::LoadSceneAsync(scene);
    // If the panel is still running after this wait, the table is taken as not loaded: the loading
    // bar closes and the player is told.
    co_await engine::WaitForSecondsRealtime{kLoadTimeoutSeconds};
    CloseLoadingBar();
    HomeToast(home_messages::kCouldNotLoad, 2.0f);
}

}  // namespace sicbo
