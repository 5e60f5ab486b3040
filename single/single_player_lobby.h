#pragma once
// The single-player lobby of the home scene: the eleven tables with their locks, and joining
// one (which opens the single-player scene).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/object.h"
#include "single/table_catalogue.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class SinglePlayerLobby : public engine::Behaviour {
public:
    static inline SinglePlayerLobby* instance = nullptr;

    bool isActive = false;
    // Load the splash first, which prepares the 3D table (on), or the table scene at once.
    bool InstantiatingTables = true;

    engine::GameObject* panel = nullptr;  // nullptr: this object
    engine::Text* balanceText = nullptr;
    // Lobby entries: the picture showing "on" or "off", and the two pictures.
    std::array<engine::Image*, SinglePlayerTables::kCount> tableImages{};
    std::shared_ptr<engine::Sprite> onSprite, offSprite;
    engine::GameObject* toastPanel = nullptr;  // the home scene's toast panel

    void Awake() override;
    void OnDestroy() override;

    void Display();
    void Hide();
    void updatesingleplayerlobby();
    void SetTableLocks();
    void TableJoinClick(int tableno);
    void onJoinTable(int tableno);
    // Buttons: "back", or "table0".."table10".
    void OnButtonClick(const std::string& btnName);

    // Whether lobby entry i shows its "on" picture.
    bool ShowsUnlocked(int tableno) const;

private:
    std::array<bool, SinglePlayerTables::kCount> unlockedShown_{};
};

}  // namespace sicbo
