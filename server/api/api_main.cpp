// `sicbo-server api`: the web API in the foreground, and the operator's answer to feedback.

#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/settings.h"
#include "server/api/api_server.h"
#include "server/service.h"

namespace sicbo::server {
namespace {

// What the command line gave. An empty string or list, or a port of -1, means the option was
// absent, and Configure then keeps the value from the settings.
struct Overrides {
    std::string address, data, db, gameMetrics;
    std::vector<std::string> trustedProxies;
    // Zero cannot mean "not given", because --port 0 asks for any free port.
    int port = -1;
};

void AddServerOptions(CommandLine& app, Overrides& o) {
    app.Add("--address", o.address, "address to listen on (server.api.address, default 127.0.0.1)");
    app.Add("--port", o.port, "port to listen on, 0 for any free one (server.api.port, default 8080)").Range(0, 65535);
    app.Add("--data", o.data, "data folder of the embedded SQLite store (server.api.dataDir)");
    app.Add("--db", o.db, "database URL: sqlite:PATH or postgresql://user@host:port/db (server.api.db)");
    app.Add("--trusted-proxy", o.trustedProxies,
            "a reverse proxy in front, whose X-Forwarded-For names the client (server.api.trustedProxies)");
    app.Add("--game-metrics", o.gameMetrics,
            "the game server's /metrics for the console's live figures (server.api.gameMetricsUrl)");
}

// Settings first, then the options over them. Serving and the reply subcommand both go through
// here, so the same --db or --data leads both to the same store.
ApiServerConfig Configure(const Overrides& o) {
    auto config = ApiConfigFromSettings(Settings::Global());
    if (!o.address.empty()) config.http.address = o.address;
    // The option's range of 0 to 65535 makes the cast lossless.
    if (o.port >= 0) config.http.port = static_cast<uint16_t>(o.port);
    if (!o.data.empty()) config.store.dataDir = o.data;
    if (!o.db.empty()) config.store.url = o.db;
    // Proxies from the command line replace the settings' list; they are not added to it.
    if (!o.trustedProxies.empty()) config.api.trustedProxies = o.trustedProxies;
    if (!o.gameMetrics.empty()) config.api.gameMetrics = GameMetricsFrom(o.gameMetrics);
    config.api.serviceKey = ServiceKeyOf(config.api.serviceKey);
    return config;
}

// Writes straight to the store without starting a server. The result is the exit code: 0 stored, 1
// for an unknown account or a store failure, 2 for an empty answer.
int Reply(const Overrides& o, int64_t id, const std::string& text) {
    if (text.empty()) {
        std::cerr << "api reply: the answer is empty\n";
        return 2;
    }
    try {
        auto store = store::OpenStore(Configure(o).store);
        if (!StoreOperatorAnswer(*store, id, text, static_cast<int64_t>(std::time(nullptr)))) {
            std::cerr << "api reply: no account " << id << "\n";
            return 1;
        }
        std::cout << "answer stored for player " << id << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "api reply: " << e.what() << "\n";
        return 1;
    }
}

// Gives null after printing the reason, whether Start reported an error or Configure or the
// constructor threw, so callers only test the pointer.
std::unique_ptr<ApiServer> StartServer(const Overrides& o) {
    try {
        auto server = std::make_unique<ApiServer>(Configure(o));
        std::string error;
        if (!server->Start(&error)) {
            std::cerr << "api: " << error << "\n";
            return nullptr;
        }
        // Printed after Start because baseUrl takes its port from the HTTP server, which exists
        // only from then on.
        std::cout << "api: listening on " << server->baseUrl() << " (store " << server->store().Describe() << ")"
                  << std::endl;
        return server;
    } catch (const std::exception& e) {
        std::cerr << "api: cannot start: " << e.what() << "\n";
        return nullptr;
    }
}

int Run(int argc, char** argv) {
    CommandLine app{"The web API of the game: accounts, sessions, leaderboards, gifts and feedback over HTTP/JSON.",
                    "sicbo-server api"};
    Overrides o;
    AddServerOptions(app, o);
    // --data / --db may also follow the subcommand.
    auto& reply = app.Subcommand("reply", "store the operator's answer to a player's feedback and exit", true);
    int64_t replyId = 0;
    std::string replyText;
    reply.Add("ID", replyId, "the player's server id").Required().Range(int64_t{1}, int64_t{999999999999999999});
    reply.Add("TEXT", replyText, "the answer the player will read").Required();
    // A value from Parse is an exit code and ends the run before a store is opened or a port
    // taken.
    if (auto exit = app.Parse(argc, argv)) return *exit;

    if (reply.Chosen()) return Reply(o, replyId, replyText);
    auto server = StartServer(o);
    if (!server) return 1;
    // Start has already returned, so this wait is what keeps the process serving.
    WaitForTerminationSignal();
    std::cout << "api: stopping" << std::endl;
    server->Stop();
    return 0;
}

int RunInAll(int, char**) {
    // Static, so the server outlives this call and is stopped by its destructor at process exit.
    // It is initialised once: after a failed start, later calls return 1 without trying again. The
    // empty Overrides leave the settings alone to decide.
    static std::unique_ptr<ApiServer> background = StartServer(Overrides{});
    return background ? 0 : 1;
}

SICBO_SERVER_SERVICE(Service{"api", "HTTP/JSON web API", Run, RunInAll});

}  // namespace
}  // namespace sicbo::server
