/*
 * Checks the pop-ups that GeneralFX puts on a canvas: dialogs with buttons, toasts and banners. A
 * test opens one through a Show method, clicks a button or lets harness time pass, and then reads
 * the child counts, texts and recorded sounds. The yes and no actions write to one shared list, so
 * its contents show which of them ran and in what order. After a click the tests run a frame
 * before they count what is left. Lifetimes are checked just before and just after the moment they
 * should end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "player/local_player.h"
#include "shell/exit_dialog.h"
#include "shell/general_fx.h"
#include "shell/popup_templates.h"
#include "tests/shell/shell_fixture.h"

namespace sicbo {
namespace {

class DialogsTest : public testing::ShellTest {
protected:
    // The base set-up comes first and the canvas exists before the GeneralFX. Sounds are switched
    // on because effects stay silent otherwise and every play count would be 0. The records are
    // cleared last, so counts start from zero whatever the building steps played.
    void SetUp() override {
        ShellTest::SetUp();
        LocalPlayer::sounds = true;
        canvas = MakeCanvas();
        fx = MakeFX();
        audio().ClearRecords();
    }

    // The dialog on top of the canvas (nullptr when none is open).
    ExitDialog* TopDialog() const {
        // Only the last child is looked at: with a panel and then a dialog, n is 2 and child 1 is
        // read. Something added to the canvas after a dialog would keep this helper from finding
        // it.
        const int n = canvas->transform()->childCount();
        if (n == 0) return nullptr;
        return canvas->transform()->GetChild(n - 1)->gameObject()->GetComponent<ExitDialog>();
    }
    // Searches for the component instead of counting children, so a plain panel on the canvas adds
    // nothing.
    int DialogCount() const { return static_cast<int>(canvas->GetComponentsInChildren<ExitDialog>().size()); }
    // Children go by position in the template: 0 holds the message, 1 and 2 are the button pair
    // with "no" at 2, and 3 is the single button. Reordering the template breaks these tests.
    static engine::GameObject* Child(ExitDialog* d, int i) {
        return d->gameObject()->transform()->GetChild(i)->gameObject();
    }

    engine::GameObject* canvas = nullptr;
    GeneralFX* fx = nullptr;
    // gtest builds a new fixture object for each test, so this list starts empty every time.
    std::vector<std::string> calls;
    GeneralFX::Action Yes() {
        return [this] { calls.push_back("yes"); };
    }
    GeneralFX::Action No() {
        return [this] { calls.push_back("no"); };
    }
};

TEST_F(DialogsTest, ADialogOpensOnTopOfTheCanvasWithItsMessage) {
    // A sibling made first, so that being on top means being the last of two children and not just
    // the only one.
    engine::GameObject::CreateUI("Panel", canvas);
    fx->ShowDialog("Not enough chips", Yes(), No());
    ExitDialog* dialog = TopDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ChildText(dialog->gameObject(), 0)->text, "Not enough chips");
    EXPECT_EQ(dialog->gameObject()->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(audio().PlayCount("popup"), 1);
    // Two buttons, no single one.
    EXPECT_TRUE(Child(dialog, 1)->activeSelf());
    EXPECT_TRUE(Child(dialog, 2)->activeSelf());
    EXPECT_FALSE(Child(dialog, 3)->activeSelf());
}

TEST_F(DialogsTest, WithoutANoActionTheDialogHasOneButtonWhereYesWas) {
    // Leaving out the third argument is what selects the one-button layout.
    fx->ShowDialog("Welcome", Yes());
    ExitDialog* dialog = TopDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(Child(dialog, 1)->activeSelf());
    EXPECT_FALSE(Child(dialog, 2)->activeSelf());
    EXPECT_TRUE(Child(dialog, 3)->activeSelf());
    // The pair is hidden but keeps its position, so the single button can be compared with it:
    // centred, at the same height.
    const glm::vec3 single = Child(dialog, 3)->transform()->localPosition();
    EXPECT_EQ(single.x, 0.0f);
    EXPECT_EQ(single.y, Child(dialog, 1)->transform()->localPosition().y);
    // The single button is the yes-action.
    Child(dialog, 3)->GetComponent<engine::Button>()->Click();
    harness_->Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"yes"});
    EXPECT_EQ(DialogCount(), 0);
}

TEST_F(DialogsTest, ATimedDialogEndsAfterFourSecondsAndRunsTheNoAction) {
    // Without the fourth argument the dialog is timed; the tests that pass true there need it to
    // stay open.
    fx->ShowDialog("Try again later", Yes(), No());
    // 3.9 s and then 4.1 s in total bracket the four seconds, which leaves room for the length of
    // a frame.
    harness_->RunFor(3.9);
    EXPECT_EQ(DialogCount(), 1);
    EXPECT_TRUE(calls.empty());
    harness_->RunFor(0.2);
    EXPECT_EQ(DialogCount(), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    EXPECT_EQ(audio().PlayCount("close_button_sound"), 1);
}

// The no-action belongs to the end of the dialog, not to the "no" button, so a click on yes runs
// both. Whoever passes a no-action must expect it to run after the yes-action too.
TEST_F(DialogsTest, YesRunsTheYesActionThenTheNoActionWhenDestroyed) {
    fx->ShowDialog("Leave the table?", Yes(), No(), true);
    // Opening has already played "popup"; without this the exact list of sounds below would not
    // match.
    audio().ClearRecords();
    TopDialog()->OnButtonClick("yes");
    harness_->Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"yes", "no"}));
    EXPECT_EQ(audio().played(), (std::vector<std::string>{"click_button_sound", "close_button_sound"}));
    EXPECT_EQ(DialogCount(), 0);
}

// The button and the destruction must not each run the action: one entry in the list, not two.
TEST_F(DialogsTest, NoRunsTheNoActionOnce) {
    fx->ShowDialog("Leave the table?", Yes(), No(), true);
    Child(TopDialog(), 2)->GetComponent<engine::Button>()->Click();
    harness_->Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    EXPECT_EQ(audio().PlayCount("close_button_sound"), 1);
    EXPECT_EQ(DialogCount(), 0);
}

// The back key closes the front-most dialog only, as its "no" does (a one-button dialog goes
// without its yes-action); a press beside the dialog closes nothing.
TEST_F(DialogsTest, TheBackKeyClosesTheFrontDialogAsNoDoes) {
    // The lower dialog has a yes-action but no no-action, so a "yes" in the list would show that
    // the back key pressed its single button.
    fx->ShowDialog("Low balance", Yes(), nullptr, true);
    fx->ShowDialog("Leave the table?", Yes(), No(), true);
    harness_->Tap({5.0f, 5.0f});
    EXPECT_EQ(DialogCount(), 2);
    harness_->PressKey(engine::KeyCode::Escape);
    harness_->Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
    EXPECT_EQ(audio().PlayCount("close_button_sound"), 1);
    // ASSERT, because the next line follows the pointer to the remaining dialog.
    ASSERT_EQ(DialogCount(), 1);
    EXPECT_EQ(Child(TopDialog(), 0)->GetComponentInChildren<engine::Text>(true)->text, "Low balance");
    harness_->PressKey(engine::KeyCode::Escape);
    harness_->Frame();
    EXPECT_EQ(DialogCount(), 0);
    EXPECT_EQ(calls, std::vector<std::string>{"no"}) << "the back key ran a one-button dialog's yes-action";
}

// The match is exact and case-sensitive: "Yes" and "NO" count as unknown. The ten seconds also
// show that a dialog opened with true has no four-second end.
TEST_F(DialogsTest, OtherButtonTextsDoNothing) {
    fx->ShowDialog("Leave the table?", Yes(), No(), true);
    for (const char* btn : {"Yes", "NO", "", "ok", "cancel"}) TopDialog()->OnButtonClick(btn);
    harness_->RunFor(10.0);
    EXPECT_EQ(DialogCount(), 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(audio().PlayCount("click_button_sound"), 0);
}

TEST_F(DialogsTest, EmptyActionsStillCloseTheDialog) {
    // With both actions empty, neither the click nor the destruction has anything to call, yet the
    // dialog must still go.
    fx->ShowDialog("Nothing to do", nullptr, nullptr, true);
    TopDialog()->OnButtonClick("yes");
    harness_->Frame();
    EXPECT_EQ(DialogCount(), 0);
    EXPECT_EQ(audio().PlayCount("click_button_sound"), 0);  // the sound goes with an action
}

// Two ways to the same result: the separate method and the fourth argument. Twelve seconds is well
// past the lifetime of any timed dialog tested here.
TEST_F(DialogsTest, NonDestroyDialogsStay) {
    fx->ShowNonDestroyDialog("Stay", Yes(), No());
    fx->ShowDialog("Stay too", Yes(), No(), true);
    harness_->RunFor(12.0);
    EXPECT_EQ(DialogCount(), 2);
}

TEST_F(DialogsTest, TheAdDialogUsesItsOwnTemplate) {
    engine::GameObject* plain = fx->popDialog;
    // With the ordinary template gone, a dialog can only come from the one that the fifth argument
    // selects.
    fx->popDialog = nullptr;  // would log and show nothing
    fx->ShowDialog("Watch a video?", Yes(), No(), false, true);
    EXPECT_EQ(DialogCount(), 1);
    fx->popDialog = plain;
}

TEST_F(DialogsTest, StaticAndFacebookDialogs) {
    fx->ShowStaticDialog(Yes(), No());
    EXPECT_EQ(ChildText(TopDialog()->gameObject(), 0)->text, kExitQuestion);
    // Gone by 4.1 s, while the Facebook dialog below lasts to between 6.9 and 7.1 s.
    harness_->RunFor(4.1);
    EXPECT_EQ(DialogCount(), 0);

    fx->ShowFacebookDialog("Log in with Facebook", Yes());
    EXPECT_EQ(ChildText(TopDialog()->gameObject(), 0)->text, "Log in with Facebook");
    harness_->RunFor(6.9);
    EXPECT_EQ(DialogCount(), 1);
    harness_->RunFor(0.2);
    EXPECT_EQ(DialogCount(), 0);
}

TEST_F(DialogsTest, ASceneChangeEndsTheDialogAndRunsTheNoAction) {
    // The builder is empty, so the new scene adds nothing that could affect the result.
    engine::SceneManager::RegisterScene("Other", [] {});
    fx->ShowDialog("Leave?", Yes(), No(), true);
    // Nobody clicks here: the dialog goes with its scene, and that destruction alone runs the
    // no-action.
    engine::SceneManager::LoadScene("Other");
    harness_->Frame();
    EXPECT_EQ(calls, std::vector<std::string>{"no"});
}

// ---- toasts and banners ----

TEST_F(DialogsTest, AToastShowsItsMessageInThePanelForItsDuration) {
    engine::GameObject* panel = engine::GameObject::CreateUI("ToastPanel", canvas);
    fx->ShowToast("Bet limit reached", 2.0f, panel);
    ASSERT_EQ(panel->transform()->childCount(), 1);
    engine::GameObject* toast = panel->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(ChildText(toast, 0)->text, "Bet limit reached");
    EXPECT_EQ(toast->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(audio().PlayCount("popup"), 1);

    fx->ShowToast("Second", 2.0f, panel);  // toasts do not queue
    EXPECT_EQ(panel->transform()->childCount(), 2);
    // Each toast has its own timer from the moment it is shown. Both are there at 1.9 s and gone
    // at 2.1 s; a queue would have kept the second until about 4 s.
    harness_->RunFor(1.9);
    EXPECT_EQ(panel->transform()->childCount(), 2);
    harness_->RunFor(0.2);
    EXPECT_EQ(panel->transform()->childCount(), 0);
}

TEST_F(DialogsTest, LevelUpBannerShowsLevelAndBonusWithItsOwnSound) {
    engine::GameObject* panel = engine::GameObject::CreateUI("Panel", canvas);
    // The bonus is passed first and the level second, but the banner's children hold them the
    // other way round. The "+$" is added by the banner.
    fx->ShowLvlUpPop("5K", "12", panel);
    engine::GameObject* pop = panel->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(ChildText(pop, 0)->text, "12");
    EXPECT_EQ(ChildText(pop, 1)->text, "+$5K");
    EXPECT_EQ(audio().played(), std::vector<std::string>{"level_up_sound"});
    harness_->RunFor(3.1);
    EXPECT_EQ(panel->transform()->childCount(), 0);
}

// For each banner the lifetime is tested 0.1 s to either side: the reward banner of 4.5 s is still
// there at 4.4 s and gone at 4.6 s. The popups column is the expected count of the "popup" sound,
// which the reward banner does not play.
TEST_F(DialogsTest, BannerLifetimesAndSounds) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject*)> show;
        double seconds;
        int popups;
    };
    const std::vector<Case> cases = {
        {"reward", [this](engine::GameObject* p) { fx->ShowRewarCompletePop(p, "Reach level 5"); }, 4.5, 0},
        {"unlock", [this](engine::GameObject* p) { fx->ShowLvlUnlockpop(p); }, 4.0, 1},
        {"no internet", [this](engine::GameObject* p) { fx->ShowNoInternetPopUp(p); }, 4.0, 1},
    };
    for (const auto& c : cases) {
        audio().ClearRecords();
        engine::GameObject* panel = engine::GameObject::CreateUI("Panel", canvas);
        c.show(panel);
        EXPECT_EQ(panel->transform()->childCount(), 1) << c.what;
        EXPECT_EQ(audio().PlayCount("popup"), c.popups) << c.what;
        harness_->RunFor(c.seconds - 0.1);
        EXPECT_EQ(panel->transform()->childCount(), 1) << c.what;
        harness_->RunFor(0.2);
        EXPECT_EQ(panel->transform()->childCount(), 0) << c.what;
    }
}

TEST_F(DialogsTest, TheRewardBannerCarriesItsMessage) {
    engine::GameObject* panel = engine::GameObject::CreateUI("Panel", canvas);
    fx->ShowRewarCompletePop(panel, "Play for 25 rounds");
    EXPECT_EQ(ChildText(panel->transform()->GetChild(0)->gameObject(), 0)->text, "Play for 25 rounds");
}

TEST_F(DialogsTest, TheNoInternetPopUpCanBeDismissed) {
    engine::GameObject* panel = engine::GameObject::CreateUI("Panel", canvas);
    fx->ShowNoInternetPopUp(panel);
    engine::GameObject* pop = panel->transform()->GetChild(0)->gameObject();
    // The button is found by name, so the template's child has to stay "Dismiss".
    pop->transform()->Find("Dismiss")->gameObject()->GetComponent<engine::Button>()->Click();
    harness_->Frame();
    EXPECT_EQ(panel->transform()->childCount(), 0);
}

TEST_F(DialogsTest, AMissingTemplateIsLoggedNotFatal) {
    // The templates are plain fields that may be null. A toast without one must return before it
    // plays its sound, so the count stays 0.
    fx->popToast = nullptr;
    fx->ShowToast("x", 2.0f, canvas);
    fx->lvlUpPop = nullptr;
    fx->ShowLvlUpPop("1", "2", canvas);
    EXPECT_EQ(audio().PlayCount("popup"), 0);
}

}  // namespace
}  // namespace sicbo
