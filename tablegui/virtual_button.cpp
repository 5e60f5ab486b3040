/*
 * Picks a state's colour and announces each write of the interactable switch on one event shared
 * by all buttons.
 */
#include "tablegui/virtual_button.h"

namespace Zarnix::Scripts {

engine::Event<VirtualButtonObject*, VirtualButtonObject*> VirtualButtonObject::OnInteractableChanged;

const VirtualColor& VirtualButton::ColorOf(States state) const {
    switch (state) {
        case States::Highlighted: return Highlighted;
        case States::Pressed: return Pressed;
        case States::Selected: return Selected;
        case States::Disabled: return Disabled;
        case States::Normal: break;
    }
    return Normal;
}

void VirtualButtonObject::Interactable(bool value) {
    // Stored first, so handlers that read Interactable() already see the new value.
    interactable = value;
    OnInteractableChanged.Invoke(this, this);
}

}  // namespace Zarnix::Scripts
