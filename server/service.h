#pragma once
// Each operator service (api, game, tts, social) registers one subcommand of sicbo-server.
// A service's library defines a static SICBO_SERVER_SERVICE(...) in one of its sources; the
// executable links every service library whole, so the registrations are kept.
#include <functional>
#include <string>
#include <vector>

namespace sicbo::server {

struct Service {
    std::string name;     // subcommand, e.g. "api"
    std::string summary;  // one line for --help
    // Runs the service in the foreground; argv[0] is the subcommand name.
    std::function<int(int argc, char** argv)> run;
    // Starts the service for `sicbo-server all` and returns at once; may be empty.
    std::function<int(int argc, char** argv)> runInAll;
};

std::vector<Service>& Services();

// The service key (game tickets, the game server's requests to the web API) shared by the
// services of one `sicbo-server all` when the settings name none: drawn at start, held in
// memory only. Empty when each service runs on its own; each then reads server.serviceKey.
const std::string& SharedServiceKey();
// The key a service uses: server.serviceKey when set, else the environment's
// SICBO_SERVICE_KEY (a program that starts a service as its child hands one down that way),
// else the shared one.
std::string ServiceKeyOf(const std::string& fromSettings);

struct ServiceRegistration {
    explicit ServiceRegistration(Service s) { Services().push_back(std::move(s)); }
};

}  // namespace sicbo::server

#define SICBO_SERVER_CONCAT2(a, b) a##b
#define SICBO_SERVER_CONCAT(a, b) SICBO_SERVER_CONCAT2(a, b)
#define SICBO_SERVER_SERVICE(...) \
    static ::sicbo::server::ServiceRegistration SICBO_SERVER_CONCAT(sicbo_service_, __LINE__) { __VA_ARGS__ }
