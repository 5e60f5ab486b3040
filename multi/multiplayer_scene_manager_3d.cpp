// The room session of the multiplayer table.
#include "multi/multiplayer_scene_manager_3d.h"

#include <algorithm>

#include "common/json_record.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "multi/multiplayer_messages.h"
#include "multi/multiplayer_panels.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/room_fx.h"
#include "multi/server_message_check.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "player/game_var.h"
#include "player/reward_counters.h"
#include "shell/general_fx.h"
#include "player/local_player.h"
#include "player/records.h"
#include "single/profile_picture.h"
#include "single/screen_adaptation.h"
#include "single/session_upload.h"
#include "single/table_fx.h"

namespace sicbo {
namespace {

namespace msg = multi_messages;

// The singleton is read afresh on each call and may be null, so callers test the result. A
// coroutine that has waited asks again rather than trust a pointer from before the wait.
MultiplayerSceneTable3D* Table() { return MultiplayerSceneTable3D::instance; }
MultiplayerSceneUIHandler3D* UI() { return MultiplayerSceneUIHandler3D::instance; }

// Sends a request that carries nothing but its type, such as "table_info" or "leave_room". Nothing
// is returned; an answer arrives later through the handlers subscribed in Start.
void SendDynamic(const char* type) {
    ZuRequest::DynamicRequest request;
    request.type = type;
    CoreWebSocket::Send(request);
}

// Looks at the whole hierarchy, so a panel that is switched on below a hidden parent counts as
// down, as does a null one. The activeSelf tests elsewhere look at the panel's own switch alone.
bool Up(const engine::GameObject* panel) { return panel && panel->activeInHierarchy(); }

}  // namespace

void MultiplayerSceneManager3D::Awake() {
    instance = this;
    // ConnectionWatch takes the link for lost once this count is no longer above 0. The starting
    // 30 gives the first "timestamp" time to arrive; from then on OnTimeStamp sets it back to 20.
    if (CoreWebSocket* socket = CoreWebSocket::instance) socket->ServerConnectCount = 30;
    engine::Application::targetFrameRate = 40;
    const ScreenAdaptation a = screenFit.Fit(mainCamera ? mainCamera : engine::Camera::main(), MainCanvasUI);
    // Without an adaptation the flag keeps its present value. Start reads it later to pick the win
    // stack, so it has to be settled here in Awake.
    if (a.adapted) iPadGraphics = a.iPadGraphics;
    engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
}

void MultiplayerSceneManager3D::OnDestroy() {
    // The pointer is cleared just when it still names this object, so a manager that has taken the
    // place in the meantime is not wiped out.
    if (instance == this) instance = nullptr;
}

bool MultiplayerSceneManager3D::LoadingScreenUp() const { return Up(loadingScreen); }
bool MultiplayerSceneManager3D::ReconnectionPanelUp() const { return Up(ReconnectionPanel); }

int64_t MultiplayerSceneManager3D::LocalBetSum() const { return LocalSeat() ? LocalSeat()->SumOfBets() : 0; }

// An empty token finds no seat, so a message without an id cannot match a seat whose own token is
// empty.
MultiplayerScenePlayer3D* MultiplayerSceneManager3D::SeatOfToken(const std::string& token) const {
    for (MultiplayerScenePlayer3D* seat : roomPlayers)
        if (seat && !token.empty() && seat->playerToken == token) return seat;
    return nullptr;
}

// Puts the per-visit state back first, then starts the watch loops and subscribes the handlers.
// StartSequence comes last and sends its request after a second, so the handlers are in place
// before the answer.
void MultiplayerSceneManager3D::Start() {
    reward_counters::OnMultiplayerVisit(GameVar::isBackfromTournment);
    isPrivateRoom = isThisPlayedMove = ReturnedFromPause = false;
    showrewardafter = SlowTimeCount = 0;
    // While this is false CloseLoading does nothing. The first usable "table_info" sets it,
    // together with the chips.
    isDicecolorSet = false;
    PrivateRoomName.clear();
    PrivateRoomAdmin.clear();
    InvitedFriendList.clear();
    completedTaskList.clear();
    ShownTaskList.clear();
    GameVar::RounsinRowcount = 0;
    if (loadingScreen) loadingScreen->SetActive(true);
    if (ReconnectionPanel) ReconnectionPanel->SetActive(false);
    // The handle is kept so that TestTableInfoCall can stop this run and begin a new one after a
    // pause.
    watchdog_ = StartCoroutine(LoadingWatchdog());
    StartCoroutine(ConnectionWatch());
    StartCoroutine(InternetWatch());
    StartCoroutine(PlayerInfoLoop());
    LocalPlayer::gameplayedonline += 1;
    using H = MultiplayerSceneManager3D;
    ServerResponseHandler::SubscribeResponse("table_info", OnServerResponse::Bind(this, &H::OnTableInfo));
    ServerResponseHandler::SubscribeResponse("DICE_ROLLED", OnServerResponse::Bind(this, &H::ON_DICE_ROLL));
    ServerResponseHandler::SubscribeResponse("player_joined", OnServerResponse::Bind(this, &H::OnPlayerJoin));
    ServerResponseHandler::SubscribeResponse("ROUND_STARTED", OnServerResponse::Bind(this, &H::ON_ROUND_STARTED));
    ServerResponseHandler::SubscribeResponse("game_over", OnServerResponse::Bind(this, &H::OnGameOver));
    ServerResponseHandler::SubscribeResponse("timestamp", OnServerResponse::Bind(this, &H::OnTimeStamp));
    if (iPadGraphics && Table()) Table()->SetIPadWinStack();
    StartCoroutine(StartSequence());
}

engine::Routine MultiplayerSceneManager3D::StartSequence() {
    co_await engine::WaitForSeconds{1.0f};
    SendDynamic("table_info");
    if (MultiplayerSceneUIHandler3D* ui = UI()) ui->StartCoroutine(ui->SwitchViewTo("betting", 1.0f));
}

void MultiplayerSceneManager3D::Update() {
    // The screen can change shape while the scene runs, so the fit is tested each frame and redone
    // when it no longer holds.
    if (!screenFit.FitsScreenStill()) screenFit.Fit(mainCamera ? mainCamera : engine::Camera::main(), MainCanvasUI);
    // The back key closes the front-most panel; with none open it asks to leave. Dialogs and
    // the profile panel are modal layers and take the key before this sees it.
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // Each branch returns, so one key press closes one panel: history first, then the phrase
    // picker, then the friend list. With two open, the second needs a second press.
    if (HistoryPanel3D* history = HistoryPanel3D::Instance; history && history->IsShown()) {
        history->Back();
        return;
    }
    if (PlayerChat* chat = PlayerChat::Instance; chat && chat->chatbox && chat->chatbox->activeSelf()) {
        chat->chatbox->SetActive(false);
        return;
    }
    if (FriendListPanel && FriendListPanel->activeSelf()) {
        FriendListPanel->SetActive(false);
        return;
    }
    goBack();
}

void MultiplayerSceneManager3D::CloseLoading() {
    // Until a usable "table_info" has given the table its chips there is nothing to bet with
    // (a touch would be taken as clear mode): a round that starts first leaves the loading
    // screen up.
    if (!isDicecolorSet) return;
    if (loadingScreen && loadingScreen->activeSelf()) loadingScreen->SetActive(false);
}

// ---------------------------------------------------------------- watchdogs

engine::Routine MultiplayerSceneManager3D::LoadingWatchdog() {
    // First stage: if the loading screen is still up after this wait, "table_info" is requested
    // once more, in case the first request or its answer was lost.
    co_await engine::WaitForSecondsRealtime{kLoadingFirstWait};
    if (LoadingScreenUp()) {
        co_await engine::WaitForSecondsRealtime{1.0};
        SendDynamic("table_info");
    }
    // Second stage: what counts is whether the screen is up at the moment this wait ends. If it is
    // down the watchdog is finished; otherwise the player is told and taken home.
    co_await engine::WaitForSecondsRealtime{kLoadingSecondWait};
    if (!LoadingScreenUp()) co_return;
    table_fx::ShowToast(msg::kUnableToLoad, 2.0f, toastPanel);
    SendDynamic("leave_room");
    table_fx::StopDealerVoice();
    UploadUserSession();
    // The pause matches the 2 seconds of the toast, so the message can be read before the scene is
    // replaced.
    co_await engine::WaitForSecondsRealtime{2.0};
    engine::SceneManager::LoadScene("HomeScene");
}

// Runs for the life of the scene. A healthy pass looks again after 2 s; a lost one closes betting,
// returns the local bets and looks again after 3 s. The first healthy pass after a loss asks for
// the table, and OnTableInfo then takes the reconnection panel down.
engine::Routine MultiplayerSceneManager3D::ConnectionWatch() {
    int lostTime = 0;
    bool failureShown = false;
    bool wasLost = false;
    // A link replaced between two looks (dropped and reconnected within the 2 s) was lost too.
    int seenGeneration = CoreWebSocket::instance ? CoreWebSocket::instance->connectionGeneration() : 0;
    for (;;) {
        CoreWebSocket* socket = CoreWebSocket::instance;
        const bool replaced = socket && socket->connectionGeneration() != seenGeneration;
        // The new generation is noted right after the comparison, so one replacement sends one
        // pass through the lost branch and the next pass can be healthy.
        if (socket) seenGeneration = socket->connectionGeneration();
        // An open socket is not enough: its count must be above 0 and it must be the same link as
        // at the last look. A replaced link goes through the lost branch even though it is open,
        // so that the table is asked for afresh.
        if (socket && socket->IsConnectionOpen() && socket->ServerConnectCount > 0 && !replaced) {
            lostTime = 0;
            if (wasLost) {
                // Back on line: the server is told who is here and asked for the table again.
                wasLost = false;
                socket->SendPlayerInfo();
                SendDynamic("table_info");
            }
            co_await engine::WaitForSecondsRealtime{2.0};
            continue;
        }
        wasLost = true;
        if (ReconnectionPanel && !ReconnectionPanel->activeSelf()) ReconnectionPanel->SetActive(true);
        MultiplayerSceneTable3D* table = Table();
        // canPlaceBets doubles as the guard for the refund. It is lowered before the bets go back,
        // so later passes of the same outage skip this block until a server message opens betting
        // again.
        if (table && table->canPlaceBets) {
            table->canPlaceBets = false;
            // Read before the refund, so the dialog names the amount that was on the table.
            const int64_t sum = LocalBetSum();
            CreditBackLocalBets();
            if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
            if (!ShownConnectLostPop) {
                table_fx::StopClip("dice_shake_sound");
                ShownConnectLostPop = true;
                // The dialog can outlive this object, so its callbacks hold an ObjectRef and test
                // it before use. The other dialogs of this class do the same.
                engine::ObjectRef<MultiplayerSceneManager3D> self = this;
                room_fx::ShowOneButtonDialog(
                    msg::kConnectionLostStart + std::to_string(sum) + msg::kConnectionLostEnd, [] {},
                    [self] {
                        if (self) self->ShownConnectLostPop = false;
                    });
            }
        }
        // The count goes up by 2 per lost pass, and a healthy pass sets it to 0. Five lost passes
        // in a row give 10, which is above 9; at 3 s a pass the failure dialog comes about 15 s
        // into the outage.
        lostTime += 2;
        co_await engine::WaitForSecondsRealtime{1.0};
        co_await engine::WaitForSecondsRealtime{2.0};
        // failureShown is not lowered again, so this loop shows its failure dialog once, however
        // many outages follow.
        if (lostTime > 9 && !failureShown) {
            failureShown = true;
            if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
            engine::ObjectRef<MultiplayerSceneManager3D> self = this;
            room_fx::ShowFinalDialog(msg::kFailedToReconnect, [self] {
                if (!self || self->leaving_) return;
                table_fx::StopClip("dice_shake_sound");
                self->LeaveToHome(false);
            });
        }
    }
}

// Watches the device's own connection flag, apart from the socket. A drop that is over when the 7
// s wait ends shows nothing. The bets are returned when the dialog's callback runs, not when the
// dialog appears.
engine::Routine MultiplayerSceneManager3D::InternetWatch() {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{1.0};
        if (GameVar::isConneccted) continue;
        co_await engine::WaitForSecondsRealtime{7.0};
        if (!GameVar::isConneccted) {
            if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
            engine::ObjectRef<MultiplayerSceneManager3D> self = this;
            room_fx::ShowFinalDialog(
                msg::kConnectionLostStart + std::to_string(LocalBetSum()) + msg::kConnectionLostLobbyEnd, [self] {
                    if (!self || self->leaving_) return;
                    self->CreditBackLocalBets();
                    table_fx::StopClip("dice_shake_sound");
                    self->LeaveToHome(false);
                });
        }
        co_await engine::WaitForSecondsRealtime{5.0};
    }
}

engine::Routine MultiplayerSceneManager3D::PlayerInfoLoop() {
    for (;;) {
        co_await engine::WaitForSeconds{2.0f};
        SendPlayerInfo();
        co_await engine::NextFrame{};
    }
}

void MultiplayerSceneManager3D::SendPlayerInfo() {
    if (CoreWebSocket* socket = CoreWebSocket::instance) socket->SendPlayerInfo();
}

// Returns the local player's open bets through the seat. creditBacks goes up just when an amount
// was really returned, so a call with nothing on the table leaves it alone.
void MultiplayerSceneManager3D::CreditBackLocalBets() {
    MultiplayerScenePlayer3D* seat = LocalSeat();
    if (!seat) return;
    if (seat->CreditBackOpenBets() > 0) ++creditBacks;
}

// ---------------------------------------------------------------- server messages

void MultiplayerSceneManager3D::OnTableInfo(const std::string& rawJson) {
    // Rebuilds the room from the server's picture: room data, chips (the first time), seats, bets,
    // then the panels and the clock. It answers the first request as well as those after a
    // reconnection or a pause, so it must bear being run again in the middle of a visit.
    GameVar::LogString("room json " + rawJson);
    using message_check::Kind;
    // The three listed fields are required with these kinds. When the check fails, the message is
    // dropped before anything is changed.
    auto info = message_check::Read<ZuResponse::TableInfo>(
        rawJson, "table_info", {{"chips", Kind::List}, {"players", Kind::List}, {"can_bet", Kind::Flag}});
    if (!info) return;
    isServerResponding = true;
    // Four chip values with a positive first one are the least that SetValidChips can be given.
    // Leaving here keeps isDicecolorSet as it was, so on a first visit the loading screen stays up
    // and the watchdog goes on.
    if (info->chips.size() < 4 || info->chips[0] <= 0) {
        GameVar::LogString("table_info without four chip values is not applied");
        return;
    }
    isPrivateRoom = info->is_private;
    PrivateRoomName = info->name;
    PrivateRoomAdmin = isPrivateRoom ? info->admin_id : std::string();
    if (PrivateRoomObjects) PrivateRoomObjects->SetActive(false);
    if (InviteButton) InviteButton->SetActive(isPrivateRoom);
    if (privateRoomcodetext) {
        privateRoomcodetext->gameObject()->SetActive(isPrivateRoom);
        if (isPrivateRoom) privateRoomcodetext->text = msg::kRoomCode + PrivateRoomName;
    }
    // Hiding starts at seat 1, because seat 0 belongs to the local player and stays visible while
    // the others are rebuilt.
    for (size_t i = 1; i < roomPlayers.size(); ++i)
        if (roomPlayers[i]) roomPlayers[i]->gameObject()->SetActive(false);
    MultiplayerSceneTable3D* table = Table();
    // The chips are set once per visit; later messages leave them alone. Whether bets are open is
    // taken again at the end of each applied message.
    if (!isDicecolorSet && table) {
        isDicecolorSet = true;
        table->SetValidChips(info->chips[0], info->chips[1], info->chips[2], info->chips[3]);
        if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetTableDiceColor(0);
        table->canPlaceBets = info->can_bet;
        table->ShowBetBox = info->can_bet;
    }
    std::vector<ZuResponse::ServerPlayer> players = info->players;
    // Brings the local player to the front, since list position i fills seat i. With A, B, me, C
    // the swap gives me, B, A, C.
    for (size_t i = 1; i < players.size(); ++i)
        if (players[i].server_id == LocalPlayer::serverID) std::swap(players[0], players[i]);
    if (players.empty() || players[0].server_id != LocalPlayer::serverID)
        GameVar::LogString("table_info does not list this player");
    // Every seat is filled afresh from what the server lists (a seat it no longer lists is freed).
    for (size_t i = 0; i < roomPlayers.size(); ++i) {
        MultiplayerScenePlayer3D* seat = roomPlayers[i];
        if (!seat) continue;
        seat->refreshID();
        if (i < players.size()) {
            const auto& p = players[i];
            seat->SetBlockInfo(p.name, p.server_id, p.fb_id, p.level, p.balance, p.avatar_id);
            seat->SetBlockBets(info->bets_t, info->bets_l, info->bets_v);
            // The id is tested as well as the seat: when the server does not list this player,
            // seat 0 is filled with someone else, whose balance must not become the local one.
            // Example: a server balance of 5000 with 300 in visit bonuses gives 5300.
            if (i == 0 && p.server_id == LocalPlayer::serverID) {
                // The server's figure is the local player's balance now (bets of the round already
                // off), with the level-up bonuses of this visit, which only the client pays.
                seat->playerBalance += seat->visitLevelBonuses;
                LocalPlayer::balance = seat->playerBalance;
                if (table) table->totalbetvalue = seat->SumOfBets();
            }
        }
        if (isPrivateRoom && seat->occupied()) seat->SetAdminTag(PrivateRoomAdmin);
    }
    const float clock = UI() ? UI()->clock : 0.0f;
    // The screens open when bets are accepted and the clock stands above 2. Otherwise they stay
    // until a later message, such as the next "ROUND_STARTED", takes them down. Without a UI the
    // clock counts as 0, so they stay as well.
    if (info->can_bet && clock > 2.0f) {
        CloseLoading();
        if (ReconnectionPanelUp()) {
            // The reset comes after the seats were filled above, so the bets are laid out a second
            // time behind it. The other way round the reset would follow the bets.
            if (table) table->ResetTable();
            for (size_t i = 0; i < roomPlayers.size() && i < players.size(); ++i)
                if (roomPlayers[i]) roomPlayers[i]->SetBlockBets(info->bets_t, info->bets_l, info->bets_v);
            ReconnectionPanel->SetActive(false);
        }
    }
    // The table is up to date again, so the next "DICE_ROLLED" may close the loading screen.
    ReturnedFromPause = false;
    SendPlayerInfo();
    if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(info->can_bet);
    if (table) table->canPlaceBets = info->can_bet;
}

void MultiplayerSceneManager3D::OnPlayerJoin(const std::string& rawJson) {
    auto joined = json::FromJson<ZuResponse::PlayerJoined>(rawJson);
    if (!joined || joined->player.server_id.empty()) {
        GameVar::LogString("ignored a malformed player_joined message");
        return;
    }
    isServerResponding = true;
    // A repeated message for a seated player changes nothing, so nobody takes two seats.
    if (SeatOfToken(joined->player.server_id)) return;  // already seated
    // The first free seat is taken. With no free seat the loop ends and the newcomer is not shown.
    for (MultiplayerScenePlayer3D* seat : roomPlayers) {
        if (!seat || seat->occupied()) continue;
        seat->refreshID();
        const auto& p = joined->player;
        seat->SetBlockInfo(p.name, p.server_id, p.fb_id, p.level, p.balance, p.avatar_id);
        // The list holds the friends who are in the room, each id once. OpenFriendList colours its
        // rows by it and SendFriendInvite refuses those on it.
        if (isPrivateRoom && !p.fb_id.empty() &&
            std::find(InvitedFriendList.begin(), InvitedFriendList.end(), p.fb_id) == InvitedFriendList.end())
            InvitedFriendList.push_back(p.fb_id);
        return;
    }
}

void MultiplayerSceneManager3D::TakeRoundTotals() {
    const uint64_t message = ServerResponseHandler::MessageNumber();
    // A second call while the same server message is being handled does nothing, so the
    // highest-bet reward is counted at most once per message.
    if (message == roundTotalsTakenAt_) return;
    roundTotalsTakenAt_ = message;
    for (size_t i = 0; i < roomPlayers.size(); ++i)
        GameVar::GEtMaxBet[i] = roomPlayers[i] ? roomPlayers[i]->playerTotalBets : 0;
    const auto& totals = GameVar::GEtMaxBet;
    // A tie goes to the lowest seat, and seat indexes start at 1. Totals of 500, 800, 800 give
    // position 1, so the seat with index 2 has the highest bet and the one with index 3 does not.
    // The test for above 0 keeps a round without bets from counting.
    const auto highest = std::max_element(totals.begin(), totals.end());  // the first of equals
    const MultiplayerScenePlayer3D* local = LocalSeat();
    if (local && *highest > 0 && highest - totals.begin() == local->index - 1) reward_counters::OnHighestBetRound();
}

void MultiplayerSceneManager3D::ON_ROUND_STARTED(const std::string&) {
    // Taken first, before ResetTable further down touches the table, so the totals are read as the
    // last round left them.
    TakeRoundTotals();
    for (size_t i = 1; i < roomPlayers.size(); ++i)
        if (roomPlayers[i] && roomPlayers[i]->winBox) roomPlayers[i]->winBox->SetActive(false);
    MultiplayerSceneUIHandler3D* ui = UI();
    if (ui) {
        ui->SetClock(true);
        if (ui->clockObject) ui->clockObject->SetActive(true);
        if (ui->clockText) ui->clockText->text = "20";
    }
    isServerResponding = true;
    // A player who is still behind the loading screen hears no announcement; the round start
    // merely tries to open the table. CloseLoading may refuse if the chips are not there yet.
    if (LoadingScreenUp()) {
        CloseLoading();
    } else {
        LocalPlayer::speechtxt = msg::kRoundStartedVoice;
        table_fx::StartDealerVoice();
        table_fx::ShowToast(msg::kRoundStartedToast, 1.5f, toastPanel);
    }
    if (ui && ui->netGain) ui->netGain->SetActive(false);
    if (ReconnectionPanel) ReconnectionPanel->SetActive(false);
    ++rollGeneration_;  // a roll sequence still running stops at its next step
    if (MultiplayerSceneTable3D* table = Table()) {
        table->canPlaceBets = true;
        table->ShowBetBox = true;
        if (ui && ui->UpperLeftDiceParentObject) ui->UpperLeftDiceParentObject->SetActive(false);
        table->ResetTable();
        table->ResetDiceRollAnimation();
        table->ResetDice();
        if (ui) ui->StartCoroutine(ui->SwitchViewTo("betting", 0.5f));
        table->canDone = true;
        // The test is against the lowest chip: a balance equal to it still allows one bet and
        // shows no dialog.
        if (LocalPlayer::balance < table->chipLowValue) {
            table_fx::PlayClip("nocoin");
            room_fx::ShowOneButtonDialog(msg::kTooLowToBet, [] {});
        }
    }
    ++showrewardafter;
    ++roundStarts;
    // Start sets this to 0, so the count of rounds in a row covers one visit.
    ++GameVar::RounsinRowcount;
    reward_counters::OnRoundPlayed(true, GameVar::RounsinRowcount);
    CheckRewards();
}

void MultiplayerSceneManager3D::CheckRewards() {
    // The rewards track announces at most one completed task per round start, from the third on.
    completedTaskList = reward_counters::CompletedGoalTexts();
    // The count has already been raised for this round, so 3 means the third round start.
    if (showrewardafter < 3 || completedTaskList.empty()) return;
    for (const std::string& task : completedTaskList) {
        if (std::find(ShownTaskList.begin(), ShownTaskList.end(), task) != ShownTaskList.end()) continue;
        // Marked as shown before the popup, so a task is not offered again. With two tasks done by
        // the third start, the first is announced then and the second at the fourth.
        ShownTaskList.push_back(task);
        if (!LoadingScreenUp()) table_fx::PlayClip("rewards_popup_sound");
        if (auto* fx = GeneralFX::instance) fx->ShowRewarCompletePop(toastPanel, task);
        return;
    }
}

void MultiplayerSceneManager3D::ON_DICE_ROLL(const std::string& rawJson) {
    // An unreadable roll changes nothing: betting stays as it is and no sequence starts.
    auto dice = ReadDiceRolled(rawJson);
    if (!dice) return;
    isServerResponding = true;
    // Betting closes at once, ahead of the animation. RollSequence relies on this, as it gives up
    // when it finds canPlaceBets raised after its first wait.
    if (MultiplayerSceneTable3D* table = Table()) {
        table->canPlaceBets = false;
        table->ShowBetBox = false;
    }
    // After a pause the loading screen waits for "table_info" instead, because the seats and bets
    // on screen may be out of date.
    if (LoadingScreenUp() && !ReturnedFromPause) CloseLoading();
    if (ReconnectionPanel) ReconnectionPanel->SetActive(false);
    lastDice = {dice->DICE1, dice->DICE2, dice->DICE3};
    roll_ = StartCoroutine(RollSequence(dice->DICE1, dice->DICE2, dice->DICE3));
}

engine::Routine MultiplayerSceneManager3D::RollSequence(int32_t d1, int32_t d2, int32_t d3) {
    // Each sequence keeps its own number. A newer roll or a round start raises the shared one, and
    // cut() then tells the older sequence to stop: if this one took 5 and a round start makes it
    // 6, it ends at its next check.
    const int generation = ++rollGeneration_;
    auto cut = [this, generation] { return generation != rollGeneration_; };
    auto finishSeats = [this] {
        for (MultiplayerScenePlayer3D* seat : roomPlayers)
            if (seat) seat->FinishSettlement();
    };
    MultiplayerSceneTable3D* table = Table();
    MultiplayerSceneUIHandler3D* ui = UI();
    if (table) table->Undo(false);
    for (MultiplayerScenePlayer3D* seat : roomPlayers)
        if (seat) seat->UpdateLevelProgress();
    co_await engine::WaitForSeconds{1.1f};
    // Fetched again after the wait. If the table is covered by a panel, open for bets or already
    // in a newer round, there is no point in playing this roll.
    table = Table();
    if (LoadingScreenUp() || ReconnectionPanelUp() || (table && table->canPlaceBets) || cut()) co_return;
    MultiplayerScenePlayer3D* local = LocalSeat();
    if (local && local->SumOfBets() > 0) local->StartCoroutine(local->BetBoxBlink(true));
    if (table) {
        table->canDone = false;
        if (ui) ui->StartCoroutine(ui->SwitchViewTo("dice", 0.5f));
        table_fx::PlayLoopSound("dice_shake_sound");
        table->ResetDiceRollAnimation();
        // The dice animation is awaited, so the shaking sound stops and the result appears after
        // it has finished. The switch to the "dice" view above runs alongside it.
        co_await table->StartCoroutine(table->DiceRollAnimationRoutine(d1, d2, d3));
    }
    table_fx::StopClip("dice_shake_sound");
    if (ui) {
        ui->StartCoroutine(ui->SetRollResultAt(d1, d2, d3));
    }
    co_await engine::WaitForSeconds{3.0f};
    if (cut()) co_return;
    if (ui) co_await ui->StartCoroutine(ui->SwitchViewTo("animation", 0.5f));
    co_await engine::WaitForSeconds{0.3f};
    // From here an interruption no longer just returns: the seats are finished without their chip
    // animations.
    if (ReconnectionPanelUp() || cut()) {
        finishSeats();
        co_return;
    }
    // Results are worked out for visible seats with bets, before the losing counts are read below.
    for (MultiplayerScenePlayer3D* seat : roomPlayers)
        if (seat && seat->gameObject()->activeInHierarchy() && seat->SumOfBets() > 0)
            seat->CalculateResultForDiceRoll(d1, d2, d3);
    co_await engine::WaitForSeconds{0.6f};
    bool anyLost = false;
    for (MultiplayerScenePlayer3D* seat : roomPlayers)
        if (seat && seat->GetLosingBetcount() > 0) anyLost = true;
    if (anyLost) table_fx::PlayClip("dealer chip collect sound");
    for (MultiplayerScenePlayer3D* seat : roomPlayers) {
        if (!seat || !seat->gameObject()->activeInHierarchy()) continue;
        if (seat->GetLosingBetcount() > 0) table_fx::PlayClip("dealer chip collect sound");
        // The losing chips of the seats leave together: the routines are started without being
        // awaited, and the one-second wait below gives them time.
        seat->StartCoroutine(seat->LostChipsAnimation());
    }
    co_await engine::WaitForSeconds{1.0f};
    for (MultiplayerScenePlayer3D* seat : roomPlayers) {
        // Breaking out, rather than returning, still leads through finishSeats and the saving
        // below, so a round start during the animations costs the player the show but not the
        // settlement.
        if (cut()) break;
        if (!seat) continue;
        if (!seat->gameObject()->activeInHierarchy()) {
            seat->FinishSettlement();
            continue;
        }
        // Awaited, so winners are paid one seat after another.
        co_await seat->StartCoroutine(seat->WinChipsAnimation());
    }
    // Also reaches seats that were finished or animated in the loop above, so FinishSettlement has
    // to bear being called again for the same round.
    finishSeats();
    // Saving, reporting and uploading follow the settlement, so they carry the balance after this
    // round.
    LocalPlayer::SaveLocalPlayer();
    SendPlayerInfo();
    if (MultiplayerSceneTable3D* t = Table()) t->ResetDice();
    setWinRate();
    UploadUserSession();
    // Counts sequences that got to the end; those that returned early are not included.
    ++settledRounds;
}

void MultiplayerSceneManager3D::setWinRate() {
    PlayerStatistics stats;
    if (!LocalPlayer::playerstats.empty()) json::FromJsonOverwrite(LocalPlayer::playerstats, stats);
    if (!winRateText) return;
    // A TwinAmt of 300 against a TBetAmt of 1200 gives 300 * 100 / 1200 = 25. The test for above 0
    // keeps a new player without bets from a division by zero.
    winRateText->text = stats.TBetAmt > 0 ? std::to_string((stats.TwinAmt * 100) / stats.TBetAmt) : "0";
}

void MultiplayerSceneManager3D::OnGameOver(const std::string&) {
    if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
    isThisPlayedMove = true;
    engine::ObjectRef<MultiplayerSceneManager3D> self = this;
    room_fx::ShowFinalDialog(msg::kRoomClosedStart + std::to_string(LocalBetSum()) + msg::kRoomClosedEnd, [self] {
        if (!self || self->leaving_) return;
        // The refund comes before LeaveToHome, which uploads the session, so the upload follows
        // the returned bets. The leave message is sent here, hence the false, which keeps it from
        // going out twice.
        self->CreditBackLocalBets();
        SendDynamic("leave_room_terminate");
        self->LeaveToHome(false);
    });
}

void MultiplayerSceneManager3D::OnTimeStamp(const std::string& rawJson) {
    GameVar::LogString("core socket recieve info ::" + rawJson);
    auto stamp = json::FromJson<ZuResponse::TimeStamp>(rawJson);
    if (!stamp) return;
    auto sent = engine::ParseDateTime(stamp->timestamp);
    // The message itself shows that the link lives, so the count is restored even when its time
    // cannot be read.
    if (CoreWebSocket* socket = CoreWebSocket::instance) socket->ServerConnectCount = 20;
    if (!sent) {
        GameVar::LogString("timestamp without a readable time");
        return;
    }
    // While the reconnection panel is up, delays are left out of the slow count.
    if (ReconnectionPanelUp()) return;
    const auto delay = engine::Clock::now() - *sent;
    if (delay >= std::chrono::seconds(3)) {
        // Three late stamps in a row are needed: delays of 4, 5 and 1 s bring the count to 2 and
        // then back to 0. A delay of exactly 3 s is late.
        if (++SlowTimeCount >= 3) {
            SlowTimeCount = 0;
            engine::ObjectRef<MultiplayerSceneManager3D> self = this;
            room_fx::ShowFinalDialog(msg::kSlowInternet, [self] {
                if (!self || self->leaving_) return;
                self->CreditBackLocalBets();
                SendDynamic("leave_room_terminate");
                self->LeaveToHome(false);
            });
        }
    } else {
        SlowTimeCount = 0;
    }
}

// ---------------------------------------------------------------- leaving

void MultiplayerSceneManager3D::LeaveToHome(bool terminate) {
    // Several dialogs can each lead here. The first call sets the latch and later ones return, so
    // the leave message, the upload and the scene change happen once.
    if (leaving_) return;
    leaving_ = true;
    if (terminate) SendDynamic("leave_room_terminate");
    table_fx::StopDealerVoice();
    table_fx::StopClip("MulDiceShake");
    table_fx::StopClip("dice_shake_sound");
    UploadUserSession();
    GameVar::isBackFromMultiplayer = true;
    engine::SceneManager::LoadScene("HomeScene");
}

// The server has already dropped the player, so no leave request is sent; the bets go back when
// the dialog's callback runs.
void MultiplayerSceneManager3D::PlayerRemovedFromServer() {
    if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
    engine::ObjectRef<MultiplayerSceneManager3D> self = this;
    room_fx::ShowFinalDialog(msg::kConnectionLostStart + std::to_string(LocalBetSum()) + msg::kConnectionLostLobbyEnd,
                             [self] {
                                 if (!self || self->leaving_) return;
                                 self->CreditBackLocalBets();
                                 self->LeaveToHome(false);
                             });
}

void MultiplayerSceneManager3D::goBack() {
    // The flag keeps repeated presses of the back key from stacking dialogs. It is lowered when
    // the player decides to stay.
    if (ExitPanelOpen || leaving_) return;
    ExitPanelOpen = true;
    engine::ObjectRef<MultiplayerSceneManager3D> self = this;
    table_fx::ShowQuestionDialog(
        msg::kExitQuestion,
        [self] {
            if (!self) return;
            // Bets of an open round go back before leaving (the server does the same on its side).
            MultiplayerSceneTable3D* table = Table();
            // Once betting has closed the bets are in play for the roll and are not returned.
            if (table && table->canPlaceBets) self->CreditBackLocalBets();
            self->LeaveToHome(true);
        },
        [self] {
            if (self) self->ExitPanelOpen = false;
        });
}

void MultiplayerSceneManager3D::OnApplicationPause(bool paused) {
    if (paused) {
        table_fx::StopClip("dice_shake_sound");
        // Raised on the way out, so the old table is already covered when the player comes back.
        // The resume call then requests fresh data.
        if (loadingScreen) loadingScreen->SetActive(true);
        return;
    }
    TestTableInfoCall();
}

void MultiplayerSceneManager3D::TestTableInfoCall() {
    // Keeps ON_DICE_ROLL from opening the screen before OnTableInfo has rebuilt the room.
    ReturnedFromPause = true;
    if (loadingScreen) loadingScreen->SetActive(true);
    if (MultiplayerSceneUIHandler3D* ui = UI()) ui->SetClock(false);
    SendDynamic("table_info");
    // The old watchdog may be close to its end and would send the player home too early, so the
    // waits begin again from zero.
    if (watchdog_) StopCoroutine(watchdog_);
    watchdog_ = StartCoroutine(LoadingWatchdog());
}

// ---------------------------------------------------------------- private room

// The room names its admin by server id (its name is the code the players type).
bool IsAdmin(const MultiplayerSceneManager3D& room) {
    // An empty server id is refused outright; otherwise a player without one would match a room
    // whose admin id is empty.
    return room.isPrivateRoom && !LocalPlayer::serverID.empty() && room.PrivateRoomAdmin == LocalPlayer::serverID;
}

void MultiplayerSceneManager3D::OnButtonClick(const std::string& btnName) {
    if (btnName == "back") {
        goBack();
    } else if (btnName == "invite") {
        // Outside a private room, or when not logged in, the button does nothing and gives no
        // message.
        if (!isPrivateRoom || !static_cast<bool>(LocalPlayer::isLoggedIn)) return;
        if (!IsAdmin(*this)) {
            table_fx::ShowToast(msg::kOnlyAdminInvites, 2.0f, toastPanel);
        } else if (LocalPlayer::friends.empty()) {
            table_fx::ShowToast(msg::kNoFriends, 2.0f, toastPanel);
        } else {
            OpenFriendList();
        }
    } else if (btnName == "refresh") {
        table_fx::ShowToast(msg::kRefreshingFriends, 2.2f, toastPanel);
        StartCoroutine(RefreshFriendList());
    }
}

engine::Routine MultiplayerSceneManager3D::RefreshFriendList() {
    // No callback is passed. The list is simply drawn again after a fixed 2 s with the friends
    // held by then, provided the panel is still open.
    if (fetchFriends) fetchFriends(nullptr);
    co_await engine::WaitForSeconds{2};
    if (FriendListPanel && FriendListPanel->activeSelf()) OpenFriendList();
}

// One row per friend of the profile, the look telling whether the friend is in the room already.
void MultiplayerSceneManager3D::OpenFriendList() {
    if (!FriendListPanel) return;
    FriendListPanel->SetActive(true);
    if (!InviteContainer || !FriendRowTemplate) return;
    // The children are copied into a vector first, because destroying rows while walking the live
    // list could upset the loop.
    const std::vector<engine::Transform*> rows = InviteContainer->transform()->children();
    for (engine::Transform* row : rows) {
        // Hidden before it is destroyed, so an old row is out of sight beside the new ones even if
        // its removal takes effect later.
        row->gameObject()->SetActive(false);
        engine::Destroy(row->gameObject());
    }
    engine::ObjectRef<MultiplayerSceneManager3D> self = this;
    for (size_t i = 0; i < LocalPlayer::friends.size(); ++i) {
        const PlayerFriend& f = LocalPlayer::friends[i];
        engine::GameObject* row = engine::Instantiate(FriendRowTemplate, InviteContainer);
        row->name = "Friend" + std::to_string(i + 1);
        row->SetActive(true);
        const bool invited = std::find(InvitedFriendList.begin(), InvitedFriendList.end(), f.friendFacebookID) !=
                             InvitedFriendList.end();
        if (auto* look = row->GetComponent<engine::Image>()) look->color = invited ? InvitedRowColor : FriendRowColor;
        if (auto* label = row->GetComponentInChildren<engine::Text>()) label->text = f.friendName;
        for (engine::Transform* part : row->transform()->children())
            if (part->gameObject()->name == "Picture")
                ShowSocialProfilePicture(part->gameObject()->GetComponent<engine::Image>(), f.friendFacebookID);
        if (auto* button = row->GetComponent<engine::Button>()) {
            // The click handler gets its own copy of the id, because f refers into
            // LocalPlayer::friends, which can change while the row is on screen.
            const std::string id = f.friendFacebookID;
            button->onClick.Subscribe([self, id] {
                if (self) self->SendFriendInvite(id);
            });
        }
    }
}

void MultiplayerSceneManager3D::SendFriendInvite(const std::string& fbid) {
    if (std::find(InvitedFriendList.begin(), InvitedFriendList.end(), fbid) != InvitedFriendList.end()) {
        table_fx::ShowToast(msg::kAlreadyInRoom, 2.0f, toastPanel);
        return;
    }
    // Sending does not put the friend on InvitedFriendList; joining the room does, in
    // OnPlayerJoin. Until then the same friend can be invited again.
    ZuRequest::InviteFriend invite;
    invite.friend_id = fbid;
    CoreWebSocket::Send(invite);
    table_fx::ShowToast(msg::kInvitationSent, 4.0f, toastPanel);
}

void MultiplayerSceneManager3D::KickPlayerFromRoom(const std::string& Playertoken) {
    // The toast follows the request at once, without waiting for an answer, and the seat is not
    // touched here.
    if (IsAdmin(*this)) {
        ZuRequest::KickFriend kick;
        kick.friend_token = Playertoken;
        CoreWebSocket::Send(kick);
        table_fx::ShowToast(msg::kPlayerRemoved, 2.0f, toastPanel);
    } else {
        table_fx::ShowToast(msg::kOnlyAdminRemoves, 2.0f, toastPanel);
    }
}

void MultiplayerSceneManager3D::RemovePlayerFromList(const std::string& fbid) {
    // Taking the id off lets the friend be invited again; an id that is not listed is no error. An
    // open list is redrawn so that its row changes colour.
    if (isPrivateRoom) std::erase(InvitedFriendList, fbid);
    if (FriendListPanel && FriendListPanel->activeSelf()) OpenFriendList();
}

}  // namespace sicbo
