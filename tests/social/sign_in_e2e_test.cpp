// The game's sign-in with the social network, the whole way: the built game run headless by
// a script, the driver acting as the browser on the login page the game opens, the social
// network and the web API (checking tokens there, unchecked links off) in this process on
// loopback. A second device signing in as the same user gets the server's profile.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/json_record.h"
#include "tests/social/social_servers.h"

namespace sicbo {
namespace {

namespace fs = std::filesystem;

class SocialSignInEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sicbo_social_e2e_" + std::to_string(getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        servers_.Start(folder_ / "servers");
        servers_.WriteGameSettings(folder_ / "settings.json", 9);  // no game server: the sign-in needs none
        social_ = servers_.social.get();
        api_ = servers_.api.get();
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
    testing::SocialServers servers_;
    server::social::SocialServer* social_ = nullptr;
    server::ApiServer* api_ = nullptr;
};

TEST_F(SocialSignInEndToEnd, SignInGivesTheNameAndASecondDeviceGetsTheServersProfile) {
    int status = -1;
    auto first = Drive("first",
                       "until CONNECT 20\n"
                       "tap FacebookLoginButton\n"
                       "browser create pw-ann-lee Ann Lee Smith\n"
                       "until Congratulation you have recieved 100K Chips 10\n"
                       "wait 1\n",
                       &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (first.empty() ? Log("first") : first.back().dump()) << Log("first");
    const auto& signedIn = first.back();
    EXPECT_EQ(signedIn["header"]["name"], "Ann") << "the first word of the social name";
    EXPECT_EQ(signedIn["header"]["balance"].get<int64_t>(), first.front()["header"]["balance"].get<int64_t>() + 100000)
        << "the welcome of a new link";
    EXPECT_EQ(std::count_if(signedIn["buttons"].begin(), signedIn["buttons"].end(),
                            [](const json::Json& b) { return b == "FacebookLoginButton"; }),
              0)
        << "the connect button goes once signed in";
    EXPECT_EQ(Log("first").find("access_token"), std::string::npos) << "the token is never logged";

    // The web API linked the social id to the first device's account.
    auto user = social_->store().UserNamed("Ann Lee Smith");
    ASSERT_TRUE(user);
    const std::string socialId = server::social::PublicId(user->id);
    auto account = api_->store().FindByIdentity(store::Identity::Social, socialId);
    ASSERT_TRUE(account);

    // A fresh device, the same user: the server's account replaces the guest profile.
    auto second = Drive("second",
                        "until CONNECT 20\n"
                        "tap FacebookLoginButton\n"
                        "browser signin pw-ann-lee Ann Lee Smith\n"
                        "until You have logged in with FaceBook 10\n",
                        &status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << (second.empty() ? Log("second") : second.back().dump());
    EXPECT_EQ(second.back()["header"]["balance"].get<int64_t>(), account->balance);

    // A wrong password: the page says so, the game stays a guest.
    auto wrong = Drive("third",
                       "until CONNECT 20\n"
                       "tap FacebookLoginButton\n"
                       "browser signin not-the-password Ann Lee Smith\n",
                       &status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    ASSERT_FALSE(wrong.empty());
    EXPECT_NE(wrong.back().value("error", "").find("Wrong name or password."), std::string::npos)
        << wrong.back().dump();
}

}  // namespace
}  // namespace sicbo
