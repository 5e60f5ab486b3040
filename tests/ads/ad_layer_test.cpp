// The ad layer against the web API's house ads on a loopback port: what a load that cannot
// succeed raises, the full-screen ad as shown, and the earned-reward event, which comes once
// and only when the countdown completes on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <unistd.h>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/engine_loop.h"
#include "engine/graphics.h"
#include "engine/http/web_request.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "render/image.h"
#include "shell/ad_screen.h"
#include "shell/ad_sdk.h"
#include "shell/house_ad_network.h"
#include "tests/ads/ad_server.h"
#include "webapi/ad_records.h"

namespace sicbo::testing {
namespace {

namespace fs = std::filesystem;

// What an ad object raised.
struct Seen {
    // Counters rather than flags, so a test can tell an event raised twice from one raised once.
    int loaded = 0, failed = 0, opening = 0, closed = 0, leaving = 0, earned = 0;
    std::string error;
};

// Holds one ad at a time with the engine it runs in. A test picks the network with Use, creates
// the ad with Make, which ties its events to seen_, and then runs frames until something happens.
// Shown does all of this against a server of its own.
class AdLayer : public ::testing::Test {
protected:
    void SetUp() override {
        harness_ = std::make_unique<engine::Harness>();
        // An empty image becomes a null texture, which is how a picture that is broken or over the
        // side limit is reported to the ad layer.
        ads::SetPictureDecoder([](const std::vector<uint8_t>& bytes) -> std::shared_ptr<engine::Texture2D> {
            render::Image image = render::Image::Decode(bytes.data(), bytes.size(), webapi::kMaxAdPictureSide);
            return image.empty() ? nullptr : image.ToTexture();
        });
    }
    void TearDown() override {
        // The ad goes while the harness and the server still exist. The static MobileAds state and
        // the decoder are cleared too, because they would otherwise carry over into the next test.
        ad_.reset();
        harness_.reset();
        server_.reset();
        ads::MobileAds::Reset();
        ads::SetPictureDecoder(nullptr);
    }

    // The layer initialised on the network at `host`, with short countdowns.
    void Use(const std::string& host) {
        ads::MobileAds::Reset();
        ads::MobileAds::SetNetwork(std::make_shared<ads::HouseAdNetwork>(host));
        bool done = false;
        ads::MobileAds::Initialize([&] { done = true; });
        // No frame runs between the call and this check, so Initialize must call back before it
        // returns. The callback also writes to a local by reference, which would be gone if it
        // came later.
        EXPECT_TRUE(done);
        // 2 s until an interstitial can be skipped, 3 s until a rewarded ad pays.
        ads::MobileAds::timings = ads::AdTimings{2.0, 3.0};
    }

    // Creates the ad, subscribes to its events and makes it the fixture's current ad. The previous
    // ad is destroyed by this, so a reference from an earlier call must not be used afterwards.
    template <class Ad>
    Ad& Make(const std::string& unit) {
        auto ad = std::make_unique<Ad>(unit);
        ad->OnAdLoaded.Subscribe([this] { ++seen_.loaded; });
        ad->OnAdFailedToLoad.Subscribe([this](const ads::AdError& e) {
            ++seen_.failed;
            seen_.error = e.message;
        });
        ad->OnAdOpening.Subscribe([this] { ++seen_.opening; });
        ad->OnAdClosed.Subscribe([this] { ++seen_.closed; });
        ad->OnAdLeavingApplication.Subscribe([this] { ++seen_.leaving; });
        // Compiled for RewardedAd only, so other ad types need not have this event.
        if constexpr (std::is_same_v<Ad, ads::RewardedAd>)
            ad->OnUserEarnedReward.Subscribe([this](const ads::Reward&) { ++seen_.earned; });
        // Taken before the move, which leaves the local pointer null while the object itself stays
        // where it is.
        Ad& ref = *ad;
        ad_ = std::move(ad);
        return ref;
    }

    // Frames of 1/40 s, each after a short real pause, so network answers arrive.
    bool Until(const std::function<bool()>& pred, double realSeconds = 10.0) {
        // The limit is in real time, but the frames advance game time: 25 ms for every 2 ms or
        // more of waiting. A condition that already holds returns true without running a frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            harness_->Frame(1.0 / 40);
        }
        return true;
    }
    void Load() {
        ad_->LoadAd(ads::AdRequest{});
        // Waits for either outcome, so a failed load ends the wait as well. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(Until([this] { return seen_.loaded + seen_.failed > 0; }));
    }
    // Every report has had its answer.
    void ReportsSettled() {
        ASSERT_TRUE(Until([] { return engine::WebRequestsInFlight() == 0; }));
    }
    // Null when no object has the name or it carries no Text itself. Children are not searched, so
    // the label inside the close button has to be read another way.
    static engine::Text* TextOf(const std::string& object) {
        auto* go = engine::GameObject::Find(object);
        return go ? go->GetComponent<engine::Text>() : nullptr;
    }
    // An ad of the unit loaded from a server of the shipped ads, and shown.
    template <class Ad>
    Ad& Shown(const std::string& unit) {
        // Kept in the fixture because the server must go on answering after this returns, for the
        // ad's reports and for ExpectCounts.
        server_ = std::make_unique<AdServer>(ShippedAds());
        Use(server_->host());
        auto& ad = Make<Ad>(unit);
        ad.LoadAd(ads::AdRequest{});
        // EXPECT, because a fatal ASSERT returns no value and so cannot be used in a function that
        // returns Ad&.
        EXPECT_TRUE(Until([this] { return seen_.loaded + seen_.failed > 0; }));
        EXPECT_EQ(seen_.loaded, 1) << seen_.error;
        ad.Show();
        harness_->Frame(1.0 / 40);
        return ad;
    }
    // What the server counted for the unit once every report has had its answer.
    void ExpectCounts(const std::string& unit, int64_t impressions, int64_t completions, int64_t rewards) {
        // Reports travel as web requests, so counts read before they are answered could be too
        // low.
        ReportsSettled();
        const auto counts = server_->Counts(unit);
        EXPECT_EQ(counts.served, 1);
        EXPECT_EQ(counts.impressions, impressions);
        EXPECT_EQ(counts.completions, completions);
        EXPECT_EQ(counts.rewards, rewards);
    }
    // False both when the object is missing and when it or a parent is switched off.
    static bool Showing(const std::string& object) {
        auto* go = engine::GameObject::Find(object);
        return go && go->activeInHierarchy();
    }

    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<AdServer> server_;
    // Held by its base class so that one fixture serves both kinds of ad; Make hands out the typed
    // reference.
    std::unique_ptr<ads::FullScreenAd> ad_;
    Seen seen_;
};

TEST_F(AdLayer, ALoadThatCannotSucceedRaisesFailedToLoadAndNothingIsLoaded) {
    AdServer shipped(ShippedAds());
    server::HouseAdsOptions noFill = ShippedAds();
    // The units stay, so the request is valid and only the lack of an ad can fail it.
    noFill.promotions.clear();
    AdServer empty(noFill);
    // A picture with a PNG signature that is no picture: the server serves it, the game refuses it.
    server::HouseAdsOptions broken = ShippedAds();
    // Every promotion gets the bad picture, so it does not matter which one the server picks.
    for (auto& p : broken.promotions) p.picture = std::string("\x89PNG\r\n\x1a\n", 8) + "not really a picture";
    AdServer junk(broken);
    // A picture that says it is 4096 pixels wide.
    server::HouseAdsOptions wide = ShippedAds();
    // Only 8 rows high, so the file stays small and the width is what gets it refused.
    const render::Image big(4096, 8, render::Rgba(1, 0, 0));
    // The process id keeps test runs at the same time from sharing the file.
    const std::string path =
        (fs::temp_directory_path() / ("sicbo-wide-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(big.WritePng(path));
    for (auto& p : wide.promotions)
        p.picture = [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }();
    // Each promotion already holds the bytes, so the file can go before the server starts.
    fs::remove(path);
    AdServer huge(wide);

    struct Case {
        const char* name;
        std::string host, unit;
    };
    // The cases fail at different stages: no connection, no such unit, nothing to serve, and last
    // a picture refused after a reply that was fine.
    const std::vector<Case> cases = {
        {"no ad server", "http://127.0.0.1:9/", kRewarded},
        {"a unit the server does not have", shipped.host(), "house-banner-1"},
        {"a malformed unit id", shipped.host(), "house rewarded/1"},
        {"no fill", empty.host(), kRewarded},
        {"a picture that does not decode", junk.host(), kRewarded},
        {"a picture of 4096 pixels", huge.host(), kRewarded},
    };
    for (const auto& c : cases) {
        // Without this, the wait in Load would end at once on the previous case's count.
        seen_ = {};
        Use(c.host);
        auto& ad = Make<ads::RewardedAd>(c.unit);
        Load();
        EXPECT_EQ(seen_.failed, 1) << c.name;
        EXPECT_EQ(seen_.loaded, 0) << c.name;
        EXPECT_FALSE(seen_.error.empty()) << c.name;
        EXPECT_FALSE(ad.IsLoaded()) << c.name;
        ad.Show();
        EXPECT_FALSE(ad.isShowing()) << c.name << ": nothing to show";
        EXPECT_EQ(seen_.opening, 0) << c.name;
    }
}

TEST_F(AdLayer, ARewardedAdClosedBeforeItsCountdownEndsEarnsNothing) {
    auto& ad = Shown<ads::RewardedAd>(kRewarded);
    EXPECT_EQ(seen_.opening, 1);
    EXPECT_FALSE(ad.IsLoaded()) << "an ad shows once";
    ASSERT_TRUE(Showing("AdScreen"));
    // Relies on a fresh server answering its first request with the first promotion.
    EXPECT_EQ(TextOf("AdTitle")->text, ShippedAds().promotions[0].title);
    auto* picture = engine::GameObject::Find("AdPicture")->GetComponent<engine::RawImage>();
    ASSERT_TRUE(picture->texture);
    EXPECT_EQ(picture->texture->width, 640);
    EXPECT_EQ(TextOf("AdCountdown")->text, "Reward in 3 s");

    harness_->RunFor(1.5, 40);
    // About 1.5 of the 3 seconds are left, and the label rounds up to whole seconds, so it shows
    // 2.
    EXPECT_EQ(TextOf("AdCountdown")->text, "Reward in 2 s");
    ASSERT_TRUE(engine::UI::ClickButtonNamed("AdClose"));
    harness_->RunFor(5.0, 40);  // well past where the countdown would have ended
    EXPECT_EQ(seen_.closed, 1);
    EXPECT_EQ(seen_.earned, 0);
    EXPECT_FALSE(ad.isShowing());
    EXPECT_EQ(engine::GameObject::Find("AdScreen"), nullptr);
    // The server must agree with the events: shown once, neither completed nor rewarded.
    ExpectCounts(kRewarded, 1, 0, 0);
}

TEST_F(AdLayer, ARewardedAdWatchedToTheEndEarnsExactlyOnce) {
    Shown<ads::RewardedAd>(kRewarded);
    // With the one frame run by Shown, at most 2.875 s have passed here and about 3.075 s after
    // the next 0.2 s, so the end at 3 s falls between the two checks.
    harness_->RunFor(2.85, 40);
    EXPECT_EQ(seen_.earned, 0) << "the countdown has not ended";
    harness_->RunFor(0.2, 40);
    EXPECT_EQ(seen_.earned, 1);
    EXPECT_EQ(TextOf("AdCountdown")->text, "Reward earned!");
    EXPECT_EQ(engine::GameObject::Find("AdClose")->GetComponentInChildren<engine::Text>()->text, "CLOSE");
    // As long as a whole second countdown, so a timer that started again would pay twice and be
    // noticed.
    harness_->RunFor(3.0, 40);
    EXPECT_EQ(seen_.earned, 1) << "the reward comes once";
    EXPECT_EQ(seen_.closed, 0) << "it stays up until the player closes it";
    harness_->PressKey(engine::KeyCode::Escape);  // the back key closes it as its button does
    EXPECT_EQ(seen_.closed, 1);
    // Closing must not raise the reward again.
    EXPECT_EQ(seen_.earned, 1);
    ExpectCounts(kRewarded, 1, 1, 1);
}

TEST_F(AdLayer, AnInterstitialCanBeSkippedOnlyAfterItsDelay) {
    auto& ad = Shown<ads::InterstitialAd>(kInterstitial);
    EXPECT_FALSE(Showing("AdClose"));
    EXPECT_EQ(TextOf("AdCountdown")->text, "Skip in 2");
    // The same key closes a finished rewarded ad; here it must do nothing until the delay is over.
    harness_->PressKey(engine::KeyCode::Escape);
    EXPECT_EQ(seen_.closed, 0) << "the back key does not skip it early";
    EXPECT_TRUE(ad.isShowing());

    harness_->RunFor(2.0, 40);
    ASSERT_TRUE(Showing("AdClose"));
    ASSERT_TRUE(engine::UI::ClickButtonNamed("AdClose"));
    EXPECT_EQ(seen_.closed, 1);
    EXPECT_FALSE(ad.isShowing());
    // Staying up past the delay counts as a completion, but an interstitial has no reward to
    // count.
    ExpectCounts(kInterstitial, 1, 1, 0);
}

TEST_F(AdLayer, ThePlayNowButtonOpensTheSiblingGamesStorePage) {
    Shown<ads::InterstitialAd>(kInterstitial);
    // The list may already hold links, so the test checks that it grows by one.
    const size_t before = engine::Application::openedURLs().size();
    ASSERT_TRUE(engine::UI::ClickButtonNamed("AdInstall"));
    EXPECT_EQ(seen_.leaving, 1);
    ASSERT_EQ(engine::Application::openedURLs().size(), before + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), ShippedAds().promotions[0].store);
}

// Changes the first match only, and returns the text as it was when there is none. The reply test
// uses it to put raw bytes into finished JSON text: 0xC3 opens a two-byte UTF-8 character, but
// 0x28 cannot continue it.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A reply is read only within its bounds, before any picture is asked for.
TEST(HouseAdReply, RepliesOutsideTheirBoundsAreRefused) {
    const std::string view(64, 'a');
    // Builds a valid reply and then overrides the given fields, so a refusal can be traced to the
    // one field a case changes. An empty payload leaves the good reply.
    auto reply = [&](json::Json payload) {
        json::Json base = {{"unit", kRewarded},
                           {"format", "rewarded"},
                           {"title", "Roulette"},
                           {"picture", "adpicture/7/0"},
                           {"store", "https://store.example.invalid/r"},
                           {"view", view}};
        for (auto& [k, v] : payload.items()) base[k] = v;
        return json::Json{{"message", ""}, {"payload", base}, {"success", true}}.dump();
    };
    struct Case {
        const char* name;
        std::string body;
        bool ok;
    };
    const std::vector<Case> cases = {
        {"a good reply", reply({}), true},
        {"not served", R"({"success": false})", false},
        {"not JSON", "<html>", false},
        {"over 4 KiB", reply({{"title", std::string(5000, 't')}}), false},
        {"another unit", reply({{"unit", kInterstitial}}), false},
        {"another format", reply({{"format", "interstitial"}}), false},
        {"an empty title", reply({{"title", ""}}), false},
        {"a title of 49 characters", reply({{"title", std::string(49, 't')}}), false},
        {"a title of 48 two-byte characters",
         reply({{"title",
                 [] {
                     // Two bytes for each character make 96 bytes, yet the title is accepted: the
                     // limit of 48 counts characters, not bytes.
                     std::string s;
                     for (int i = 0; i < 48; ++i) s += "\xC3\xA9";
                     return s;
                 }()}}),
         true},
        {"a title that is not UTF-8", Replace(reply({{"title", "@"}}), "\"@\"", "\"\xC3\x28\""), false},
        {"a store link that is a script", reply({{"store", "javascript:alert(1)"}}), false},
        {"a picture elsewhere", reply({{"picture", "https://elsewhere.invalid/x.png"}}), false},
        {"a picture path that climbs", reply({{"picture", "adpicture/7/../../x"}}), false},
        {"a short view token", reply({{"view", "abc"}}), false},
    };
    for (const auto& c : cases) {
        ads::Creative creative;
        std::string path;
        // An empty string means the reply was accepted. The unit and format asked for are passed
        // in, so a well-formed reply for another ad is refused too.
        const std::string problem =
            ads::HouseAdNetwork::CheckReply(c.body, kRewarded, ads::AdFormat::Rewarded, &creative, &path);
        EXPECT_EQ(problem.empty(), c.ok) << c.name << ": " << problem;
    }
}

}  // namespace
}  // namespace sicbo::testing
