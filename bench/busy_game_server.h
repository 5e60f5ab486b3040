#pragma once
// The game server the multiplayer benchmarks play at: on loopback, one thread, every bot
// staking each second of the betting window, no seat freed for idling and no per-address cap
// in the way of the benchmark's own connections.
#include <ctime>
#include <string>

#include "common/game_ticket.h"
#include "server/game/game_server.h"

namespace sicbo::bench {

inline server::game::GameServerSettings BusyGameServerSettings(int bettingSeconds) {
    auto settings = server::game::DefaultGameServerSettings();
    settings.address = "127.0.0.1";
    settings.port = 0;
    settings.threads = 1;
    settings.round = {bettingSeconds, 0.5, 6.0, 0.5};
    settings.bots.betChance = 1.0;
    settings.idleSeatRounds = 0;
    settings.perAddress = {256, 256, 64};
    settings.metricsLogSeconds = 0;
    settings.serviceKey = ticket::NewServiceKey();  // made for the run
    // No web API beside it: the players' accounts are held by the server.
    settings.accounts = "memory:100000";
    return settings;
}

// The game ticket a benchmark's player announces itself with, as the web API would sign it.
inline std::string BenchTicket(const server::game::GameServerSettings& settings, const std::string& id) {
    return ticket::Issue(settings.serviceKey, id, std::time(nullptr) + 3600);
}

}  // namespace sicbo::bench
