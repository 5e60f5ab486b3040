#pragma once
// The virtual buttons of the 3D table: a rectangle, a picture with a colour, state colours
// and the interactable switch. They are not UI controls; TableGUI tests touches against them.
#include <glm/glm.hpp>

#include <memory>
#include <string>

#include "engine/color.h"
#include "engine/event.h"
#include "tablegui/virtual_rect_transform.h"

namespace Zarnix::Scripts {

using VirtualColor = engine::Color;  // RGBA, 0..1

struct VirtualImage {
    std::string sprite;                          // picture name; empty: none
    VirtualColor Color{1.0f, 1.0f, 1.0f, 0.0f};  // the spot's highlight colour on the table
};

struct VirtualButton {
    enum class States { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    VirtualColor Normal{1.0f, 1.0f, 1.0f, 1.0f};
    VirtualColor Highlighted{0.96f, 0.96f, 0.96f, 1.0f};
    VirtualColor Pressed{0.78f, 0.78f, 0.78f, 1.0f};
    VirtualColor Selected{0.96f, 0.96f, 0.96f, 1.0f};
    VirtualColor Disabled{0.0f, 0.0f, 0.0f, 0.5f};

    const VirtualColor& ColorOf(States state) const;
};

class VirtualButtonObject : public std::enable_shared_from_this<VirtualButtonObject> {
public:
    VirtualRectTransform virtualRectTransform;
    VirtualImage virtualImage;
    Scripts::VirtualButton VirtualButton;

    bool Interactable() const { return interactable; }
    // Stores the value, then raises OnInteractableChanged, every time (also when unchanged).
    void Interactable(bool value);

    const std::string& name() const { return virtualRectTransform.name; }

    // One event for all buttons: (sender, button); both are the button that was set.
    static engine::Event<VirtualButtonObject*, VirtualButtonObject*> OnInteractableChanged;

private:
    bool interactable = true;
};

using VirtualButtonObjectPtr = std::shared_ptr<VirtualButtonObject>;

}  // namespace Zarnix::Scripts
