#pragma once
// Marks an object as one of a screen's panels (a lobby, a pop-up, a loading bar), so a
// scripted driver can say which panels are open: a marked object is open while it is active
// in the hierarchy; its name is the panel's name.
#include "engine/object.h"

namespace engine {
class Text;
}

namespace sicbo {

class ScreenPanel : public engine::Behaviour {};

// Marks a screen's header: what it shows of the profile.
class ScreenHeader : public engine::Behaviour {
public:
    engine::Text* nameText = nullptr;
    engine::Text* balanceText = nullptr;
    engine::Text* levelText = nullptr;
};

}  // namespace sicbo
