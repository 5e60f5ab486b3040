#pragma once
// The provisional home screen's header: the player's name, level and balance, kept current
// every frame. The full home scene replaces this.
#include "engine/object.h"

namespace engine {
class Text;
}

namespace sicbo::scenes {

class ProvisionalHomeHeader : public engine::Behaviour {
public:
    engine::Text* nameText = nullptr;
    engine::Text* levelText = nullptr;
    engine::Text* balanceText = nullptr;

    // Coming back from a table clears the flag that says so (as the home scene does).
    void Start() override;
    void Update() override;
};

}  // namespace sicbo::scenes
