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
#include "common/settings.h"
#include "server/api/api_server.h"
#include "server/api/social_check.h"
#include "server/social/social_service.h"

namespace sicbo::testing {

namespace fs = std::filesystem;

class SocialServersAndGame : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sicbo_social_e2e_" + std::to_string(getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        server::social::SocialServerConfig sc;
        sc.store.dataDir = (folder_ / "servers").string();
        sc.social.passwordIterations = 1000;
        sc.social.signInPerAddress = {};
        social_ = std::make_unique<server::social::SocialServer>(sc);
        std::string error;
        ASSERT_TRUE(social_->Start(&error)) << error;
        server::ApiServerConfig ac;
        ac.store.dataDir = (folder_ / "servers").string();
        ac.boardRefreshSeconds = 0;
        ac.api.registrations = {};
        ac.api.posts = {};
        ac.social = server::MakeGraphSocialCheck(social_->baseUrl(), 2000);
        api_ = std::make_unique<server::ApiServer>(ac);
        ASSERT_TRUE(api_->Start(&error)) << error;

        // The tests' settings with the addresses of these servers.
        const char* shipped = std::getenv("SICBO_SETTINGS");
        ASSERT_NE(shipped, nullptr) << "run through ctest (it names the tests' settings)";
        std::ifstream in(shipped);
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = json::Parse(text.str());
        ASSERT_TRUE(parsed && parsed->is_object());
        auto settings = *parsed;
        const std::string apiBase = api_->baseUrl(), socialBase = social_->baseUrl();
        settings["webapi"]["production"] = apiBase;
        settings["webapi"]["staging"] = apiBase;
        settings["webapi"]["probeUrl"] = apiBase + "health";
        settings["social"]["authorizeUrl"] = socialBase + "oauth/authorize";
        settings["social"]["tokenUrl"] = socialBase + "oauth/access_token";
        settings["social"]["graphUrl"] = socialBase;
        settings["social"]["browser"] = "false";  // never a real browser from a test
        settings["gameserver"]["port"] = 9;       // no game server: the sign-in does not need one
        settings["tts"]["host"] = "http://127.0.0.1:9/";
        std::ofstream(folder_ / "settings.json") << settings.dump(2);
    }
    void TearDown() override {
        if (api_) api_->Stop();
        if (social_) social_->Stop();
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
    std::unique_ptr<server::social::SocialServer> social_;
    std::unique_ptr<server::ApiServer> api_;
};

}  // namespace sicbo::testing
