/*
 * Drives a dialog from button taps, the back key or its destruction to the callbacks its opener
 * supplied. Awake puts it on top of the canvas and wires the buttons to OnButtonClick, which runs
 * the matching action and then destroys the object. OnDestroy runs the no-action if it has not run
 * yet, so it follows a "yes" as well. The flag noActionDone_ links the two and keeps that action
 * from running twice.
 */
#include "shell/exit_dialog.h"

#include "engine/ui.h"
#include "player/game_var.h"
#include "shell/general_fx.h"

namespace sicbo {
namespace {

engine::GameObject* Child(engine::GameObject* root, int index) {
    engine::Transform* t = root->transform()->GetChild(index);
    return t ? t->gameObject() : nullptr;
}

void PlaySound(const char* clip) {
    if (GeneralFX::instance) GeneralFX::instance->PlayClip(clip);
}

}  // namespace

void ExitDialog::Awake() {
    // Dialogs draw above everything: last child of the canvas.
    if (engine::GameObject* canvas = engine::GameObject::FindWithTag("canvas")) {
        engine::Transform* t = gameObject()->transform();
        t->SetParent(canvas->transform(), false);
        t->SetLocalPosition({0.0f, 0.0f, 0.0f});
        t->SetAsLastSibling();
    } else {
        GameVar::LogString("dialog: no object tagged \"canvas\" in the scene");
    }
    WireButton(1, "yes");
    WireButton(2, "no");
    // The single button reports "yes" too, so both layouts share one path through OnButtonClick.
    WireButton(3, "yes");
}

// The lambda keeps the btn pointer and not a copy of the text, so callers must pass a string that
// outlives the dialog, such as a literal.
void ExitDialog::WireButton(int child, const char* btn) {
    engine::GameObject* go = Child(gameObject(), child);
    if (!go) return;
    if (auto* button = go->GetComponent<engine::Button>()) {
        button->onClick.Subscribe([this, btn] { OnButtonClick(btn); });
    }
}

void ExitDialog::SetCallbacks(std::function<void()> yes) {
    onYesClicked = std::move(yes);
    // With no no-action set, the back key and OnDestroy end the dialog without calling anything.
    onNoClicked = nullptr;
    engine::GameObject* yesButton = Child(gameObject(), 1);
    engine::GameObject* noButton = Child(gameObject(), 2);
    engine::GameObject* single = Child(gameObject(), 3);
    if (yesButton) yesButton->SetActive(false);
    if (noButton) noButton->SetActive(false);
    if (single) {
        single->SetActive(true);
        // Only the height is taken from the "yes" button: with "yes" at (-120, -80) the single
        // button lands at (0, -80) and keeps its own z.
        const float y = yesButton ? yesButton->transform()->localPosition().y : 0.0f;
        single->transform()->SetLocalPosition({0.0f, y, single->transform()->localPosition().z});
    }
}

void ExitDialog::SetCallbacks(std::function<void()> yes, std::function<void()> no) {
    onYesClicked = std::move(yes);
    onNoClicked = std::move(no);
}

void ExitDialog::OnButtonClick(std::string_view btn) {
    if (!gameObject()->alive()) return;  // a second tap while the dialog is already going
    const bool no = btn == "no";
    if (!no && btn != "yes") return;
    const std::function<void()>& action = no ? onNoClicked : onYesClicked;
    if (action) {
        // A copy: the action may replace the callbacks or end the dialog.
        std::function<void()> run = action;
        // Set before the action runs, so that if the action itself leads to OnDestroy, the
        // no-action is not started again.
        if (no) noActionDone_ = true;
        run();
        PlaySound(no ? "close_button_sound" : "click_button_sound");
    }
    // Reached with or without an action, so a button with no callback still closes the dialog.
    engine::Destroy(gameObject());
}

void ExitDialog::OnBackKey() { OnButtonClick("no"); }

void ExitDialog::OnDestroy() {
    // The "no" button has already run the no-action; it runs once per dialog.
    if (onNoClicked && !noActionDone_) {
        noActionDone_ = true;
        std::function<void()> run = onNoClicked;
        run();
        PlaySound("close_button_sound");
    }
}

}  // namespace sicbo
