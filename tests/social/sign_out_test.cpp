// Signing out: the server account gets the last figures, the device keeps only the
// retention values, and a fresh guest account takes over; offline, nothing happens.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "engine/clock.h"
#include "engine/prefs.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "pump.h"
#include "social/core_facebook.h"

namespace sicbo::testing {
namespace {

class SignOutTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        auto* go = engine::GameObject::Create("Social");
        // The tests keep a plain pointer to the component, so its object has to survive any scene
        // load during a sign-out.
        engine::DontDestroyOnLoad(go);
        facebook = go->AddComponent<CoreFacebook>();
        // The hooks are static, while the lambdas below capture this fixture; TearDown empties
        // them before the fixture goes away.
        CoreFacebook::hooks = {};
        CoreFacebook::hooks.ShowHomeToast = [this](const std::string& t, float) { toasts.push_back(t); };
        CoreFacebook::hooks.CloseGameConnection = [this] { calls.push_back("closed"); };
        CoreFacebook::hooks.UpdateSettingsUI = [this] { calls.push_back("settings"); };
    }
    void TearDown() override {
        CoreFacebook::hooks = {};
        ClientTest::TearDown();
    }
    // A signed-in player with figures of their own.
    void SignedInPlayer() {
        // Registration comes first because it supplies the server id; the figures set below then
        // replace whatever it left in the profile.
        Run(api->RigsterUser());
        ASSERT_FALSE(LocalPlayer::serverID.empty());
        LocalPlayer::name = "Ann";
        LocalPlayer::balance = 555555;
        LocalPlayer::facebookID = "100000000000007";
        LocalPlayer::isLoggedIn = true;
        // Neither the -1 expected after a sign-out nor an ordinary index, so the reset is visible.
        LocalPlayer::avatarindex = -2;
        // The three counters get different values, so that one restored into another's place would
        // be noticed.
        LocalPlayer::logincount = 7;
        LocalPlayer::gameplayedonline = 3;
        LocalPlayer::gameplayedoffline = 4;
        LocalPlayer::haddisplayednamePop = true;
        LocalPlayer::firstTime = true;
        LocalPlayer::lastBouns = "2025-01-07 10:00:00";
        LocalPlayer::spinwheeltime = "2025-01-07 11:00:00";
        LocalPlayer::mystrytime = "2025-01-07 12:00:00";
        LocalPlayer::mystrygiftcreted = true;
        LocalPlayer::SaveLocalPlayer();
        // No social network runs in this fixture; the token is just a stored string that makes
        // HasUser true.
        engine::PlayerPrefs::SetString(CoreFacebook::kAccessTokenPref, "the-token");
    }
    CoreFacebook* facebook = nullptr;
};

TEST_F(SignOutTest, KeepsTheRetentionValuesAndStartsAFreshGuest) {
    SignedInPlayer();
    // Copied now, because the sign-out overwrites both and the old id is needed afterwards to find
    // the old account on the server.
    const std::string oldId = LocalPlayer::serverID, oldKey = CoreWebAPI::AccountKey();
    const auto bonus = engine::ParseDateTime(LocalPlayer::lastBouns);
    // Without this check, a date that failed to parse would give an empty optional on both sides,
    // and the comparisons after the sign-out would pass without testing anything.
    ASSERT_TRUE(bonus) << "the test's date form";

    facebook->LogoutFacebook();
    // This relies on signingOut being true as soon as LogoutFacebook returns; otherwise the wait
    // would end before the work was done.
    ASSERT_TRUE(Pump(*harness, [&] { return !facebook->signingOut(); }));

    EXPECT_EQ(server().store().GetAccount(std::stoll(oldId))->balance, 555555) << "the last figures were uploaded";
    EXPECT_FALSE(LocalPlayer::serverID.empty());
    EXPECT_NE(LocalPlayer::serverID, oldId) << "a new guest account";
    EXPECT_NE(CoreWebAPI::AccountKey(), oldKey);
    // The guest name is built from the new id: account 12 would be called "Guest12".
    EXPECT_EQ(LocalPlayer::name, "Guest" + LocalPlayer::serverID);
    EXPECT_NE(LocalPlayer::balance.value(), 555555) << "the balance is the default again";
    EXPECT_TRUE(LocalPlayer::facebookID.empty());
    EXPECT_FALSE(static_cast<bool>(LocalPlayer::isLoggedIn));
    EXPECT_FALSE(CoreFacebook::HasUser()) << "the access token is gone";
    EXPECT_EQ(LocalPlayer::avatarindex, -1);
    EXPECT_EQ(LocalPlayer::logincount, 7);
    EXPECT_EQ(LocalPlayer::gameplayedonline, 3);
    EXPECT_EQ(LocalPlayer::gameplayedoffline, 4);
    EXPECT_TRUE(LocalPlayer::haddisplayednamePop);
    EXPECT_TRUE(LocalPlayer::firstTime);
    // Times are compared after parsing, so the sign-out may store them in a different text form as
    // long as the moment is the same.
    EXPECT_EQ(engine::ParseDateTime(LocalPlayer::lastBouns), bonus);
    EXPECT_EQ(engine::ParseDateTime(LocalPlayer::spinwheeltime), engine::ParseDateTime("2025-01-07 11:00:00"));
    EXPECT_EQ(engine::ParseDateTime(LocalPlayer::mystrytime), engine::ParseDateTime("2025-01-07 12:00:00"));
    EXPECT_TRUE(LocalPlayer::fbIDonserve);
    EXPECT_FALSE(LocalPlayer::mystrygiftcreted);
    // Only the last entry is checked: closing the connection has to come after any settings
    // refresh, which is logged in the same list.
    EXPECT_EQ(calls.back(), "closed") << "the game-server link reconnects under the new identity";

    // The device's store holds the same after a restart.
    LocalPlayer::Reset();
    // Loaded after a reset in memory, so the values checked next have to come from what the
    // sign-out saved.
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::logincount, 7);
    EXPECT_EQ(engine::ParseDateTime(LocalPlayer::lastBouns), bonus);
}

TEST_F(SignOutTest, OfflineTheRefusalIsAToastAndNothingChanges) {
    SignedInPlayer();
    const std::string id = LocalPlayer::serverID;
    // Set only after SignedInPlayer, whose registration needs the server.
    GameVar::isConneccted = false;
    facebook->LogoutFacebook();
    // Checked without pumping: the refusal has to happen within the call itself, before any
    // sign-out work begins.
    EXPECT_FALSE(facebook->signingOut());
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "You're Not connected to Internet");
    EXPECT_EQ(LocalPlayer::serverID, id);
    EXPECT_TRUE(CoreFacebook::HasUser());
    EXPECT_EQ(LocalPlayer::balance.value(), 555555);

    facebook->LoginFacebook();
    EXPECT_EQ(toasts.size(), 2u) << "sign-in is refused the same way";
    EXPECT_FALSE(facebook->signingIn());
}

}  // namespace
}  // namespace sicbo::testing
