#pragma once
// The set-up both betting tables start with: the hit-tested table of the scene, the chip bar's
// buttons (the four chips "chipLow" .. "chip777", the actions, the "selector" ring over the
// selected chip), the limit line and the sound button.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace Zarnix::Scripts {
class TableGUI;
}

namespace sicbo::table_core {

using ChipBarButtons = std::map<std::string, engine::GameObject*>;

// The chip button of slot 0..3; "" for another slot.
const char* ChipButtonOfSlot(int slot);
// The slot 0..3 of a chip button; -1 for another name.
int SlotOfChipButton(const std::string& name);

// The scene's object tagged "table" with its TableGUI, initialised; nullptr (and an error
// naming `who`) without one.
Zarnix::Scripts::TableGUI* FindTableGUI(const char* who);
// Every child of the bar by name; a click on any of them but the selector goes to onClick.
ChipBarButtons CollectChipBar(engine::GameObject* bar, const std::function<void(const std::string&)>& onClick);
// The four chip buttons' labels (short amounts).
void LabelChipButtons(const ChipBarButtons& buttons, const std::array<int64_t, 4>& values);
// The selector ring shown over a chip button, or hidden (clear mode).
void ShowSelectorAt(const ChipBarButtons& buttons, const std::string& chipButton);
void HideSelector(const ChipBarButtons& buttons);
// "LIMIT : <the joined table's limit>".
void ShowLimit(engine::Text* limitText);
// The sound button's picture for the player's sound switch; SwitchSound turns it over.
void ShowSound(engine::Image* button, const std::shared_ptr<engine::Sprite>& on,
               const std::shared_ptr<engine::Sprite>& off);
void SwitchSound(engine::Image* button, const std::shared_ptr<engine::Sprite>& on,
                 const std::shared_ptr<engine::Sprite>& off);

}  // namespace sicbo::table_core
