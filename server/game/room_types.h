#pragma once
// What a room deals in: players as the server knows them, the link to a player's connection,
// and the room's description. No networking here: a room only hands finished texts to links.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/game/game_settings.h"

namespace sicbo::server::game {

using SteadyClock = std::chrono::steady_clock;
using TimePoint = SteadyClock::time_point;
using Text = std::shared_ptr<const std::string>;

inline Text MakeText(std::string s) { return std::make_shared<const std::string>(std::move(s)); }

// A player's figures from their latest "set_player_info".
struct PlayerInfo {
    std::string server_id;
    std::string fb_id;
    std::string name;
    int64_t level = 0;
    int64_t balance = 0;
    int32_t avatar_id = 0;
};

// The connection of a seated player, as a room sees it. Deliver may be called from the
// room's strand; the link queues the text for its own connection.
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    virtual void Deliver(Text text) = 0;
    // The room no longer holds a seat for this link's player (kicked, closed, seat expired).
    virtual void LeftRoom(const void* room) = 0;
    // A newer connection announced the same player; this one is stale and closes.
    virtual void Replaced() {}
};
using LinkPtr = std::shared_ptr<PlayerLink>;

enum class RoomKind { Public, Tournament, Private };

struct RoomConfig {
    RoomKind kind = RoomKind::Public;
    TableSpec table;         // table.name is the name table_info reports
    int32_t tableIndex = 0;  // room_index of the join reply (the table's look)
    bool bots = true;
    std::string code;           // private rooms: the code players join with
    std::string adminServerId;  // private rooms: the creator
};

// Told by a room when it frees a human seat by itself (not on that player's own request) or
// closes; the directory keeps its map of who sits where in step.
class RoomObserver {
public:
    virtual ~RoomObserver() = default;
    virtual void HumanSeatFreed(const std::string& serverId, const void* room) = 0;
    virtual void RoomClosed(const void* room) = 0;
};

}  // namespace sicbo::server::game
