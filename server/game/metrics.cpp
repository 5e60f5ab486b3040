/*
 * Writes the live counters out as text, in a long form with one line per counter and a short form
 * for the log. Both read the atomics one after another without a lock, so the figures in one
 * answer can be a few events apart. Neither form changes a counter.
 */
#include "server/game/metrics.h"

namespace sicbo::server::game {
namespace {
struct Entry {
    const char* name;
    const std::atomic<int64_t>* value;
};
}  // namespace

std::string Metrics::Text() const {
    // The rows are listed by hand: a counter added to Metrics shows up only once it has a row
    // here.
    const Entry entries[] = {
        {"sicbo_game_connections_open", &connectionsOpen},
        {"sicbo_game_connections_total", &connectionsTotal},
        {"sicbo_game_connections_closed_by_server", &connectionsClosedByServer},
        {"sicbo_game_connections_refused", &connectionsRefused},
        {"sicbo_game_joins_refused_busy", &joinsRefusedBusy},
        {"sicbo_game_accepts_held_busy", &acceptsHeldBusy},
        {"sicbo_game_connections_moved", &connectionsMoved},
        {"sicbo_game_rooms_open", &roomsOpen},
        {"sicbo_game_rooms_active", &roomsActive},
        {"sicbo_game_rounds_played", &roundsPlayed},
        {"sicbo_game_messages_in", &messagesIn},
        {"sicbo_game_messages_out", &messagesOut},
        {"sicbo_game_messages_dropped", &messagesDropped},
        {"sicbo_game_messages_ignored", &messagesIgnored},
        {"sicbo_game_bets_accepted", &betsAccepted},
        {"sicbo_game_bets_refused", &betsRefused},
    };
    std::string out;
    for (const auto& e : entries) {
        out += e.name;
        out += ' ';
        out += std::to_string(e.value->load(std::memory_order_relaxed));
        out += '\n';
    }
    // A node on its own leaves the cluster lines out instead of showing zeros, which would read as
    // Redis being down. NodeRegistry's constructor sets the flag.
    if (!clustered.load(std::memory_order_relaxed)) return out;
    const Entry cluster[] = {
        {"sicbo_game_redis_up", &redisUp},
        {"sicbo_game_nodes_live", &nodesLive},
        {"sicbo_game_holds_tournaments", &holdsTournaments},
        {"sicbo_game_redis_failures", &redisFailures},
    };
    for (const auto& e : cluster)
        out += std::string(e.name) + ' ' + std::to_string(e.value->load(std::memory_order_relaxed)) + '\n';
    return out;
}

std::string Metrics::Summary() const {
    auto v = [](const std::atomic<int64_t>& a) { return std::to_string(a.load(std::memory_order_relaxed)); };
    return "metrics connections=" + v(connectionsOpen) + " rooms=" + v(roomsOpen) + " active=" + v(roomsActive) +
           " rounds=" + v(roundsPlayed) + " in=" + v(messagesIn) + " out=" + v(messagesOut) +
           " dropped=" + v(messagesDropped) + " ignored=" + v(messagesIgnored) + " refused_busy=" + v(joinsRefusedBusy);
}

}  // namespace sicbo::server::game
