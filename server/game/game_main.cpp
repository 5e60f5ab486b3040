// `sicbo-server game`: the WebSocket game server.
#include <CLI/CLI.hpp>

#include <iostream>

#include "common/settings.h"
#include "server/game/game_log.h"
#include "server/game/game_server.h"
#include "server/service.h"

namespace sicbo::server::game {
namespace {

int RunGame(int argc, char** argv) {
    GameServerSettings settings = GameServerSettingsFrom(Settings::Global());
    CLI::App app{
        "The game server: multiplayer tables of four seats with timed rounds and bots, over WebSocket "
        "(ws://host:port), with GET /metrics on the same port."};
    int port = settings.port;
    app.add_option("--port", port, "TCP port (default from server.game.port, 5566)")->check(CLI::Range(0, 65535));
    app.add_option("--address", settings.address, "address to listen on (default from server.game.address)");
    app.add_option("--threads", settings.threads, "worker threads, 0 = one per core")->check(CLI::Range(0, 256));
    app.add_option("--betting-seconds", settings.round.bettingSeconds, "length of a round's betting window")
        ->check(CLI::Range(1, 3600));
    app.add_option(
        "--accounts", settings.accounts,
        "where seats' balances come from: http://host:port of the web API, or memory:N (server.game.accounts)");
    bool quiet = false;
    app.add_flag("--quiet", quiet, "no log lines (load runs)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    settings.port = static_cast<uint16_t>(port);
    settings.serviceKey = ServiceKeyOf(settings.serviceKey);
    SetGameLogQuiet(quiet);
    GameServer server(std::move(settings));
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "game: cannot start: " << error << "\n";
        return 1;
    }
    // Scripts that asked for port 0 read the port from this line.
    std::cout << "listening " << (server.settings().tls.enabled ? "wss" : "ws") << "://" << server.settings().address
              << ":" << server.port() << std::endl;
    server.RunUntilSignalled();
    return 0;
}

SICBO_SERVER_SERVICE(sicbo::server::Service{"game", "WebSocket game server (rooms, rounds, bots)", RunGame, {}});

}  // namespace
}  // namespace sicbo::server::game
