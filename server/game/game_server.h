#pragma once
// The running game server: WebSocket (ws://, or wss:// when the settings say so) on an Asio
// thread pool, one strand per connection and one per room, and GET /metrics as plain HTTP
// on the same port. Start binds (port 0: the system picks one); Stop ends every connection.
#include <cstdint>
#include <memory>
#include <string>

#include "server/game/dice.h"
#include "server/game/game_settings.h"
#include "server/game/metrics.h"

namespace sicbo::server::game {

class Directory;

class GameServer {
public:
    // dice: where rounds get their rolls (empty: fair dice).
    explicit GameServer(GameServerSettings settings, DiceSource dice = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    bool Start(std::string* error);
    void Stop();
    // Blocks until Stop is called or SIGINT/SIGTERM arrives (the command line's main loop).
    void RunUntilSignalled();

    uint16_t port() const;
    const GameServerSettings& settings() const;
    Metrics& metrics();
    Directory& directory();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server::game
