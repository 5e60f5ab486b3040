/*
 * Takes the player from an open connection to a seat in a room, then opens the splash scene. Start
 * subscribes the reply handlers before it launches Run, which moves the join forward in
 * half-second steps; the handlers set the flags that Run reads. A lobby room needs the list first,
 * so its join goes out from OnLobbyInfo, while a private room is joined from Run directly. Run
 * stops once joined is set or failure holds a text.
 */
#include "multi/room_join.h"

#include "common/json_record.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "net/core_web_socket.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo {

void MultiplayerRoomJoin::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MultiplayerRoomJoin::Start() {
    using H = MultiplayerRoomJoin;
    ServerResponseHandler::SubscribeResponse("valid_info", OnServerResponse::Bind(this, &H::OnValidInfo));
    ServerResponseHandler::SubscribeResponse("static_lobby_info", OnServerResponse::Bind(this, &H::OnLobbyInfo));
    ServerResponseHandler::SubscribeResponse("join_static_room", OnServerResponse::Bind(this, &H::OnJoinReply));
    ServerResponseHandler::SubscribeResponse("join_private_room", OnServerResponse::Bind(this, &H::OnJoinReply));
    StartCoroutine(Run());
}

engine::Routine MultiplayerRoomJoin::Run() {
    double waited = 0.0;
    while (!joined && failure.empty()) {
        CoreWebSocket* socket = CoreWebSocket::instance;
        if (!socket) {
            failure = "no game-server link";
            co_return;
        }
        if (socket->IsConnectionOpen()) {
            // The player info is sent again at each step until the valid_info reply arrives; Run
            // asks for no room or lobby before that.
            if (!announced_) {
                socket->SendPlayerInfo();
            } else if (!lobbyAsked_ && !privateRoom.empty()) {
                lobbyAsked_ = true;
                // With an index of 0 or more, OnLobbyInfo ignores a lobby list that comes in, so
                // the private room stays the one asked for.
                chosenIndex_ = 0;
                chosenLimit_ = privateLimit;
                ZuRequest::JoinPrivateRoom join;
                join.player_id = LocalPlayer::serverID;
                join.room_name = "room" + privateRoom;
                CoreWebSocket::Send(join);
            } else if (!lobbyAsked_) {
                lobbyAsked_ = true;
                ZuRequest::DynamicRequest lobby;
                lobby.type = "static_lobby_info";
                CoreWebSocket::Send(lobby);
            }
        }
        co_await engine::WaitForSecondsRealtime{0.5};
        waited += 0.5;
        // The steps are added up, not clock time: with 20 seconds allowed, the step that reaches
        // 20.5 gives up.
        if (waited > kTimeoutSeconds && !joined && failure.empty())
            failure = socket->IsConnectionOpen() ? "the game server did not seat the player in time"
                                                 : "cannot connect to the game server at " + socket->server;
    }
}

void MultiplayerRoomJoin::OnValidInfo(const std::string&) { announced_ = true; }

void MultiplayerRoomJoin::OnLobbyInfo(const std::string& rawJson) {
    auto lobby = json::FromJson<ZuResponse::LobbyInfo>(rawJson);
    // An index already chosen means a join was sent, so a second list cannot send another.
    if (!lobby || chosenIndex_ >= 0) return;
    if (roomIndex < 0 || static_cast<size_t>(roomIndex) >= lobby->rooms.size()) {
        failure = "the lobby has no room " + std::to_string(roomIndex) + " (it lists " +
                  std::to_string(lobby->rooms.size()) + ")";
        return;
    }
    const ZuResponse::Room& room = lobby->rooms[static_cast<size_t>(roomIndex)];
    chosenIndex_ = roomIndex;
    chosenLimit_ = room.max_bet;
    ZuRequest::JoinStaticRoom join;
    join.player_id = LocalPlayer::serverID;
    join.room_name = room.name;
    CoreWebSocket::Send(join);
}

void MultiplayerRoomJoin::OnJoinReply(const std::string& rawJson) {
    auto reply = json::FromJson<ZuResponse::SuccessMsgResponse>(rawJson);
    if (!reply) return;
    if (!reply->success) {
        failure = reply->msg.empty() ? "the room refused the player" : reply->msg;
        return;
    }
    joined = true;
    // The room must be recorded before LoadScene, since this object goes with its scene; the
    // betting table later takes its limit from joinedUpperLimit.
    GameVar::joinedRoomIndex = chosenIndex_;
    GameVar::joinedUpperLimit = chosenLimit_;
    GameVar::PlayerBalance = LocalPlayer::balance;
    GameVar::isBackFromMultiplayer = privateRoom.empty();
    GameVar::isBackfromTournment = false;
    engine::SceneManager::LoadScene(splashScene);
}

}  // namespace sicbo
