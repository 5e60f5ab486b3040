#pragma once
// The provisional home screen's header: the player's name, level and balance, kept current
// every frame. The full home scene replaces this.
#include "engine/object.h"

namespace engine {
class Text;
}

namespace sicbo {
class SinglePlayerLobby;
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

// The home screen's back key (Escape), every frame: an open single-player lobby is closed as
// its BACK button does; with no panel open it plays "close_button_sound" and asks whether to
// quit. Yes stores "0" under "firststart" and quits the game; no does nothing. The question
// stays until answered, and an open dialog takes the key before this sees it.
class ProvisionalHomeBackKey : public engine::Behaviour {
public:
    SinglePlayerLobby* lobby = nullptr;

    void Update() override;
    void goBack();
};

}  // namespace sicbo::scenes
