#pragma once
// One place of the single-player table: a bet spot, or one of the special positions
// ("stack", "player", "chips") that move chips and values around but take no stakes.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "tablegui/virtual_button.h"

namespace sicbo {

struct OfflineSicbo3DBetStruct {
    std::string name;
    int64_t betValue = 0;
    // The layout's button of the spot; its image colour is the spot's highlight colour.
    Zarnix::Scripts::VirtualButtonObjectPtr lineButton;
    glm::vec3 linePosition{0.0f};  // world; the pile's foot
    std::vector<engine::ObjectRef<engine::GameObject>> chips;
    engine::ObjectRef<engine::GameObject> betDisplayBox;  // stake label above the pile

    int pileCount() const { return static_cast<int>(chips.size()); }
};

}  // namespace sicbo
