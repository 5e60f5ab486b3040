// `sicbo-server social`: the social network in the foreground, and its operator commands.

#include <iostream>
#include <memory>

#include "common/command_line.h"
#include "common/settings.h"
#include "server/service.h"
#include "server/social/social_service.h"

namespace sicbo::server::social {
namespace {

// Empty text and port -1 mean "not given", so 0 remains a usable port choice.
struct Overrides {
    std::string address, data, db;
    int port = -1;
};

// Starts from the settings file and replaces only what the command line gave. The server and the
// operator commands all go through here, so the same options lead them to the same store.
SocialServerConfig Configure(const Overrides& o) {
    auto config = SocialConfigFromSettings(Settings::Global());
    if (!o.address.empty()) config.http.address = o.address;
    // The option's range of 0 to 65535 makes the narrowing lossless.
    if (o.port >= 0) config.http.port = static_cast<uint16_t>(o.port);
    if (!o.data.empty()) config.store.dataDir = o.data;
    if (!o.db.empty()) config.store.url = o.db;
    return config;
}

// Null means that the start failed and the reason has already been printed, whether Start reported
// it or something threw.
std::unique_ptr<SocialServer> StartServer(const Overrides& o) {
    try {
        auto server = std::make_unique<SocialServer>(Configure(o));
        std::string error;
        if (!server->Start(&error)) {
            std::cerr << "social: " << error << "\n";
            return nullptr;
        }
        std::cout << "social: listening on " << server->baseUrl() << " (store " << server->store().Describe() << ")"
                  << std::endl;
        // The line above is flushed at once, so whoever started the process can read the address,
        // which matters when port 0 let the system choose.
        return server;
    } catch (const std::exception& e) {
        std::cerr << "social: cannot start: " << e.what() << "\n";
        return nullptr;
    }
}

// The operator's commands work on the store directly, beside a running service or without one.
int AddUser(const Overrides& o, const std::string& name, bool passwordOnStdin) {
    // The name and password are checked before the store is opened, so refused input touches no
    // data. Bad input exits with 2, a taken name with 1.
    auto config = Configure(o);
    if (auto problem = NameProblem(name); !problem.empty()) {
        std::cerr << "social add-user: " << problem << "\n";
        return 2;
    }
    std::string hash;
    // Without the flag, hash stays empty and the user is created with no password to sign in with.
    if (passwordOnStdin) {
        std::string password;
        std::getline(std::cin, password);
        if (password.size() < 8 || password.size() > 128) {
            std::cerr << "social add-user: a password has 8 to 128 characters\n";
            return 2;
        }
        // The iteration count comes from the settings, as it does for the rest of the service's
        // configuration. Only the hash goes on to the store.
        hash = HashPassword(password, config.social.passwordIterations);
    }
    SocialStore store(config.store);
    auto user = store.CreateUser(name, hash, static_cast<int64_t>(std::time(nullptr)));
    if (!user) {
        std::cerr << "social add-user: the name " << name << " is taken\n";
        return 1;
    }
    // Standard output carries the id alone, while complaints go to standard error, so a script can
    // capture the result directly.
    std::cout << PublicId(user->id) << "\n";
    return 0;
}

int Befriend(const Overrides& o, const std::string& a, const std::string& b) {
    SocialStore store(Configure(o).store);
    auto ua = store.UserNamed(a), ub = store.UserNamed(b);
    if (!ua || !ub) {
        // Names the first one missing: if a exists the culprit is b, otherwise a is reported, even
        // when both are unknown.
        std::cerr << "social befriend: no user named " << (ua ? b : a) << "\n";
        return 1;
    }
    // Both users exist by now, so a refusal is reported as the two names meaning the same user.
    if (!store.Befriend(ua->id, ub->id)) {
        std::cerr << "social befriend: a user cannot befriend themselves\n";
        return 1;
    }
    std::cout << a << " and " << b << " are friends\n";
    return 0;
}

int Token(const Overrides& o, const std::string& name) {
    auto config = Configure(o);
    SocialStore store(config.store);
    auto user = store.UserNamed(name);
    if (!user) {
        std::cerr << "social token: no user named " << name << "\n";
        return 1;
    }
    // The token is issued by a service object built right here on the store; no listener is
    // started for it.
    SocialService service(store, config.social);
    std::cout << service.IssueToken(user->id) << "\n";
    return 0;
}

int Run(int argc, char** argv) {
    CommandLine app{"The local social network: sign-in for the game (OAuth 2.0 with PKCE), friends, pictures, shares.",
                    "sicbo-server social"};
    // The options write straight into these variables, so they are declared ahead of the parse and
    // outlive it.
    Overrides o;
    app.Add("--address", o.address, "address to listen on (server.social.address, default 127.0.0.1)");
    app.Add("--port", o.port, "port to listen on, 0 for any free one (server.social.port, default 8091)")
        .Range(0, 65535);
    app.Add("--data", o.data, "data folder of the embedded SQLite store (server.social.dataDir)");
    app.Add("--db", o.db, "database URL: sqlite:PATH or postgresql://user@host:port/db (server.social.db)");

    // The service's options may also follow each subcommand.
    auto& addUser = app.Subcommand("add-user", "create a user, print its id and exit", true);
    std::string userName;
    bool passwordOnStdin = false;
    addUser.Add("NAME", userName, "the user's name (shown, and signed in with)").Required();
    addUser.Flag("--password-stdin", passwordOnStdin,
                 "read the user's password from the first line of standard input (without it the user signs "
                 "in only by `token`)");
    auto& befriend = app.Subcommand("befriend", "make two users friends and exit", true);
    std::string friendA, friendB;
    befriend.Add("A", friendA, "a user's name").Required();
    befriend.Add("B", friendB, "another user's name").Required();
    auto& token = app.Subcommand("token", "print a fresh access token of a user and exit", true);
    std::string tokenName;
    token.Add("NAME", tokenName, "the user's name").Required();
    // A value here means the parser has settled the outcome, and it becomes the exit code.
    // Otherwise the variables above are filled in.
    if (auto exit = app.Parse(argc, argv)) return *exit;

    // Opening or using the store may throw; the commands turn that into a message and exit code 1.
    // StartServer below catches its own exceptions.
    try {
        if (addUser.Chosen()) return AddUser(o, userName, passwordOnStdin);
        if (befriend.Chosen()) return Befriend(o, friendA, friendB);
        if (token.Chosen()) return Token(o, tokenName);
    } catch (const std::exception& e) {
        std::cerr << "social: " << e.what() << "\n";
        return 1;
    }
    auto server = StartServer(o);
    if (!server) return 1;
    // Holds this thread until the process is told to end. The server is then stopped explicitly,
    // before its pointer goes out of scope.
    WaitForTerminationSignal();
    std::cout << "social: stopping" << std::endl;
    server->Stop();
    return 0;
}

// A static object whose constructor adds this entry to the registry before main looks the name up.
// The last field, the start function for `all`, is left empty.
SICBO_SERVER_SERVICE(Service{"social", "the local social network (sign-in with PKCE, friends, pictures)", Run, {}});

}  // namespace
}  // namespace sicbo::server::social
