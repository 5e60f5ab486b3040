/*
 * Opens one-button dialogs through GeneralFX and finds the new one by comparing the ExitDialog
 * objects before and after, so that a callback can be hooked to its going away.
 */
#include "multi/room_fx.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "player/game_var.h"
#include "shell/exit_dialog.h"
#include "shell/general_fx.h"

namespace sicbo::room_fx {

bool ShowOneButtonDialog(const std::string& message, std::function<void()> onButton, std::function<void()> onGone) {
    GameVar::LogString("Dialog: " + message);
    GeneralFX* fx = GeneralFX::instance;
    if (!fx) return false;
    const std::vector<ExitDialog*> before = engine::FindObjectsOfType<ExitDialog>();
    fx->ShowNonDestroyDialog(message, std::move(onButton));
    for (ExitDialog* dialog : engine::FindObjectsOfType<ExitDialog>()) {
        if (std::find(before.begin(), before.end(), dialog) != before.end()) continue;
        if (onGone) dialog->onNoClicked = std::move(onGone);
        return true;
    }
    return true;
}

bool ShowFinalDialog(const std::string& message, std::function<void()> onButton) {
    // Both copies of act share this flag, so a button press followed by the dialog going away runs
    // onButton once. It is set before the call, so a nested run returns at once.
    auto done = std::make_shared<bool>(false);
    auto act = [done, onButton = std::move(onButton)] {
        if (*done) return;
        *done = true;
        if (onButton) onButton();
    };
    // The dialog also goes with the scene it leaves; what it leads to then has happened.
    return ShowOneButtonDialog(message, act, act);
}

}  // namespace sicbo::room_fx
