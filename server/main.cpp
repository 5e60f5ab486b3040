// sicbo-server: the operator's services, one subcommand each.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "common/game_ticket.h"
#include "server/service.h"

namespace sicbo::server {
// The vector lives inside the function so that it is built on first use. Registrations run as
// static initializers in several sources, in no fixed order, and each needs the list to exist
// already.
std::vector<Service>& Services() {
    static std::vector<Service> services;
    return services;
}
namespace {
// Writable only in this source; other code gets the const view below. It stays empty unless `all`
// fills it.
std::string& SharedKey() {
    static std::string key;
    return key;
}
}  // namespace
const std::string& SharedServiceKey() { return SharedKey(); }
std::string ServiceKeyOf(const std::string& fromSettings) {
    if (!fromSettings.empty()) return fromSettings;
    // A variable that is set but empty counts as not set, so the shared key still gets its turn.
    if (const char* handed = std::getenv("SICBO_SERVICE_KEY"); handed && *handed) return handed;
    return SharedServiceKey();
}
}  // namespace sicbo::server

namespace {
void PrintHelp() {
    std::cout << "usage: sicbo-server <service> [options]\n\nservices:\n";
    // Sorts a copy, so the registry keeps its registration order.
    auto services = sicbo::server::Services();
    std::sort(services.begin(), services.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (const auto& s : services) std::cout << "  " << s.name << "\t" << s.summary << "\n";
    std::cout << "  all\tevery service above on loopback, in one process\n"
                 "\n`sicbo-server <service> --help` lists a service's options.\n"
                 "Settings come from config/sicbo.json (SICBO_SETTINGS=path for another file).\n";
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        PrintHelp();
        return argc < 2 ? 2 : 0;
    }
    std::string name = argv[1];
    auto& services = sicbo::server::Services();
    if (name == "all") {
        if (argc > 2) {
            bool help = !std::strcmp(argv[2], "--help") || !std::strcmp(argv[2], "-h");
            (help ? std::cout : std::cerr)
                << "usage: sicbo-server all\n"
                   "Runs every service with the addresses, ports and folders of the settings file\n"
                   "(SICBO_SETTINGS=path for another); it takes no options of its own.\n";
            return help ? 0 : 2;
        }
        // Services started together share a key drawn now, unless the settings name one.
        sicbo::server::SharedKey() = sicbo::ticket::NewServiceKey();
        // Every service that can run alongside others starts on its own thread.
        std::vector<std::thread> threads;
        // The key is stored before the first thread starts, so the services can read it without a
        // lock.
        for (auto& s : services) {
            if (!s.run) continue;
            // Capturing s by reference holds because the registry is static and nothing is added
            // to it while the threads run.
            threads.emplace_back([&s] {
                // Shaped like a real argv, with the name first and a null at the end.
                char* args[] = {s.name.data(), nullptr};
                int rc = s.run(1, args);
                std::cerr << "sicbo-server: " << s.name << " stopped (" << rc << ")\n";
            });
        }
        for (auto& t : threads) t.join();
        return 0;
    }
    for (auto& s : services) {
        // Shifts by one so that the service sees its own name as argv[0].
        if (s.name == name) return s.run(argc - 1, argv + 1);
    }
    std::cerr << "sicbo-server: unknown service '" << name << "'\n";
    PrintHelp();
    return 2;
}
