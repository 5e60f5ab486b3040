#pragma once
// The button behaviour of every dialog. Children by position: 0 the message text, 1 "yes",
// 2 "no", 3 a single confirmation button (shown in single-button mode).
//
// Whatever ends the dialog (a button, the back key, its timer, a scene change), the no-action
// runs then: callers use it to release their guard against a second dialog.
//
// A dialog is modal (engine::Modal): while it is open nothing behind it takes a tap, a key or a
// touch on the felt, and the back key closes it as its "no" does (a single-button dialog is
// closed without its yes-action).
#include <functional>
#include <string_view>

#include "engine/ui.h"

namespace sicbo {

class ExitDialog : public engine::Modal {
public:
    std::function<void()> onYesClicked;
    std::function<void()> onNoClicked;

    // Single-button mode: only the yes-action, on child 3 placed where "yes" was.
    void SetCallbacks(std::function<void()> yes);
    // Two-button mode: the layout stays as built.
    void SetCallbacks(std::function<void()> yes, std::function<void()> no);
    // "yes" or "no"; any other text does nothing.
    void OnButtonClick(std::string_view btn);

    void Awake() override;
    void OnDestroy() override;
    void OnBackKey() override;

private:
    void WireButton(int child, const char* btn);
    bool noActionDone_ = false;
};

}  // namespace sicbo
