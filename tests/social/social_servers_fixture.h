#pragma once
// The social network and the web API (checking tokens there, unchecked links off) in this
// process on loopback, the tests' settings pointed at them, and the built game run headless by
// a script against them (the driver acting as the browser on the login page the game opens),
// one profile folder per device.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "tests/social/social_servers.h"

namespace sicbo::testing {

namespace fs = std::filesystem;

class SocialServersAndGame : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sicbo_social_e2e_" + std::to_string(getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        servers_.Start(folder_ / "servers");
        if (::testing::Test::HasFatalFailure()) return;
        social_ = servers_.social.get();
        api_ = servers_.api.get();
        servers_.WriteGameSettings(folder_ / "settings.json", 9);  // no game server: the sign-in needs none
    }
    void TearDown() override {
        servers_.Stop();
        fs::remove_all(folder_);
    }

    // Runs the game on the script with the profile folder `device`; the JSON lines it printed.
    std::vector<json::Json> Drive(const std::string& device, const std::string& script, int* status) {
        const fs::path scriptFile = folder_ / (device + ".drive");
        std::ofstream(scriptFile) << script;
        const std::string command = std::string(SICBO_BIN) + " --headless --drive " + scriptFile.string() + " --data " +
                                    (folder_ / device).string() + " --settings " +
                                    (folder_ / "settings.json").string() + " 2>" +
                                    (folder_ / (device + ".log")).string();
        std::vector<json::Json> lines;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return lines;
        std::string out;
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
        *status = ::pclose(pipe);
        std::istringstream stream(out);
        for (std::string line; std::getline(stream, line);) {
            if (auto j = json::Parse(line)) lines.push_back(*j);
        }
        return lines;
    }
    std::string Log(const std::string& device) const {
        std::ifstream in(folder_ / (device + ".log"));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path folder_;
    SocialServers servers_;
    server::social::SocialServer* social_ = nullptr;
    server::ApiServer* api_ = nullptr;
};

}  // namespace sicbo::testing
