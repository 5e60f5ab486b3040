// Profile pictures from the social network's picture path: downloaded once, kept, decoded by
// the front end's decoder, which refuses pictures that claim too many pixels.
#include <gtest/gtest.h>

#include "client_fixture.h"
#include "common/settings.h"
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
    sc.store.dataDir =
        (std::filesystem::temp_directory_path() / ("sicbo_pictures_" + std::to_string(getpid()))).string();
    server::social::SocialServer social(sc);
    std::string error;
    ASSERT_TRUE(social.Start(&error)) << error;
    auto user = social.store().CreateUser("Ann", "", 0);
    ASSERT_TRUE(user);
    const std::string id = server::social::PublicId(user->id);
    Settings::Global().Set("social.graphUrl", social.baseUrl());
    engine::SetPictureDecoder([](const uint8_t* bytes, size_t size, int maxSide) -> std::shared_ptr<engine::Texture2D> {
        auto image = render::Image::DecodeAtMost(bytes, size, maxSide);
        return image.empty() ? nullptr : image.ToTexture("picture");
    });
    auto* go = engine::GameObject::Create("Social");
    go->AddComponent<CoreFacebook>();

    auto fetch = [&](const std::string& who) {
        std::optional<std::shared_ptr<engine::Sprite>> got;
        FetchSocialProfilePicture(who, [&](std::shared_ptr<engine::Sprite> s) { got = std::move(s); });
        EXPECT_TRUE(Pump(*harness, [&] { return got.has_value(); })) << who;
        return got.value_or(nullptr);
    };
    auto first = fetch(id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture->width, 200);
    EXPECT_EQ(fetch(id), first) << "kept, not downloaded again";
    EXPECT_EQ(fetch("100000000999999"), nullptr) << "no such user";

    // A picture that claims more pixels than the decoder takes is refused before decoding.
    std::vector<uint8_t> tall(3 * 2 * 2000, 0);
    const auto huge = server::social::EncodePng(2, 2000, tall);
    EXPECT_EQ(engine::DecodePicture(reinterpret_cast<const uint8_t*>(huge.data()), huge.size(), 1024), nullptr);
    const auto small = server::social::EncodePng(2, 2, std::vector<uint8_t>(12, 9));
    EXPECT_NE(engine::DecodePicture(reinterpret_cast<const uint8_t*>(small.data()), small.size(), 1024), nullptr);

    engine::SetPictureDecoder(nullptr);
    social.Stop();
    std::filesystem::remove_all(sc.store.dataDir);
}

}  // namespace
}  // namespace sicbo::testing
