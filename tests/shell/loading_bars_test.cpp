/*
 * Checks the four loading bars: the two splash bars, the room bar and the table bar. A bar creeps
 * up by 0.01 every 0.3 s, stops by itself just above 90 % and finishes only through CloseLoading.
 * The bars work in pairs that hand progress over through GameVar: the first splash writes
 * Splashfill and SplashText for the home splash, and the room bar writes LoadingFill and
 * LoadingText for the table bar. Fill and percent are separate values, so tests that seed a start
 * set both.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/time.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/loading_bars.h"
#include "tests/shell/shell_fixture.h"

namespace sicbo {
namespace {

class LoadingBarsTest : public testing::ShellTest {
protected:
    // A bar with its fill image, percent label and chip; shown at once unless told.
    template <class Bar>
    Bar* MakeBar(bool show = true) {
        engine::GameObject* go = engine::GameObject::CreateUI("Loading");
        // The bar starts when it is shown and reads its parts then, so it stays inactive until
        // they are all attached.
        go->SetActive(false);
        auto* bar = go->AddComponent<Bar>();
        bar->Progressbar = engine::GameObject::CreateUI("Fill", go)->AddComponent<engine::Image>();
        bar->ProgressPercent = engine::GameObject::CreateUI("Percent", go)->AddComponent<engine::Text>();
        bar->Chip = engine::GameObject::CreateUI("Chip", go)->AddComponent<engine::Slider>();
        // Only the table bar has a status text; the test at compile time keeps this template valid
        // for the other bars.
        if constexpr (std::is_same_v<Bar, LoadingScreenGameScene>) {
            bar->LoadingText = engine::GameObject::CreateUI("Status", go)->AddComponent<engine::Text>();
        }
        if (show) go->SetActive(true);
        return bar;
    }

    static bool Visible(LoadingBar* bar) { return bar->gameObject()->activeSelf(); }
    static const std::string& Label(LoadingBar* bar) { return bar->ProgressPercent->text; }
    // The fill image and the chip's slider must always stand at the same place, so both are
    // compared with one value.
    static void ExpectShows(LoadingBar* bar, float fill, const std::string& label) {
        EXPECT_FLOAT_EQ(bar->Progressbar->fillAmount, fill);
        EXPECT_FLOAT_EQ(bar->Chip->value(), fill);
        EXPECT_EQ(Label(bar), label);
    }
    // A bar left open has stopped by itself just above 90 %.
    static void ExpectStoppedNearNinety(LoadingBar* bar) {
        EXPECT_GT(bar->progress(), 0.9f);
        // The last step may end a little past 0.91 after many float additions, and the label may
        // read 90 or 91 for the same reason.
        EXPECT_LE(bar->progress(), 0.915f);
        EXPECT_TRUE(Label(bar) == "90 %" || Label(bar) == "91 %") << Label(bar);
    }
};

TEST_F(LoadingBarsTest, FirstSceneSplashCreepsUpAndSharesItsProgress) {
    auto* bar = MakeBar<SplashLoadingCoreScene>();
    ExpectShows(bar, 0.0f, "0 %");
    // Just over one step of 0.3 s: 0.00 becomes 0.01.
    harness_->RunFor(0.31);
    ExpectShows(bar, 0.01f, "1 %");
    EXPECT_FLOAT_EQ(GameVar::Splashfill, 0.01f);
    EXPECT_EQ(GameVar::SplashText, 1);
}

TEST_F(LoadingBarsTest, BarsLeftOpenNeverPassNinetyOnePercent) {
    auto* core = MakeBar<SplashLoadingCoreScene>();
    auto* home = MakeBar<SplashLoadingHome>();
    auto* room = MakeBar<LoadingScreenbar>();
    auto* table = MakeBar<LoadingScreenGameScene>();
    // About 91 steps of 0.3 s take 27.3 s, so after 40 s all four have come to rest.
    harness_->RunFor(40.0, 30.0);
    for (LoadingBar* bar : {static_cast<LoadingBar*>(core), static_cast<LoadingBar*>(home),
                            static_cast<LoadingBar*>(room), static_cast<LoadingBar*>(table)}) {
        ExpectStoppedNearNinety(bar);
        EXPECT_TRUE(Visible(bar));
    }
    const float stopped = core->progress();
    harness_->RunFor(20.0, 30.0);
    // Exact comparison on purpose: another 20 s must not move the bar at all.
    EXPECT_EQ(core->progress(), stopped);
    EXPECT_EQ(GameVar::Splashfill, stopped);
    EXPECT_EQ(GameVar::LoadingFill, room->progress());
}

TEST_F(LoadingBarsTest, HomeSplashContinuesWhereTheFirstSceneStopped) {
    // Stands in for a first scene that got as far as 42 %.
    GameVar::Splashfill = 0.42f;
    GameVar::SplashText = 42;
    auto* bar = MakeBar<SplashLoadingHome>();
    ExpectShows(bar, 0.42f, "42 %");
    harness_->RunFor(0.31);
    EXPECT_FLOAT_EQ(bar->progress(), 0.43f);
    EXPECT_EQ(Label(bar), "43 %");
    EXPECT_FLOAT_EQ(GameVar::Splashfill, 0.42f);  // reads the shared values, never writes them
}

TEST_F(LoadingBarsTest, ClosingTheHomeSplashShowsHundredThenHides) {
    struct Case {
        int64_t logincount;
        bool afterSplash;
    };
    // The first login must not run afterSplash; the second and later ones must, and exactly once.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{9, true}}) {
        LocalPlayer::logincount = c.logincount;
        // Seeded again in every round, because closing the bar sets the shared values to zero.
        GameVar::Splashfill = 0.5f;
        GameVar::SplashText = 50;
        auto* bar = MakeBar<SplashLoadingHome>();
        int afterSplashCalls = 0;
        bar->afterSplash = [&] { ++afterSplashCalls; };
        harness_->RunFor(1.0);

        engine::LogCapture log;
        bar->CloseLoading();
        EXPECT_TRUE(log.Contains("loading stop called"));
        ExpectShows(bar, 1.0f, "100 %");
        // Cleared at once and not when the bar hides, so a later splash does not start from old
        // progress.
        EXPECT_EQ(GameVar::Splashfill, 0.0f);
        EXPECT_EQ(GameVar::SplashText, 0);

        // Still visible at 1.4 s and hidden at 1.6 s after closing.
        harness_->RunFor(1.4);
        EXPECT_TRUE(Visible(bar));
        EXPECT_EQ(Label(bar), "100 %");  // the animation is over
        EXPECT_EQ(afterSplashCalls, 0);
        harness_->RunFor(0.2);
        EXPECT_FALSE(Visible(bar));
        EXPECT_EQ(afterSplashCalls, c.afterSplash ? 1 : 0) << c.logincount;
    }
}

TEST_F(LoadingBarsTest, FirstSceneSplashAndRoomBarHideWithoutHundred) {
    auto* core = MakeBar<SplashLoadingCoreScene>();
    auto* room = MakeBar<LoadingScreenbar>();
    // About ten steps, so both bars stand near 10 % and a jump to 100 would show.
    harness_->RunFor(3.0);
    const float coreAt = core->progress(), roomAt = room->progress();
    core->CloseLoading();
    room->CloseLoading();
    // These two wait two seconds before they hide, checked at 1.9 and 2.1 s.
    harness_->RunFor(1.9);
    EXPECT_TRUE(Visible(core));
    EXPECT_TRUE(Visible(room));
    EXPECT_EQ(core->progress(), coreAt);  // stopped, not jumping to the end
    EXPECT_EQ(room->progress(), roomAt);
    EXPECT_NE(Label(core), "100 %");
    EXPECT_NE(Label(room), "100 %");
    harness_->RunFor(0.2);
    EXPECT_FALSE(Visible(core));
    EXPECT_FALSE(Visible(room));
}

TEST_F(LoadingBarsTest, ARoomBarAtThirtyFiveCarriesIntoTheTableBar) {
    auto* room = MakeBar<LoadingScreenbar>();
    ASSERT_TRUE(harness_->RunUntil([] { return GameVar::LoadingText == 35; }, 20.0));
    // Unlike the table bar, the room bar leaves the shared values alone when it closes; the table
    // bar needs them to go on from 35.
    room->CloseLoading();

    auto* table = MakeBar<LoadingScreenGameScene>();
    EXPECT_EQ(Label(table), "35 %");
    EXPECT_FLOAT_EQ(table->Progressbar->fillAmount, GameVar::LoadingFill);
    // 0.35 is already above the 0.2 limit, so the text is right from the first moment.
    EXPECT_EQ(table->LoadingText->text, "Preparing Table....");
}

TEST_F(LoadingBarsTest, TheTableBarSaysPreparingOnceAboveTwentyPercent) {
    GameVar::LoadingFill = 0.10f;
    GameVar::LoadingText = 10;
    auto* table = MakeBar<LoadingScreenGameScene>();
    EXPECT_EQ(table->LoadingText->text, "Loading....");
    // Nine steps from 0.10 give 0.19; the extra 0.05 s keeps the check clear of the moment of a
    // step. Three more steps give 0.22.
    harness_->RunFor(0.3 * 9 + 0.05);  // 0.19
    EXPECT_EQ(table->LoadingText->text, "Loading....");
    harness_->RunFor(0.3 * 3);  // 0.22
    EXPECT_GT(table->progress(), 0.2f);
    EXPECT_EQ(table->LoadingText->text, "Preparing Table....");
}

TEST_F(LoadingBarsTest, ClosingTheTableBarUsesRealTime) {
    GameVar::LoadingFill = 0.5f;
    GameVar::LoadingText = 50;
    auto* table = MakeBar<LoadingScreenGameScene>();
    // Game time stands still, so only a wait in real time can hide the bar.
    engine::Time::timeScale = 0.0f;
    engine::LogCapture log;
    table->CloseLoading();
    EXPECT_TRUE(log.Contains("loading stop called"));
    ExpectShows(table, 1.0f, "100 %");
    // Closing puts the first text back, though the bar had started above 20 %.
    EXPECT_EQ(table->LoadingText->text, "Loading....");
    EXPECT_EQ(GameVar::LoadingFill, 0.0f);
    EXPECT_EQ(GameVar::LoadingText, 0);
    // Hidden between 0.8 and 1.0 s, sooner than the other bars.
    harness_->RunFor(0.8);
    EXPECT_TRUE(Visible(table));
    harness_->RunFor(0.2);
    EXPECT_FALSE(Visible(table));
}

TEST_F(LoadingBarsTest, ABarShownAgainStartsAnew) {
    auto* room = MakeBar<LoadingScreenbar>();
    harness_->RunFor(3.0);
    room->CloseLoading();
    harness_->RunFor(2.5);
    ASSERT_FALSE(Visible(room));
    room->gameObject()->SetActive(true);
    // Showing it again resets fill, chip and label; nothing remains of the ten or so steps before.
    ExpectShows(room, 0.0f, "0 %");
    harness_->RunFor(0.31);
    EXPECT_EQ(Label(room), "1 %");
}

TEST_F(LoadingBarsTest, ClosingTwiceRunsOneClosingSequence) {
    auto* room = MakeBar<LoadingScreenbar>();
    room->CloseLoading();
    harness_->RunFor(1.5);
    room->CloseLoading();  // the wait starts again, once
    // 2.5 s after the first call, whose wait would have ended at 2.0 s. The second call at 1.5 s
    // moves the end to 3.5 s, so the bar is gone at 3.6 s.
    harness_->RunFor(1.0);
    EXPECT_TRUE(Visible(room));
    harness_->RunFor(1.1);
    EXPECT_FALSE(Visible(room));
}

}  // namespace
}  // namespace sicbo
