#pragma once
// The running game server: WebSocket (ws://, or wss:// when the settings say so) on Asio
// worker threads, each with an io_context of its own that holds its share of the
// connections and rooms (so each of them runs on one thread), and GET /metrics as plain
// HTTP on the same port. Start binds (port 0: the system picks one); Stop ends every connection.
#include <cstdint>
#include <memory>
#include <string>

#include "server/game/account_book.h"
#include "server/game/dice.h"
#include "server/game/game_settings.h"
#include "server/game/metrics.h"

namespace sicbo::server::game {

class Directory;

class GameServer {
public:
    // dice: where rounds get their rolls (empty: fair dice). book: where seats' balances come
    // from and settled rounds go (null: the one settings.accounts names).
    explicit GameServer(GameServerSettings settings, DiceSource dice = {}, std::shared_ptr<AccountBook> book = {});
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
    // What GET /metrics answers: the counters, and how far behind each event loop runs.
    std::string MetricsText();
    Directory& directory();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string bookError_;  // why settings.accounts names no book
};

}  // namespace sicbo::server::game
