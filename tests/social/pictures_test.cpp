// Profile pictures from the social network's picture path: downloaded once, kept, decoded by
// the front end's decoder, which refuses pictures that claim too many pixels.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "common/settings.h"
#include "engine/prefs.h"
#include "player/local_player.h"
#include "engine/graphics.h"
#include "pump.h"
#include "render/image.h"
#include "server/social/png.h"
#include "server/social/social_service.h"
#include "single/profile_picture.h"
#include "social/core_facebook.h"

namespace sicbo::testing {
namespace {

TEST_F(ClientTest, ProfilePicturesComeFromThePicturePathOnceAndOnlyForIds) {
    server::social::SocialServerConfig sc;
    // The process id in the name keeps test processes running at the same time out of each other's
    // data.
    sc.store.dataDir =
        (std::filesystem::temp_directory_path() / ("sicbo_pictures_" + std::to_string(getpid()))).string();
    server::social::SocialServer social(sc);
    std::string error;
    ASSERT_TRUE(social.Start(&error)) << error;
    auto user = social.store().CreateUser("Ann", "", 0);
    ASSERT_TRUE(user);
    const std::string id = server::social::PublicId(user->id);
    // The server's base URL is known only once it has started, and it has to be in the settings
    // before the first picture is requested.
    Settings::Global().Set("social.graphUrl", social.baseUrl());
    // The decoder is a process-wide hook. This one passes the caller's side limit on to the image
    // decoder and turns an empty image, its sign of refusal, into a null texture.
    engine::SetPictureDecoder([](const uint8_t* bytes, size_t size, int maxSide) -> std::shared_ptr<engine::Texture2D> {
        auto image = render::Image::Decode(bytes, size, maxSide);
        return image.empty() ? nullptr : image.ToTexture("picture");
    });
    auto* go = engine::GameObject::Create("Social");
    go->AddComponent<CoreFacebook>();

    // Runs one request to its end. The optional separates "answered with no picture" from "not
    // answered yet"; a timeout also returns null, but by then the EXPECT_TRUE has recorded the
    // failure with the id.
    auto fetch = [&](const std::string& who) {
        std::optional<std::shared_ptr<engine::Sprite>> got;
        FetchSocialProfilePicture(who, [&](std::shared_ptr<engine::Sprite> s) { got = std::move(s); });
        EXPECT_TRUE(Pump(*harness, [&] { return got.has_value(); })) << who;
        return got.value_or(nullptr);
    };
    auto first = fetch(id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture->width, 200);
    // This compares pointers, not pixels: a second download would have produced a new sprite
    // object, even with the same content.
    EXPECT_EQ(fetch(id), first) << "kept, not downloaded again";
    // An unknown id must still be answered, with null. If the callback were left out, the wait
    // inside fetch would fail first.
    EXPECT_EQ(fetch("100000000999999"), nullptr) << "no such user";

    // A picture that claims more pixels than the decoder takes is refused before decoding.
    std::vector<uint8_t> tall(3 * 2 * 2000, 0);
    // Only the height of 2000 exceeds the limit of 1024; the width of 2 is well within it, so one
    // side that is too long is enough for a refusal. The buffer holds 3 bytes a pixel: 3 * 2 *
    // 2000 = 12000.
    const auto huge = server::social::EncodePng(2, 2000, tall);
    EXPECT_EQ(engine::DecodePicture(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), 1024), nullptr);
    // The counterpart to the refusal: 2 by 2 pixels at 3 bytes each make 12 bytes. It shows that
    // the null above came from the size and not from the encoder or a decoder that refuses
    // everything.
    const auto small = server::social::EncodePng(2, 2, std::vector<uint8_t>(12, 9));
    EXPECT_NE(engine::DecodePicture(reinterpret_cast<const uint8_t*>(small.data()), small.size(), 1024), nullptr);

    // Taken out again so that later tests in this process don't inherit this decoder.
    engine::SetPictureDecoder(nullptr);
    social.Stop();
    std::filesystem::remove_all(sc.store.dataDir);
}

}  // namespace
}  // namespace sicbo::testing

namespace sicbo::testing {
namespace {

// The friend list and the share, against the social network's service in this process.
class GraphTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        server::social::SocialServerConfig sc;
        sc.store.dataDir =
            (std::filesystem::temp_directory_path() / ("sicbo_graph_" + std::to_string(getpid()))).string();
        // Process ids are reused, so a folder from an earlier run may remain; its users and
        // friendships would upset the exact counts in the tests.
        std::filesystem::remove_all(sc.store.dataDir);
        dataDir_ = sc.store.dataDir;
        social_ = std::make_unique<server::social::SocialServer>(sc);
        std::string error;
        ASSERT_TRUE(social_->Start(&error)) << error;
        Settings::Global().Set("social.graphUrl", social_->baseUrl());
        // The share test expects these two values back in the recorded share. The .invalid domain
        // is reserved and never resolves, so they serve only as text.
        Settings::Global().Set("links.storePage", "https://store.example.invalid/apps/sicbo");
        Settings::Global().Set("links.sharePicture", "https://store.example.invalid/icon.png");
        auto* go = engine::GameObject::Create("Social");
        facebook = go->AddComponent<CoreFacebook>();
        // The hooks are static and outlive each test. They are emptied before use, and again in
        // TearDown because the lambda set here holds a pointer to this fixture.
        CoreFacebook::hooks = {};
        CoreFacebook::hooks.UpdateSceneUI = [this] { calls.push_back("refresh"); };
        auto& store = social_->store();
        ann = *store.CreateUser("Ann Lee", "", 0);
        bob = *store.CreateUser("Bob Stone", "", 0);
        // Carl is befriended by nobody, so a friend list that simply returned all other users
        // would be caught.
        store.CreateUser("Carl", "", 0);
        store.Befriend(ann.id, bob.id);
    }
    void TearDown() override {
        CoreFacebook::hooks = {};
        social_->Stop();
        social_.reset();
        std::filesystem::remove_all(dataDir_);
        ClientTest::TearDown();
    }
    // Skips the login page: the network's own service issues the token, so it will accept it, and
    // the token is stored under the preference key the game uses.
    void SignedInAs(const server::social::User& u) {
        engine::PlayerPrefs::SetString(CoreFacebook::kAccessTokenPref, social_->service().IssueToken(u.id));
    }

    std::unique_ptr<server::social::SocialServer> social_;
    std::string dataDir_;
    CoreFacebook* facebook = nullptr;
    server::social::User ann, bob;
};

TEST_F(GraphTest, FriendsComeFromTheNetworkOnlyWithASignedInUser) {
    int answers = 0;
    facebook->GetPlayerFriendsData([&](const std::string&) { ++answers; });
    // The condition never holds, so the game is pumped up to the 0.3 limit; an answer given late
    // within that span would still be counted.
    Pump(
        *harness, [] { return false; }, 0.3);
    EXPECT_EQ(answers, 0) << "no signed-in user: never answered";

    SignedInAs(ann);
    // The made-up entry makes the replacement visible, and shows that the new list takes the place
    // of the old one instead of being added to it.
    LocalPlayer::friends = {PlayerFriend{"Stale", "1"}};
    facebook->GetPrivateFriendData();
    // An empty list also ends the wait, so that a wrong empty answer fails at the size check below
    // and not as a timeout.
    ASSERT_TRUE(
        Pump(*harness, [] { return LocalPlayer::friends.empty() || LocalPlayer::friends[0].friendName != "Stale"; }));
    ASSERT_EQ(LocalPlayer::friends.size(), 1u) << "exactly the befriended users";
    EXPECT_EQ(LocalPlayer::friends[0].friendName, "Bob Stone") << "the friend's full name";
    EXPECT_EQ(LocalPlayer::friends[0].friendFacebookID, server::social::PublicId(bob.id));
}

TEST_F(GraphTest, AShareIsRecordedAndPaysOnceAFailedOneNothing) {
    LocalPlayer::balance = 1000;
    SignedInAs(ann);
    facebook->FacebookPostShare();
    // Waits for any change, not for 3000, so a wrong reward is reported with its value. The right
    // one is 2000: 1000 + 2000 = 3000.
    ASSERT_TRUE(Pump(*harness, [] { return LocalPlayer::balance.value() != 1000; }));
    EXPECT_EQ(LocalPlayer::balance.value(), 3000);
    auto shares = social_->store().SharesOf(ann.id);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].link, "https://store.example.invalid/apps/sicbo");
    EXPECT_EQ(shares[0].title, "Check it out!");
    EXPECT_EQ(shares[0].description, "Good game!");
    EXPECT_EQ(shares[0].picture, "https://store.example.invalid/icon.png");

    engine::PlayerPrefs::SetString(CoreFacebook::kAccessTokenPref, "forged");
    facebook->FacebookPostShare();
    // An unchanged balance means something only after the refusal has had time to arrive. The same
    // wait would reveal a second payment for the first share.
    Pump(
        *harness, [] { return false; }, 0.5);
    EXPECT_EQ(LocalPlayer::balance.value(), 3000) << "a refused share pays nothing";
}

}  // namespace
}  // namespace sicbo::testing
