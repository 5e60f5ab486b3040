// The game's sign-in with the social network, the whole way: the built game run headless by
// a script, the driver acting as the browser on the login page the game opens, the social
// network and the web API (checking tokens there, unchecked links off) in this process on
// loopback. A second device signing in as the same user gets the server's profile.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/social/social_servers_fixture.h"

namespace sicbo {
namespace {

namespace fs = std::filesystem;
using SocialSignInEndToEnd = testing::SocialServersAndGame;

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
