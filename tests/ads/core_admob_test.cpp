// The game's ads over the layer: the reward of a video by level, the interstitial destroyed
// after a failed load and requested again by the next show, and a closed video replaced by a
// new one loaded at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "home/core_admob.h"
#include "player/local_player.h"
#include "render/image.h"
#include "shell/house_ad_network.h"
#include "tests/ads/ad_server.h"
#include "webapi/ad_records.h"

namespace sicbo::testing {
namespace {

// Levels 5 and 6 are the two sides of the step: 5 is still paid 2000, 6 already 5000. The level is
// static state shared with other tests, so it is put back at the end.
TEST(CoreAdmobReward, TheVideoPays2000BelowLevel6And5000FromIt) {
    const int64_t saved = LocalPlayer::level.value();
    for (auto [level, chips] : {std::pair{1, 2000}, {5, 2000}, {6, 5000}, {40, 5000}}) {
        LocalPlayer::level = level;
        EXPECT_EQ(CoreAdmob::VideoRewardvalue(), chips) << "level " << level;
    }
    LocalPlayer::level = saved;
}

class CoreAdmobTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_ = std::make_unique<engine::Harness>();
        ads::MobileAds::Reset();
        // Turns downloaded picture bytes into a texture. Bytes that decode to an empty image give
        // a null texture, and kMaxAdPictureSide is passed to the decoder as the limit on size.
        ads::SetPictureDecoder([](const std::vector<uint8_t>& bytes) -> std::shared_ptr<engine::Texture2D> {
            render::Image image = render::Image::Decode(bytes.data(), bytes.size(), webapi::kMaxAdPictureSide);
            return image.empty() ? nullptr : image.ToTexture();
        });
    }
    void TearDown() override {
        harness_.reset();
        ads::MobileAds::Reset();
        ads::SetPictureDecoder(nullptr);
    }
    static void UseNetwork(const std::string& host) {
        ads::MobileAds::SetNetwork(std::make_shared<ads::HouseAdNetwork>(host));
    }
    CoreAdmob* Make() {
        auto* admob = engine::GameObject::Create("CoreAdmob")->AddComponent<CoreAdmob>();
        harness_->Frame(1.0 / 40);  // its first frame: the layer initialised from the settings
        // Set only after the first frame, because that frame fills the timings from the settings
        // and would overwrite these short ones.
        ads::MobileAds::timings = ads::AdTimings{1.0, 1.0};
        return admob;
    }
    // Waits for work answered in real time, so the limit is 10 s by the wall clock, not game time.
    // Each pass sleeps 2 ms for the network to progress, then runs one frame of 1/40 s. A
    // condition that already holds returns true without running a frame.
    bool Until(const std::function<bool()>& pred) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            harness_->Frame(1.0 / 40);
        }
        return true;
    }
    static bool AdUp() { return engine::GameObject::Find("AdScreen") != nullptr; }

    std::unique_ptr<engine::Harness> harness_;
};

TEST_F(CoreAdmobTest, AFailedInterstitialIsDestroyedAndTheNextShowRequestsANewOne) {
    // The network is chosen before Make, whose first frame starts the ad layer. This loopback port
    // is expected to have no listener, so the load fails.
    UseNetwork("http://127.0.0.1:9/");
    CoreAdmob* admob = Make();
    ASSERT_TRUE(Until([&] { return admob->interstitial == nullptr; })) << "a failed interstitial is destroyed";

    AdServer server(ShippedAds());
    UseNetwork(server.host());
    admob->ShowInterstitialAds();
    EXPECT_FALSE(AdUp()) << "nothing to show this time";
    ASSERT_NE(admob->interstitial, nullptr);
    // The pointer is tested first because a failed load would set it back to null.
    ASSERT_TRUE(Until([&] { return admob->interstitial && admob->interstitial->IsLoaded(); }));
    admob->ShowInterstitialAds();
    harness_->Frame(1.0 / 40);
    EXPECT_TRUE(AdUp());
    // 1.1 s of game time outlasts the 1.0 s set in Make, so the close button is there to click.
    harness_->RunFor(1.1, 40);
    ASSERT_TRUE(engine::UI::ClickButtonNamed("AdClose"));
    harness_->Frame(1.0 / 40);
    EXPECT_EQ(admob->interstitial, nullptr) << "a closed interstitial is destroyed";
}

TEST_F(CoreAdmobTest, AVideoClosedUnpaidIsReplacedByANewOneLoadedAtOnce) {
    AdServer server(ShippedAds());
    UseNetwork(server.host());
    CoreAdmob* admob = Make();
    ASSERT_TRUE(Until([&] { return admob->checkRewarded(); }));
    const int64_t before = LocalPlayer::balance;
    const ads::RewardedAd* first = admob->rewardedAd.get();
    admob->ShowRewardedVideo();
    EXPECT_FALSE(admob->checkRewarded());
    harness_->Frame(1.0 / 40);
    // Only one frame of 1/40 s has run, far short of 1.0 s, so this close comes before any reward
    // is due.
    ASSERT_TRUE(engine::UI::ClickButtonNamed("AdClose"));
    harness_->Frame(1.0 / 40);
    EXPECT_NE(admob->rewardedAd.get(), first);
    ASSERT_TRUE(Until([&] { return admob->checkRewarded(); })) << "the new video loads at once";
    EXPECT_EQ(LocalPlayer::balance.value(), before);
    // One video served for the first load and one for its replacement.
    EXPECT_EQ(server.Counts(kRewarded).served, 2);
}

}  // namespace
}  // namespace sicbo::testing
