// The game's ads as a player meets them, through the desktop loop's own turn (real SDL
// events) against the web API's house ads on a loopback port: the interstitial on the way back
// from a table (not on the first arrival) with its skip button after the delay, the watch-video
// offer that pays only a video watched to the end, and the failure panel when no ad can come.
#include <cstdlib>
#include <filesystem>

#include "common/settings.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game_run.h"
#include "home/core_admob.h"
#include "player/local_player.h"
#include "render/image.h"
#include "scenes/scene_builders.h"
#include "server/api/api_server.h"
#include "shell/ad_sdk.h"

namespace sicbo::testing {
namespace {

namespace fs = std::filesystem;

class WindowAds : public GameRun {
protected:
    void SetUp() override {
        GameRun::SetUp();
        ads::MobileAds::Reset();
        Settings::Global().Set("ads.interstitialSkipSeconds", 2.0);
        Settings::Global().Set("ads.rewardedSeconds", 3.0);
    }
    void TearDown() override {
        GameRun::TearDown();
        server_.reset();
        ads::MobileAds::Reset();
        Settings::Global().Set("ads.interstitialSkipSeconds", 5.0);
        Settings::Global().Set("ads.rewardedSeconds", 15.0);
    }

    // The web API with the shipped house ads, or with none (no fill), and the game on it.
    void StartWithAds(bool withPromotions) {
        server::ApiServerConfig c;
        c.http.port = 0;
        c.http.threads = 2;
        c.store.dataDir = (folder / "server").string();
        c.boardRefreshSeconds = 0;
        c.api.ads =
            server::HouseAdsFromSettings(Settings::Global(), fs::path(Settings::DefaultPath()).parent_path().string());
        if (!withPromotions) c.api.ads.promotions.clear();
        server_ = std::make_unique<server::ApiServer>(c);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        StartGame(server_->baseUrl());
        AtHome();
    }
    void AtHome() {
        ASSERT_TRUE(FramesUntil([] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene; }, 30.0))
            << "the home scene did not open";
    }

    static bool Showing(const std::string& name) {
        auto* go = engine::GameObject::Find(name);
        return go && go->activeInHierarchy();
    }
    static std::string TextOf(const std::string& name) {
        auto* go = engine::GameObject::Find(name);
        auto* text = go ? go->GetComponentInChildren<engine::Text>() : nullptr;
        return text ? text->text : "";
    }
    void Click(const std::string& button) {
        auto p = ButtonWindowPoint(button);
        ASSERT_TRUE(p.has_value()) << button << " is not showing";
        PushClick(*p);
        ASSERT_TRUE(Frame());
    }
    // Game time passes (frames of 1/40 s), the network answering meanwhile.
    void Wait(double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds * 40); ++i) ASSERT_TRUE(Frame());
    }
    store::AdCounts Counts(const std::string& unit) {
        for (const auto& c : server_->store().AdCountsByUnit())
            if (c.unit == unit) return c;
        return store::AdCounts{unit};
    }
    // With SICBO_E2E_SHOTS naming a folder, the frame as drawn is kept there for a look.
    void KeepScreenshot(const std::string& name) {
        const char* dir = std::getenv("SICBO_E2E_SHOTS");
        if (dir && *dir) fe->Screenshot().WritePng((fs::path(dir) / (name + ".png")).string());
    }
    static bool RewardedReady() { return CoreAdmob::instance && CoreAdmob::instance->checkRewarded(); }

    std::unique_ptr<server::ApiServer> server_;
};

TEST_F(WindowAds, LeavingATableShowsTheInterstitialWithItsSkipButtonAfterTheDelay) {
    StartWithAds(true);
    ASSERT_TRUE(FramesUntil(
        [] {
            return CoreAdmob::instance && CoreAdmob::instance->interstitial &&
                   CoreAdmob::instance->interstitial->IsLoaded();
        },
        15.0))
        << "the interstitial never loaded";
    Wait(1.0);
    EXPECT_FALSE(Showing("AdScreen")) << "no ad on the first arrival";

    EnterTable();
    LeaveByBackKey();
    ASSERT_TRUE(FramesUntil([] { return Showing("AdScreen"); }, 5.0)) << "no interstitial on the way back";
    EXPECT_FALSE(Showing("AdClose"));
    EXPECT_EQ(TextOf("AdCountdown"), "Skip in 2");
    EXPECT_FALSE(TextOf("AdTitle").empty());
    KeepScreenshot("ad-interstitial");
    PushKey(SDLK_ESCAPE);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Showing("AdScreen")) << "the back key does not skip it before the delay";
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, scenes::kHomeScene);

    ASSERT_TRUE(FramesUntil([] { return Showing("AdClose"); }, 5.0)) << "no skip button after the delay";
    EXPECT_EQ(TextOf("AdClose"), "SKIP");
    KeepScreenshot("ad-interstitial-skip");
    Click("AdClose");
    ASSERT_TRUE(FramesUntil([] { return !Showing("AdScreen"); }, 2.0));
    // The home screen takes clicks again.
    Click("WatchVideoButton");
    EXPECT_TRUE(Showing("EarnChipsPanel"));

    ASSERT_TRUE(FramesUntil([this] { return Counts("house-interstitial-1").completions == 1; }, 5.0));
    const auto counts = Counts("house-interstitial-1");
    EXPECT_EQ(counts.impressions, 1);
    EXPECT_EQ(counts.rewards, 0);
}

TEST_F(WindowAds, TheWatchVideoOfferPaysOnlyAVideoWatchedToTheEnd) {
    StartWithAds(true);
    ASSERT_TRUE(FramesUntil(RewardedReady, 15.0)) << "the rewarded video never loaded";
    Click("WatchVideoButton");
    ASSERT_TRUE(Showing("EarnChipsPanel"));
    EXPECT_EQ(TextOf("Offer"), "+$2K CHIPS");
    const int64_t before = LocalPlayer::balance;

    // Closed early: nothing paid, the offer still there.
    Click("WatchVideo");
    ASSERT_TRUE(FramesUntil([] { return Showing("AdScreen"); }, 5.0)) << "the video did not start";
    Wait(1.0);
    EXPECT_EQ(TextOf("AdCountdown"), "Reward in 2 s");
    KeepScreenshot("ad-rewarded-countdown");
    Click("AdClose");
    Wait(4.0);
    EXPECT_FALSE(Showing("AdScreen"));
    EXPECT_EQ(LocalPlayer::balance.value(), before);
    EXPECT_FALSE(Showing("CongratsPanel"));
    EXPECT_TRUE(Showing("EarnChipsPanel"));

    // Watched to the end: the prize once, and the success panel.
    ASSERT_TRUE(FramesUntil(RewardedReady, 15.0)) << "no new video after the closed one";
    Click("WatchVideo");
    ASSERT_TRUE(FramesUntil([] { return Showing("AdScreen"); }, 5.0));
    ASSERT_TRUE(FramesUntil([] { return TextOf("AdCountdown") == "Reward earned!"; }, 10.0));
    EXPECT_EQ(LocalPlayer::balance.value(), before + 2000);
    EXPECT_EQ(TextOf("AdClose"), "CLOSE");
    KeepScreenshot("ad-rewarded-earned");
    Click("AdClose");
    ASSERT_TRUE(FramesUntil([] { return !Showing("AdScreen"); }, 2.0));
    EXPECT_EQ(LocalPlayer::balance.value(), before + 2000);
    EXPECT_TRUE(Showing("CongratsPanel"));
    EXPECT_FALSE(Showing("EarnChipsPanel"));
    EXPECT_EQ(TextOf("Prize"), "$ 2000 Chips!");
    EXPECT_EQ(TextOf("PrizeShort"), "$2000 Chips!");
    EXPECT_TRUE(LocalPlayer::onMystrySceneLoad);
    KeepScreenshot("ad-rewarded-congrats");

    ASSERT_TRUE(FramesUntil([this] { return Counts("house-rewarded-1").rewards == 1; }, 5.0));
    const auto counts = Counts("house-rewarded-1");
    EXPECT_EQ(counts.impressions, 2);
    EXPECT_EQ(counts.completions, 1);
}

// No fill: the failure panel, and no chips.
TEST_F(WindowAds, WithoutAnAdToShowTheOfferShowsTheFailurePanel) {
    StartWithAds(false);
    Wait(2.0);
    Click("WatchVideoButton");
    const int64_t before = LocalPlayer::balance;
    Click("WatchVideo");
    ASSERT_TRUE(FramesUntil([] { return Showing("NoVideoPanel"); }, 5.0));
    EXPECT_FALSE(Showing("AdScreen"));
    EXPECT_FALSE(Showing("EarnChipsPanel"));
    EXPECT_EQ(LocalPlayer::balance.value(), before);
    KeepScreenshot("ad-no-video");
}

// No web API at all (offline): the same panel, the layer not even asked to show.
TEST_F(WindowAds, OfflineTheOfferShowsTheFailurePanel) {
    StartGame("");
    AtHome();
    Wait(2.0);
    Click("WatchVideoButton");
    const int64_t before = LocalPlayer::balance;
    Click("WatchVideo");
    ASSERT_TRUE(FramesUntil([] { return Showing("NoVideoPanel"); }, 10.0));
    EXPECT_FALSE(Showing("AdScreen"));
    EXPECT_EQ(LocalPlayer::balance.value(), before);
}

}  // namespace
}  // namespace sicbo::testing
