#pragma once
// Dialogs of the multiplayer table on top of the shell's pop-ups (through single/table_fx
// for sounds, toasts and questions).
#include <functional>
#include <string>

namespace sicbo::room_fx {

// A one-button dialog that stays until answered. onButton runs when its button is pressed;
// onGone whenever it goes (after the button, by the back key, with the scene). False when
// the scene has no pop-ups (nothing is shown, nothing runs).
bool ShowOneButtonDialog(const std::string& message, std::function<void()> onButton, std::function<void()> onGone = {});
// A dialog whose one button is the only way on: the back key does what the button does.
bool ShowFinalDialog(const std::string& message, std::function<void()> onButton);

}  // namespace sicbo::room_fx
