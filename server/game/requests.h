#pragma once
// What the server does with each request of a connection. Runs on the connection's strand;
// the room work is posted to the rooms. A request that is malformed, of an unknown type or
// missing a field it needs is ignored with a log line: a connection can never make the
// server or a room stop.
#include <functional>
#include <string>
#include <string_view>

#include "server/game/account_book.h"
#include "server/game/directory.h"
#include "server/game/metrics.h"

namespace sicbo::server::game {

// A player's connection as the request handling sees it (implemented by the WebSocket
// session). Its state belongs to the connection's strand.
class Connection : public PlayerLink {
public:
    PlayerInfo info;         // from the latest valid "set_player_info"; kept after a replacement
    bool announced = false;  // speaks for info.server_id (a newer connection of the player clears it)
    std::string address;     // AddressKey of the peer, for the caps per address
    // The room this connection last joined or was seated in. Not an owner: the room holds
    // the connection (its seat's link), and the directory holds the room while it is open, so
    // a strong pointer back would keep both alive past a server that stops with people seated.
    std::weak_ptr<RoomHost> room;
    // Limits log lines about one connection's bad input (the first few, then every 1000th).
    bool ShouldLogIgnored();
    // Runs work on the connection's own thread, later (callable from any thread); the
    // connection stays alive until it has run.
    virtual void RunLater(std::function<void()> work) = 0;

private:
    uint64_t ignored_ = 0;
};

class GameService {
public:
    GameService(const GameServerSettings& settings, Directory& directory, Metrics& metrics, AccountBook& book);
    // One node of several: the lobby lists the other nodes' rooms, private codes are reserved
    // across the nodes, and the tournaments are where the registry says. Set before the
    // first connection; null (the default): the server runs alone.
    void SetRegistry(NodeRegistry* registry) { registry_ = registry; }

    // One text message of a connection (the JSON with or without the trailing "<EOF>").
    void OnText(Connection& c, const LinkPtr& self, std::string_view text);
    // A room let go of the connection's player.
    void OnLeftRoom(Connection& c, const void* room);
    // The connection is closed: the seat, if any, waits out the grace period.
    void OnClosed(Connection& c, const LinkPtr& self);

    // Why a message was ignored, for the log line.
    void Ignore(Connection& c, std::string_view why, std::string_view text);

private:
    void SetPlayerInfo(Connection& c, const LinkPtr& self, const json::Json& j, std::string_view text);
    // What a join asks for, read from its request.
    struct JoinAsk {
        std::string type;  // the request's type, also its reply's
        std::string name;  // room name, tournament or private code
        ChipSet chips{};   // create_private_room
        int32_t roomIndex = 0;
    };
    void Join(Connection& c, const LinkPtr& self, const std::string& type, const json::Json& j, std::string_view text);
    // The join once the player's balance is known (a player already seated needs none).
    void FinishJoin(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info);
    // The answer to a join that cannot be made: the join's own reply, with success false and
    // msg, which the client shows as it is.
    void RefuseJoin(Connection& c, const std::string& type, const char* msg);
    void ReplyJoin(Connection& c, const std::string& type, const JoinOutcome& out);
    // create_private_room with a registry: the code is reserved across the nodes first
    // (tries: fresh codes still to try when one is taken).
    // With a registry: the player's seat is claimed across the nodes before the join goes on
    // (a player sits at one node at a time); a join that then fails gives the claim back.
    void ClaimSeat(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info);
    void DropSeatClaim(const std::string& serverId);
    void CreateReserved(Connection& c, const LinkPtr& self, const JoinAsk& ask, const PlayerInfo& info, int tries);
    // Why a join this node cannot make may be made at another node (null: it may not).
    const char* ElsewhereRefusal(const JoinAsk& ask, const JoinOutcome& out) const;
    std::vector<ZuResponse::Room> ClusterLobby() const;
    void RoomRequest(Connection& c, const LinkPtr& self, const std::string& type, const json::Json& j,
                     std::string_view text);
    void Invite(Connection& c, const json::Json& j, std::string_view text);
    // A chip put down (the request read by either path); text for the log line.
    void PlaceBet(Connection& c, const LinkPtr& self, std::string_view key, int64_t amount, std::string_view text);

    const GameServerSettings& settings_;
    Directory& directory_;
    Metrics& metrics_;
    AccountBook& book_;
    NodeRegistry* registry_ = nullptr;
};

}  // namespace sicbo::server::game
