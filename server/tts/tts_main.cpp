// `sicbo-server tts`: the dealer voice's speech service in the foreground.

#include <iostream>
#include <memory>

#include "common/command_line.h"
#include "common/settings.h"
#include "server/service.h"
#include "server/tts/tts_service.h"

namespace sicbo::server::tts {
namespace {

// Settings give the base configuration and the options override it. The empty address and port -1
// stand for "not given", which keeps --port 0 usable as a request for any free port.
int Run(int argc, char** argv) {
    CommandLine app{"The dealer voice: phrases spoken as MPEG audio over HTTP (GET /translate_tts).",
                    "sicbo-server tts"};
    std::string address;
    int port = -1;
    app.Add("--address", address, "address to listen on (server.tts.address, default 127.0.0.1)");
    app.Add("--port", port, "port to listen on, 0 for any free one (server.tts.port, default 8090)").Range(0, 65535);
    if (auto exit = app.Parse(argc, argv)) return *exit;

    auto config = TtsConfigFromSettings(Settings::Global());
    if (!address.empty()) config.http.address = address;
    if (port >= 0) config.http.port = static_cast<uint16_t>(port);
    TtsServer server(config);
    std::string error;
    if (!server.Start(&error)) {
        std::cerr << "tts: " << error << "\n";
        return 1;
    }
    // Printed after Start because with port 0 the real port is known only once the server listens.
    std::cout << "tts: listening on " << server.baseUrl() << " (cache of " << config.tts.cacheEntries << " phrases)"
              << std::endl;
    // Blocks this thread until the process is told to end; only then is the server stopped, and
    // the run returns 0.
    WaitForTerminationSignal();
    std::cout << "tts: stopping" << std::endl;
    server.Stop();
    return 0;
}

SICBO_SERVER_SERVICE(Service{"tts", "the dealer voice's speech service (HTTP, MPEG audio)", Run, {}});

}  // namespace
}  // namespace sicbo::server::tts
