#pragma once
// The history panel of one single-player visit: one entry per roll (newest on top, 19 kept),
// and the hot and cold numbers from the third roll on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class GameObject;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class SinglePlayerHistory3D : public engine::Behaviour {
public:
    static inline SinglePlayerHistory3D* Instance = nullptr;

    static constexpr int kHotColdFrom = 15;  // faces counted before hot and cold show (3 rolls)

    // Template of one entry: children "dice1".."dice3" (Image), "Roundtext", "roundtotal" (Text).
    engine::GameObject* duplicateHistory = nullptr;
    engine::GameObject* Scrollcontainer = nullptr;               // the list (newest is the first child)
    std::vector<engine::ObjectRef<engine::GameObject>> history;  // entries waiting for the list
    int32_t count = 1;                                           // label number of the next entry
    std::vector<int32_t> HotAndColdNo;
    engine::Text* HotNumber = nullptr;
    engine::Text* ColdNumber = nullptr;
    engine::GameObject* panel = nullptr;  // the panel itself (nullptr: this object)
    engine::GameObject* openArrow = nullptr;
    engine::GameObject* closeArrow = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void DuplicateHistoryObject(int32_t dice1, int32_t dice2, int32_t dice3);
    void SetDiceHistorySprite(int32_t dice1, int32_t dice2, int32_t dice3, engine::GameObject* obj);
    void addtoscroll();
    void Display();
    void Back();
    // Whether the panel is showing (the back key closes it before anything else).
    bool IsShown() const;

    // Entries in the list now, newest first.
    std::vector<engine::GameObject*> entries() const;
};

}  // namespace sicbo
