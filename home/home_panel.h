#pragma once
// A panel of the home scene: shown and hidden through Display()/Hide(), isActive while shown.
// The behaviour sits on an object that stays active; `panel` is what appears (its own object
// when unset), so the panel's reply handlers and timers outlive a hidden panel. Panels whose
// contents come later are plain HomePanels that open and close.
#include <string>

#include "engine/object.h"

namespace sicbo {

class HomePanel : public engine::Behaviour {
public:
    bool isActive = false;
    engine::GameObject* panel = nullptr;

    virtual void Display();
    virtual void Hide();
    // Whether the panel's object is showing now.
    bool showing() const;

protected:
    engine::GameObject* Root() const;
};

}  // namespace sicbo
