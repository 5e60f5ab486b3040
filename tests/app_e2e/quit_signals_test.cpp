// SIGTERM and SIGINT sent to the built `sicbo` program end it the way the window's close
// button does: every quit handler runs and the profile is saved, with whatever chips were on
// the table back in the balance. The program is run as a child with a profile folder of its
// own and its saved file read back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The program with its standard output on a pipe.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0; }
    void Signal(int signal) const { ::kill(pid_, signal); }

    // The next whole line of its output; nullopt at its end or after `seconds`.
    std::optional<std::string> Line(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // Its exit status once it has ended: the code it returned, or -signal when a signal ended
    // it; nullopt when it is still running after `seconds`.
    std::optional<int> Wait(double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            // Its output is read on, so that it never blocks writing.
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char chunk[4096];
                if (::read(out_, chunk, sizeof chunk) > 0) continue;
            }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                reaped_ = true;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return -WTERMSIG(status);
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

json SavedEntries(const fs::path& prefs) {
    std::ifstream in(prefs);
    const json root = json::parse(in, nullptr, false);
    return root.is_discarded() || !root.contains("entries") ? json::object() : root["entries"];
}

std::string Saved(const fs::path& prefs, const std::string& key) {
    const json e = SavedEntries(prefs);
    return e.contains(key) && e[key].contains("s") ? e[key]["s"].get<std::string>() : "";
}

class QuitSignals : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LP_NUM_THREADS", "2", 0);
        folder_ = fs::temp_directory_path() /
                  ("sicbo-e2e-signal-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Nothing answers for the web API or the game server; a short first splash.
        settings_ = folder_ / "settings.json";
        std::ofstream(settings_) << R"({"client": {"loadingTime": 0.5, "logActive": false},
            "webapi": {"production": "http://127.0.0.1:9/", "staging": "http://127.0.0.1:9/",
                       "probeUrl": "http://127.0.0.1:9/health"},
            "gameserver": {"host": "127.0.0.1", "port": 9}})";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    std::vector<std::string> Args(std::initializer_list<std::string> rest) const {
        std::vector<std::string> args{SICBO_BIN, "--settings", settings_.string()};
        args.insert(args.end(), rest);
        return args;
    }

    fs::path folder_, settings_;
};

// The scripted player of the demo puts chips on the table and stops there ("betting", just
// before the roll); the signal comes while they lie on the felt.
TEST_P(QuitSignals, ChipsOnTheTableAreInTheSavedBalance) {
    const int signal = GetParam();
    const fs::path demo = folder_ / "demo";
    Child child(
        Args({"--demo", demo.string(), "--demo-hold", "betting", "--seed", "3", "--width", "640", "--height", "360"}));
    ASSERT_TRUE(child.started());
    json betting;
    while (auto line = child.Line(90.0)) {
        const json j = json::parse(*line, nullptr, false);
        if (!j.is_discarded() && j.value("shot", "") == "betting") {
            betting = j;
            break;
        }
    }
    ASSERT_TRUE(betting.is_object()) << "the demo never put chips down";
    const int64_t stakes = betting.value("table_stakes", int64_t{0});
    ASSERT_GT(stakes, 0);
    const int64_t balance = betting.value("balance", int64_t{-1});

    child.Signal(signal);
    const auto status = child.Wait(30.0);
    ASSERT_TRUE(status.has_value()) << "the game did not end after the signal";
    EXPECT_EQ(*status, 128 + signal) << "the game did not end through its own quit";
    EXPECT_EQ(Saved(demo / "profile" / "prefs.json", "_balance"), std::to_string(balance + stakes));
}

// The window loop (offscreen) and the headless loop: the quit saves the profile, which holds
// this start-up in its count.
TEST_P(QuitSignals, TheLoopsQuitAndSave) {
    const int signal = GetParam();
    for (const char* mode : {"--offscreen", "--headless"}) {
        SCOPED_TRACE(mode);
        const fs::path data = folder_ / (std::string(mode + 2));
        Child child(Args({mode, "--data", data.string(), "--seconds", "120", "--width", "320", "--height", "200"}));
        ASSERT_TRUE(child.started());
        // The profile has been loaded (the first start writes its file at once).
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!fs::exists(data / "prefs.json") && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(data / "prefs.json")) << "the game never loaded its profile";
        ASSERT_EQ(Saved(data / "prefs.json", "_logincount"), "");
        child.Signal(signal);
        const auto status = child.Wait(30.0);
        ASSERT_TRUE(status.has_value()) << "the game did not end after the signal";
        EXPECT_EQ(*status, 128 + signal);
        EXPECT_EQ(Saved(data / "prefs.json", "_logincount"), "1");
    }
}

INSTANTIATE_TEST_SUITE_P(TermAndInt, QuitSignals, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
