#pragma once
// Counters of the running server, served as text at GET /metrics and logged periodically.
#include <atomic>
#include <cstdint>
#include <string>

namespace sicbo::server::game {

struct Metrics {
    std::atomic<int64_t> connectionsOpen{0};
    std::atomic<int64_t> connectionsTotal{0};
    std::atomic<int64_t> roomsOpen{0};
    std::atomic<int64_t> roomsActive{0};  // rooms playing rounds
    std::atomic<int64_t> roundsPlayed{0};
    std::atomic<int64_t> messagesIn{0};
    std::atomic<int64_t> messagesOut{0};
    std::atomic<int64_t> messagesDropped{0};  // over the rate limit
    std::atomic<int64_t> messagesIgnored{0};  // malformed, unknown, binary, incomplete
    std::atomic<int64_t> betsAccepted{0};
    std::atomic<int64_t> betsRefused{0};
    std::atomic<int64_t> connectionsClosedByServer{0};
    std::atomic<int64_t> connectionsRefused{0};  // an address over its cap of connections
    std::atomic<int64_t> joinsRefusedBusy{0};    // new seats refused while their room's loop was behind
    std::atomic<int64_t> acceptsHeldBusy{0};     // times the acceptor waited: every loop was behind
    std::atomic<int64_t> connectionsMoved{0};    // handed from one event loop to another
    // One node of several (node_registry.h); shown only then.
    std::atomic<bool> clustered{false};
    std::atomic<int64_t> redisUp{0};           // the latest heartbeat reached Redis
    std::atomic<int64_t> nodesLive{0};         // live nodes seen at the latest heartbeat, this one counted
    std::atomic<int64_t> holdsTournaments{0};  // this node holds the tournament tables
    std::atomic<int64_t> redisFailures{0};     // heartbeats that did not reach Redis

    // "name value" lines, one per counter.
    std::string Text() const;
    // One line for the log.
    std::string Summary() const;
};

}  // namespace sicbo::server::game
