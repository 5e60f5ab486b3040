#pragma once
// The home scene's pictures, painted by code (the same headless and on screen): framed felt
// panels with a gold rim, glossy buttons in the casino's colours, and a chip.
#include <memory>

#include "engine/color.h"

namespace engine {
class Sprite;
}

namespace sicbo::scenes::home_art {

// A rounded panel (9-slice, border 24): fill with a gold rim.
std::shared_ptr<engine::Sprite> FramedPanel(engine::Color fill, engine::Color rim);
// A glossy rounded button (9-slice, border 20) in one colour, rimmed in gold.
std::shared_ptr<engine::Sprite> GlossButton(engine::Color fill);
// A casino chip: coloured disc, white edge stripes, gold centre.
std::shared_ptr<engine::Sprite> Chip(engine::Color colour);

inline const engine::Color kFelt = engine::Color::Bytes(14, 92, 52);
inline const engine::Color kDarkFelt = engine::Color::Bytes(8, 52, 30);
inline const engine::Color kGold = engine::Color::Bytes(226, 184, 82);
inline const engine::Color kDeepRed = engine::Color::Bytes(150, 24, 32);
inline const engine::Color kWood = engine::Color::Bytes(70, 36, 18);

}  // namespace sicbo::scenes::home_art
