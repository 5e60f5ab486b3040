#pragma once
// The history panel of one single-player visit: one entry per roll (newest on top, 19 kept),
// and the hot and cold numbers from the third roll on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "table/roll_history.h"

namespace engine {
class GameObject;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

class SinglePlayerHistory3D : public engine::Behaviour, public table_core::RollHistory {
public:
    static inline SinglePlayerHistory3D* Instance = nullptr;

    // The entries, hot and cold numbers and the panel: table_core::RollHistory.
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

protected:
    engine::GameObject* HistoryObject() const override { return gameObject(); }
};

}  // namespace sicbo
