/*
 * Free functions that prepare a betting table and refresh its small displays; they keep no state
 * of their own. CollectChipBar maps the bar's children by name, and LabelChipButtons,
 * ShowSelectorAt and HideSelector find their objects in that map, so it has to be built first; a
 * name missing from it is passed over silently. The limit line and the sound picture are read from
 * GameVar and LocalPlayer at the moment of the call, so they must be shown again after those
 * values change.
 */
#include "table/table_setup.h"

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "tablegui/table_gui.h"

namespace sicbo::table_core {
namespace {

// The index is the slot, and LabelChipButtons takes its values in the same order: the third value
// labels chipHigh.
constexpr std::array<const char*, 4> kChipButtons{"chipLow", "chipMid", "chipHigh", "chip777"};

}  // namespace

const char* ChipButtonOfSlot(int slot) { return slot >= 0 && slot < 4 ? kChipButtons[static_cast<size_t>(slot)] : ""; }

int SlotOfChipButton(const std::string& name) {
    for (int slot = 0; slot < 4; ++slot)
        if (name == kChipButtons[static_cast<size_t>(slot)]) return slot;
    return -1;
}

Zarnix::Scripts::TableGUI* FindTableGUI(const char* who) {
    Zarnix::Scripts::TableGUI* gui = nullptr;
    if (engine::GameObject* table = engine::GameObject::FindWithTag("table"))
        gui = table->GetComponent<Zarnix::Scripts::TableGUI>();
    if (gui) {
        gui->InitilzeTableGUI();
    } else {
        engine::LogError(std::string(who) + ": no object tagged \"table\" with a TableGUI");
    }
    return gui;
}

ChipBarButtons CollectChipBar(engine::GameObject* bar, const std::function<void(const std::string&)>& onClick) {
    ChipBarButtons buttons;
    if (!bar) return buttons;
    for (engine::Transform* child : bar->transform()->children()) {
        engine::GameObject* go = child->gameObject();
        // The click handler copies this name and onClick, because it runs after this call's locals
        // and reference parameters are gone. If two children share a name the map keeps the later
        // one, though both report clicks.
        const std::string name = go->name;
        buttons[name] = go;
        if (name == "selector") continue;
        if (auto* button = go->GetComponent<engine::Button>())
            button->onClick.Subscribe([onClick, name] { onClick(name); });
    }
    return buttons;
}

void LabelChipButtons(const ChipBarButtons& buttons, const std::array<int64_t, 4>& values) {
    for (int slot = 0; slot < 4; ++slot) {
        auto it = buttons.find(ChipButtonOfSlot(slot));
        if (it == buttons.end() || !it->second) continue;
        if (auto* label = it->second->GetComponentInChildren<engine::Text>(true))
            label->text = CSharpExtensions::ToKMB(values[static_cast<size_t>(slot)]);
    }
}

void ShowSelectorAt(const ChipBarButtons& buttons, const std::string& chipButton) {
    auto selector = buttons.find("selector");
    if (selector == buttons.end() || !selector->second) return;
    // Shown before the chip is looked up, so an unknown chip name leaves the ring visible at its
    // last place.
    selector->second->SetActive(true);
    auto chip = buttons.find(chipButton);
    if (chip != buttons.end() && chip->second)
        selector->second->transform()->SetLocalPosition(chip->second->transform()->localPosition());
}

void HideSelector(const ChipBarButtons& buttons) {
    auto selector = buttons.find("selector");
    if (selector != buttons.end() && selector->second) selector->second->SetActive(false);
}

void ShowLimit(engine::Text* limitText) {
    if (limitText) limitText->text = "LIMIT : " + CSharpExtensions::ToKMB(GameVar::joinedUpperLimit);
}

void ShowSound(engine::Image* button, const std::shared_ptr<engine::Sprite>& on,
               const std::shared_ptr<engine::Sprite>& off) {
    if (button) button->sprite = LocalPlayer::sounds ? on : off;
}

void SwitchSound(engine::Image* button, const std::shared_ptr<engine::Sprite>& on,
                 const std::shared_ptr<engine::Sprite>& off) {
    // The switch turns over even without a button, and before ShowSound, which reads the new
    // value.
    LocalPlayer::sounds = !LocalPlayer::sounds;
    ShowSound(button, on, off);
}

}  // namespace sicbo::table_core
