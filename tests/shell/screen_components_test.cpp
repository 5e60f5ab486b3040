/*
 * Checks small shell components by adding them to bare game objects and reading back what they
 * changed: scaler match values, anchors, sprites, opened links and stored flags. Tests that need a
 * canvas or pop-ups build them through the fixture's MakeCanvas and MakeFX, then act by calling a
 * handler, clicking a button or changing the static Screen state. Effects that need the engine
 * loop show after Frame or RunFor, so the place of those calls in a test is part of what it
 * checks. The rating tests use their own fixture, which fills the component's lists by hand.
 */
#include <gtest/gtest.h>

#include "common/settings.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/prefs.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/local_player.h"
#include "shell/blinkeobject.h"
#include "shell/canvas_scale_mode.h"
#include "shell/more_games_pop.h"
#include "shell/ratting_script.h"
#include "shell/safe_area.h"
#include "tests/shell/shell_fixture.h"

namespace sicbo {
namespace {

using ScreenComponentsTest = testing::ShellTest;

// The cases bracket the switch-over by width over height: 2000x1080 is 1.85 and still matches the
// width (0), while 2160x1080 is exactly 2.0 and matches the height (1). The portrait 1080x2400
// gives 0.45 and stays at 0, so the ratio is not turned round for tall screens.
TEST_F(ScreenComponentsTest, WideScreensMatchTheHeight) {
    engine::GameObject* cam = engine::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<engine::Camera>();
    // Starting from Skybox makes the SolidColor check at the end prove that the component changed
    // the camera.
    camera->clearFlags = engine::CameraClearFlags::Skybox;

    struct Case {
        int w, h;
        float match;
    };
    for (const Case c : {Case{2400, 1080, 1.0f}, Case{2000, 1080, 0.0f}, Case{1920, 1080, 0.0f}, Case{2340, 1080, 1.0f},
                         Case{2160, 1080, 1.0f}, Case{1080, 2400, 0.0f}}) {
        engine::Screen::SetResolution(c.w, c.h);
        engine::GameObject* canvas = MakeCanvas();
        canvas->AddComponent<CanvasScaleMode>();
        // No frame runs inside the loop, so the value must already be set when AddComponent
        // returns.
        EXPECT_EQ(canvas->GetComponent<engine::CanvasScaler>()->matchWidthOrHeight, c.match) << c.w << "x" << c.h;
    }
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor, engine::Color(0, 0, 0, 1));
}

// A window resized from a 16:9 shape to a wide one and back: the rule follows the new shape
// on the next frame, so the canvas built at the first size keeps fitting.
TEST_F(ScreenComponentsTest, TheAspectRuleFollowsAResizedScreen) {
    engine::Screen::SetResolution(1280, 720);
    engine::GameObject* canvas = MakeCanvas();
    canvas->AddComponent<CanvasScaleMode>();
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    harness_->Frame();
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.0f);
    engine::Screen::SetResolution(2560, 1080);
    harness_->Frame();
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.0f);
    // 0.5 is a value the aspect rule is not seen to produce, so it survives the next frame only if
    // the rule is not applied again at an unchanged size.
    scaler->matchWidthOrHeight = 0.5f;  // left alone while the size stays
    harness_->Frame();
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.5f);
    // 960 over 720 is 1.33, so the rule has to replace the 0.5 with 0.
    engine::Screen::SetResolution(960, 720);
    harness_->Frame();
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.0f);
}

TEST_F(ScreenComponentsTest, SafeAreaSetsTheAnchorsFromTheScreen) {
    engine::Screen::SetResolution(2400, 1080);
    // The rectangle is x, y, width, height in pixels. Anchors are its edges divided by the screen
    // size: 120 / 2400 = 0.05 on the left and (120 + 2160) / 2400 = 0.95 on the right.
    engine::Screen::safeArea = engine::Rect(120, 40, 2160, 1000);
    engine::GameObject* canvas = MakeCanvas();
    engine::GameObject* panel = engine::GameObject::CreateUI("SafePanel", canvas);
    // A size that differs from the anchors' area gives the offsets something to lose, so the zero
    // offsets below show that the component cleared them.
    panel->rectTransform()->sizeDelta = {300, 200};
    auto* safe = panel->AddComponent<SafeArea>();
    engine::RectTransform* rect = panel->rectTransform();
    EXPECT_FLOAT_EQ(rect->anchorMin.x, 0.05f);
    EXPECT_FLOAT_EQ(rect->anchorMin.y, 40.0f / 1080.0f);
    EXPECT_FLOAT_EQ(rect->anchorMax.x, 0.95f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1040.0f / 1080.0f);
    EXPECT_EQ(rect->offsetMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->offsetMax(), glm::vec2(0.0f));
    EXPECT_EQ(safe->lastSafeArea, engine::Screen::safeArea);

    // The phone turns: a new size and safe area are applied once the panel's size changes.
    engine::Screen::SetResolution(2000, 1000);
    // The right edge is 1900 / 2000 = 0.95, the same as before the turn. The left anchor going
    // from 0.05 to 0 and the top one reaching 1 are what show the update.
    engine::Screen::safeArea = engine::Rect(0, 0, 1900, 1000);
    harness_->Frame();
    harness_->Frame();
    EXPECT_FLOAT_EQ(rect->anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(rect->anchorMax.x, 0.95f);
    EXPECT_FLOAT_EQ(rect->anchorMax.y, 1.0f);
}

TEST_F(ScreenComponentsTest, SafeAreaWithoutACanvasLeavesThePanelAlone) {
    engine::GameObject* panel = engine::GameObject::CreateUI("Loose");
    const glm::vec2 before = panel->rectTransform()->anchorMin;
    panel->AddComponent<SafeArea>();
    EXPECT_EQ(panel->rectTransform()->anchorMin, before);
}

TEST_F(ScreenComponentsTest, SiblingAppIconsOpenTheirStorePage) {
    MakeCanvas();
    auto* fx = MakeFX();
    const std::string roulette = Settings::Global().GetString("links.siblingApps.roulette", "");
    // With an empty setting, the comparison with the last opened address would say nothing about
    // the link.
    ASSERT_FALSE(roulette.empty());

    struct Case {
        const char* name;
        bool closes;
        bool opens;
    };
    // Both spellings of "ok" close the pop-up without opening a page; an unknown or empty name
    // does neither.
    for (const Case c : {Case{"Roulette", true, true}, Case{"ok", true, false}, Case{"OK", true, false},
                         Case{"poker", false, false}, Case{"", false, false}}) {
        fx->showMoreGamespop();
        auto* pop = engine::FindObjectOfType<MoreGamesPop>();
        ASSERT_NE(pop, nullptr);
        // The list of opened addresses grows from case to case, so the check compares against its
        // size just before the click.
        const size_t opened = engine::Application::openedURLs().size();
        pop->OnAppIconClick(c.name);
        harness_->Frame();
        EXPECT_EQ(engine::FindObjectOfType<MoreGamesPop>() == nullptr, c.closes) << c.name;
        EXPECT_EQ(engine::Application::openedURLs().size(), opened + (c.opens ? 1 : 0)) << c.name;
        if (c.opens) {
            EXPECT_EQ(engine::Application::openedURLs().back(), roulette);
        }
        // A pop-up left open has to go before the next pass, or FindObjectOfType could return it
        // in place of the new one.
        if (!c.closes) engine::Destroy(pop->gameObject());
        harness_->Frame();
    }
}

TEST_F(ScreenComponentsTest, TheSiblingAppsPopUpButtonsAreWired) {
    engine::GameObject* canvas = MakeCanvas();
    auto* fx = MakeFX();
    fx->showMoreGamespop();
    auto* pop = engine::FindObjectOfType<MoreGamesPop>();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->gameObject()->transform()->parent(), canvas->transform());
    // Clicking the button itself, instead of calling OnAppIconClick, covers the link between the
    // button and its handler.
    pop->gameObject()->transform()->Find("blackjack")->gameObject()->GetComponent<engine::Button>()->Click();
    harness_->Frame();
    EXPECT_EQ(engine::Application::openedURLs().back(),
              Settings::Global().GetString("links.siblingApps.blackjack", ""));
}

class RatingTest : public testing::ShellTest {
protected:
    void SetUp() override {
        // The base set-up must come first: it points the preferences at this test's own directory
        // and empties them, and it resets LocalPlayer, which the next line then loads.
        ShellTest::SetUp();
        LocalPlayer::LoadLocalPlayer();
        engine::GameObject* pop = engine::GameObject::CreateUI("Rating");
        rating = pop->AddComponent<RattingScript>();
        // The three lists run in parallel: index i is one face with its lit and unlit sprite.
        for (int i = 0; i < 5; ++i) {
            rating->emojiObject.push_back(
                engine::GameObject::CreateUI("Face" + std::to_string(i), pop)->AddComponent<engine::Image>());
            rating->emojiSpriteset.push_back(
                engine::Sprite::Create(nullptr, {}, {0.5f, 0.5f}, "on" + std::to_string(i)));
            rating->emojiSpriteoff.push_back(
                engine::Sprite::Create(nullptr, {}, {0.5f, 0.5f}, "off" + std::to_string(i)));
        }
    }
    RattingScript* rating = nullptr;
};

TEST_F(RatingTest, FacesLightUpToTheChosenOne) {
    // The index counts from zero and the chosen face is included: 2 lights faces 0, 1 and 2 and
    // leaves 3 and 4 unlit.
    rating->onEmojiClick(2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rating->emojiObject[i]->sprite, i <= 2 ? rating->emojiSpriteset[i] : rating->emojiSpriteoff[i]) << i;
    }
    // An index below the first face turns all five off, including the three lit just before.
    rating->onEmojiClick(-1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rating->emojiObject[i]->sprite, rating->emojiSpriteoff[i]);
}

TEST_F(RatingTest, YesOpensTheStorePageAndHides) {
    rating->onYesClick();
    EXPECT_FALSE(rating->gameObject()->activeSelf());
    ASSERT_FALSE(engine::Application::openedURLs().empty());
    EXPECT_EQ(engine::Application::openedURLs().back(), Settings::Global().GetString("links.storePage", ""));
    EXPECT_FALSE(LocalPlayer::willnotRate);
}

TEST_F(RatingTest, DontAskAgainIsRememberedOnDisk) {
    rating->onDontAskAgain();
    EXPECT_TRUE(LocalPlayer::willnotRate);
    EXPECT_FALSE(rating->gameObject()->activeSelf());
    // Reloading before the read means the answer has to come from the saved store, where the flag
    // is kept as the text "True".
    engine::PlayerPrefs::Reload();
    EXPECT_EQ(engine::PlayerPrefs::GetString("_willnotRate", ""), "True");
}

TEST_F(RatingTest, NoOnlyHides) {
    rating->onNoClick();
    EXPECT_FALSE(rating->gameObject()->activeSelf());
    EXPECT_TRUE(engine::Application::openedURLs().empty());
    EXPECT_FALSE(LocalPlayer::willnotRate);
}

// The looks at 0.9, 1.1, 1.6 and 2.1 s sit between the flips, away from the moments at which they
// happen.
TEST_F(ScreenComponentsTest, ABlinkingObjectFlipsUntilCancelled) {
    engine::GameObject* go = engine::GameObject::CreateUI("Blink");
    auto* blink = go->AddComponent<Blinkeobject>();
    harness_->RunFor(0.9);
    EXPECT_TRUE(go->activeSelf());
    harness_->RunFor(0.2);  // 1.1 s
    EXPECT_FALSE(go->activeSelf());
    harness_->RunFor(0.5);  // 1.6 s: back, though the object was hidden
    EXPECT_TRUE(go->activeSelf());
    harness_->RunFor(0.5);  // 2.1 s
    EXPECT_FALSE(go->activeSelf());
    // Cancelling does not bring the object back: it was hidden at 2.1 s and stays so.
    blink->cancleinvoke();
    harness_->RunFor(3.0);
    EXPECT_FALSE(go->activeSelf());
}

TEST_F(ScreenComponentsTest, BlinkingEndsWithTheObject) {
    engine::GameObject* go = engine::GameObject::CreateUI("Blink");
    go->AddComponent<Blinkeobject>();
    harness_->RunFor(1.2);
    // The count covers the whole engine, so exactly one means that the blink is the sole routine
    // running.
    EXPECT_EQ(engine::Engine::routineCount(), 1u);
    engine::Destroy(go);
    harness_->RunFor(2.0);  // the routine notices and ends, never touching the object
    EXPECT_EQ(engine::Engine::routineCount(), 0u);
}

}  // namespace
}  // namespace sicbo
