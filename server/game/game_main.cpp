// `sicbo-server game`: the WebSocket game server.

#include <iostream>

#include "common/command_line.h"
#include "common/settings.h"
#include "server/game/game_log.h"
#include "server/game/game_server.h"
#include "server/service.h"

namespace sicbo::server::game {
namespace {

// The configured settings are loaded first and the options write over their fields, so the command
// line wins. Returns 1 when the server cannot start, 0 after a stop by signal.
int RunGame(int argc, char** argv) {
    GameServerSettings settings = GameServerSettingsFrom(Settings::Global());
    CommandLine app{
        "The game server: multiplayer tables of four seats with timed rounds and bots, over WebSocket "
        "(ws://host:port), with GET /metrics on the same port."};
    // Kept as an int so the range is checked before the number is narrowed to 16 bits: 65536 would
    // wrap to 0, which asks for a free port.
    int port = settings.port;
    app.Add("--port", port, "TCP port (default from server.game.port, 5566)").Range(0, 65535);
    app.Add("--address", settings.address, "address to listen on (default from server.game.address)");
    app.Add("--threads", settings.threads, "worker threads, 0 = one per core").Range(0, 256);
    app.Add("--betting-seconds", settings.round.bettingSeconds, "length of a round's betting window").Range(1, 3600);
    app.Add("--accounts", settings.accounts,
            "where seats' balances come from: http://host:port of the web API, or memory:N (server.game.accounts)");
    app.Add("--node", settings.node, "this server's name among the game-server nodes on one Redis (server.game.node)");
    app.Add("--redis", settings.redis, "Redis of the game-server nodes, host:port (server.game.redis)");
    bool quiet = false;
    app.Flag("--quiet", quiet, "no log lines (load runs)");
    if (auto exit = app.Parse(argc, argv)) return *exit;
    settings.port = static_cast<uint16_t>(port);
    // Has to precede building the server: its constructor passes the key to the account book, and
    // Start refuses one that is too short.
    settings.serviceKey = ServiceKeyOf(settings.serviceKey);
    SetGameLogQuiet(quiet);
    // The settings are moved away here; later code reads them through server.settings().
    GameServer server(std::move(settings));
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "game: cannot start: " << error << "\n";
        return 1;
    }
    // Scripts that asked for port 0 read the port from this line.
    std::cout << "listening " << (server.settings().tls.enabled ? "wss" : "ws") << "://" << server.settings().address
              << ":" << server.port() << std::endl;
    // Start has returned with the worker threads running, so this thread just blocks until SIGINT
    // or SIGTERM, then stops and joins them.
    server.RunUntilSignalled();
    return 0;
}

SICBO_SERVER_SERVICE(sicbo::server::Service{"game", "WebSocket game server (rooms, rounds, bots)", RunGame, {}});

}  // namespace
}  // namespace sicbo::server::game
