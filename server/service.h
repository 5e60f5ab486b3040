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

struct ServiceRegistration {
    explicit ServiceRegistration(Service s) { Services().push_back(std::move(s)); }
};

}  // namespace sicbo::server

#define SICBO_SERVER_CONCAT2(a, b) a##b
#define SICBO_SERVER_CONCAT(a, b) SICBO_SERVER_CONCAT2(a, b)
#define SICBO_SERVER_SERVICE(...) \
    static ::sicbo::server::ServiceRegistration SICBO_SERVER_CONCAT(sicbo_service_, __LINE__) { __VA_ARGS__ }
