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

    // As the home scene does on every start: the platform name for the web API, one session
    // upload, and coming back from a table clears the flag that says so.
    void Start() override;
    void Update() override;
};

}  // namespace sicbo::scenes
