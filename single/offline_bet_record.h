#pragma once
// One place of the single-player table: a bet spot, or one of the special positions
// ("stack", "player", "chips") that move chips and values around but take no stakes.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "table/chip_pile.h"
#include "tablegui/virtual_button.h"

namespace sicbo {

struct OfflineSicbo3DBetStruct : table_core::ChipPile {
    std::string name;
    int64_t betValue = 0;
    // The layout's button of the spot; its image colour is the spot's highlight colour.
    Zarnix::Scripts::VirtualButtonObjectPtr lineButton;
    engine::ObjectRef<engine::GameObject> betDisplayBox;  // stake label above the pile

    int pileCount() const { return static_cast<int>(chips.size()); }
};

}  // namespace sicbo
