// A server killed with SIGKILL in the middle of a stream of session uploads, or of
// registrations, loses none of the writes it had answered: after a restart every
// acknowledged balance and every answered account with its key is there.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "common/json_record.h"
#include "server/api/http_fetch.h"
#include "test_backends.h"
#include "webapi/records.h"

namespace sicbo::testing {
namespace {

// The defaults stand for a server that did not start, which callers detect by port 0. The struct
// has no destructor: Reap is what ends the process and closes the read end of its output pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    uint16_t port = 0;
};

// C linkage makes this declaration refer to the process environment of the C library, although it
// stands inside a namespace.
extern "C" char** environ;

// Starts `sicbo-server api` on a free port (with the settings file `settings` when one is
// named) and waits for its "listening" line.
Child StartServerProcess(const std::vector<std::string>& storeArgs, const std::string& settings = "") {
    std::vector<std::string> args = {SICBO_SERVER_BINARY, "api", "--port", "0"};
    args.insert(args.end(), storeArgs.begin(), storeArgs.end());
    // The child's environment is made before the fork: the child only execs.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        // An inherited SICBO_SETTINGS is left out when the caller names a file, since two entries
        // of one name would leave it open which one the server reads. Without a file the inherited
        // value passes through.
        if (settings.empty() || std::string_view(*e).rfind("SICBO_SETTINGS=", 0) != 0) env.emplace_back(*e);
    }
    if (!settings.empty()) env.push_back("SICBO_SETTINGS=" + settings);
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so the vector must be complete before they are
    // taken. Growing it later could move the strings. execve also needs both arrays to end in a
    // null pointer.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, which exit would run and flush a second time.
        _exit(127);
    }
    // The parent gives up its copy of the write end. Otherwise read would never report end of file
    // when the child dies early, and the loop would wait out its 20 seconds.
    close(fds[1]);
    Child c{pid, fds[0], 0};
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{c.out, POLLIN, 0};
        // The 200 ms limit brings the loop back to its deadline even when the server prints
        // nothing.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0) break;
        seen.append(buf, static_cast<size_t>(n));
        auto at = seen.find("listening on http://127.0.0.1:");
        // The searched text is 30 characters long, so at + 30 is the first digit of the port.
        // Waiting for the slash after it guards against a read that ends inside the number: "401"
        // of "40123/" would otherwise be taken for the port.
        if (at != std::string::npos && seen.find('/', at + 30) != std::string::npos) {
            c.port = static_cast<uint16_t>(std::stoi(seen.substr(at + 30)));
            return c;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(c.out);
    return {};
}

void Reap(Child& c, int signal) {
    // The guard matters because kill with pid -1 signals every process the caller may signal.
    // Setting the pid to -1 at the end makes a second call harmless.
    if (c.pid <= 0) return;
    kill(c.pid, signal);
    // Blocks until the process is really gone, so a new server never opens the store while the old
    // one is still running.
    waitpid(c.pid, nullptr, 0);
    close(c.out);
    c.pid = -1;
}

class Durability : public BackendTest {
protected:
    // Both starts in a test use these arguments, so the second server finds the first one's data.
    // For PostgreSQL the schema travels in the URL as a search_path option, with %3D for the
    // equals sign inside the value, joined by "?" or by "&" if the URL already has a query.
    std::vector<std::string> StoreArgs() {
        if (config().url.empty()) return {"--data", config().dataDir};
        std::string url = config().url;
        url += (url.find('?') == std::string::npos ? "?" : "&");
        url += "options=-csearch_path%3D" + config().schema;
        return {"--db", url};
    }
};

TEST_P(Durability, EveryAnsweredUploadSurvivesAKill) {
    Child server = StartServerProcess(StoreArgs());
    ASSERT_GT(server.port, 0) << "the server did not start";

    constexpr int kClients = 4;
    struct Account {
        int64_t id = 0;
        std::string key;
        // Written by the client's thread and read by the test after the join. It holds the last
        // balance answered with 200, and -1 means none yet.
        std::atomic<int64_t> acked{-1};
    };
    Account accounts[kClients];
    for (auto& a : accounts) {
        auto reply = json::FromJson<webapi::UserRegistrationHeader>(
            server::Fetch("POST", "http://127.0.0.1:" + std::to_string(server.port) + "/usercreate",
                          R"({"username":"Guest","appid":"7"})")
                .body);
        ASSERT_TRUE(reply && reply->success);
        a.id = reply->payload.id;
        a.key = reply->payload.apikey;
    }

    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (auto& a : accounts) {
        clients.emplace_back([&, port = server.port] {
            server::HttpConnection conn("127.0.0.1", port, 5000);
            webapi::UserSession s;
            s.username = "Streamer";
            s.appid = "7";
            s.level = "1";
            // Bounded: stops at the first failure (the kill) or after this many uploads.
            for (int64_t balance = 1; balance <= 20000; ++balance) {
                // The balance doubles as a sequence number. A client sends the next one only after
                // an answer to the last, so at most one upload per account is unanswered at any
                // moment.
                s.balance = std::to_string(balance);
                auto r = conn.Send("PATCH", "/usersession/" + std::to_string(a.id), json::ToJson(s),
                                   {{"Authorization", "Bearer " + a.key}, {"Content-Type", "application/json"}});
                if (!r.ok) return;
                if (r.status == 200) {
                    a.acked = balance;
                    ++answered;
                }
            }
        });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits for 300 answers from the four clients together. They could send 80000, so the kill
    // normally falls in the middle of the stream.
    while (answered < 300 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The kill must come before the joins, since the broken connection is what makes the clients
    // stop early.
    Reap(server, SIGKILL);
    for (auto& t : clients) t.join();
    ASSERT_GE(answered.load(), 300) << "too few uploads were answered before the kill";

    Child again = StartServerProcess(StoreArgs());
    ASSERT_GT(again.port, 0) << "the server did not restart";
    for (const auto& a : accounts) {
        auto r = server::Fetch(
            "GET", "http://127.0.0.1:" + std::to_string(again.port) + "/otherplayer/7/" + std::to_string(a.id));
        auto reply = json::FromJson<webapi::OtherPlayerHeader>(r.body);
        ASSERT_TRUE(reply && reply->success) << r.body;
        int64_t stored = std::stoll(reply->payload.balance);
        // The upload in flight at the kill may or may not have landed; nothing answered is lost.
        EXPECT_GE(stored, a.acked.load()) << "account " << a.id;
        // If the last answer was for balance 75, the store may hold 75 or, when the upload in
        // flight landed, 76. A lower value is a lost write.
        EXPECT_LE(stored, a.acked.load() + 1) << "account " << a.id;
    }
    Reap(again, SIGTERM);
}

TEST_P(Durability, EveryAnsweredRegistrationSurvivesAKill) {
    // Every registration comes from 127.0.0.1: no pacing per address.
    const std::string settings =
        (std::filesystem::temp_directory_path() / ("sicbo_durability_" + std::to_string(getpid()) + ".json")).string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the server starts and reads it.
    std::ofstream(settings) << R"({"server": {"api": {"registrationBurst": 0}}})";
    Child server = StartServerProcess(StoreArgs(), settings);
    ASSERT_GT(server.port, 0) << "the server did not start";

    std::mutex mu;
    std::vector<std::pair<int64_t, std::string>> answered;
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, port = server.port] {
            server::HttpConnection conn("127.0.0.1", port, 5000);
            // Bounded: stops at the first failure (the kill) or after this many.
            for (int i = 0; i < 5000; ++i) {
                auto r = conn.Send("POST", "/usercreate", R"({"username":"Guest","appid":"7"})",
                                   {{"Content-Type", "application/json"}});
                if (!r.ok) return;
                auto reply = json::FromJson<webapi::UserRegistrationHeader>(r.body);
                if (r.status == 200 && reply && reply->success) {
                    std::lock_guard lock(mu);
                    answered.emplace_back(reply->payload.id, reply->payload.apikey);
                }
            }
        });
    }
    auto count = [&] {
        // Eight clients append to the vector, so even reading its size needs the lock. After the
        // joins it is read without one.
        std::lock_guard lock(mu);
        return answered.size();
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count() < 300 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Reap(server, SIGKILL);
    for (auto& t : clients) t.join();
    ASSERT_GE(answered.size(), 300u) << "too few registrations were answered before the kill";

    Child again = StartServerProcess(StoreArgs(), settings);
    ASSERT_GT(again.port, 0) << "the server did not restart";
    server::HttpConnection conn("127.0.0.1", again.port, 5000);
    webapi::UserSession s;
    s.username = "Back";
    s.appid = "7";
    s.level = "1";
    s.balance = "1";
    std::set<int64_t> ids;
    for (const auto& [id, key] : answered) {
        EXPECT_TRUE(ids.insert(id).second) << "two answers share id " << id;
        // The account is there and takes its key.
        auto r = conn.Send("PATCH", "/usersession/" + std::to_string(id), json::ToJson(s),
                           {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}});
        // A 200 needs both the account and its key to have survived, so a row stored without its
        // key would fail here.
        EXPECT_EQ(r.status, 200) << "account " << id << ": " << r.body;
    }
    Reap(again, SIGTERM);
    std::filesystem::remove(settings);
}

INSTANTIATE_TEST_SUITE_P(Backends, Durability, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing
