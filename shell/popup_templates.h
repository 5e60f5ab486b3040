#pragma once
// The pop-up templates of GeneralFX, built by code (the game ships no art). They live under
// the engine's hidden template holder, are built once, and are copied for every showing.
// Children by position:
//   dialogs (popDialog, popAdDialog, StaticDialogpop, FacebookPop): ExitDialog on the root;
//       0 "Message" text, 1 "Yes" button, 2 "No" button, 3 "Ok" single button (hidden)
//   popToast: 0 "Message" text
//   Nointernetpop: NointernetDismiss on the root; 0 "Message" text, 1 "Dismiss" button
//   lvlUnlockpop: 0 "Message" text
//   lvlUpPop: 0 "Level" text, 1 "Bonus" text
//   RewardPop: 0 "Message" text
//   NameeditPop: NameEditPop on the root; 0 "Title" text, 1 "PlayerImage", 2 "EditImage"
//       button, 3 "NameInput" input field, 4 "Submit" and 5 "Ignore" buttons, 6 the chooser
//       "AvatrSelectPanel" (hidden: "selector", then "Avatar0".."Avatar6")
//   MoreGamespop: MoreGamesPop on the root; 0 "Title" text, then one button per sibling app
//       (named by its key in "links.siblingApps"), then "ok"
#include "engine/object.h"

namespace sicbo {

struct PopupTemplates {
    engine::GameObject* popDialog = nullptr;
    engine::GameObject* popAdDialog = nullptr;
    engine::GameObject* popToast = nullptr;
    engine::GameObject* StaticDialogpop = nullptr;
    engine::GameObject* Nointernetpop = nullptr;
    engine::GameObject* lvlUnlockpop = nullptr;
    engine::GameObject* lvlUpPop = nullptr;
    engine::GameObject* FacebookPop = nullptr;
    engine::GameObject* RewardPop = nullptr;
    engine::GameObject* NameeditPop = nullptr;
    engine::GameObject* MoreGamespop = nullptr;

    // Builds the templates (or finds the ones built before).
    static PopupTemplates Get();
};

// Moves a pop-up copy onto the scene's first canvas, at its centre, in front of everything.
void OnTopOfCanvas(engine::GameObject* pop);

// The fixed question of the exit dialog template.
inline constexpr const char* kExitQuestion = "Do you really want to leave the game?";

}  // namespace sicbo
