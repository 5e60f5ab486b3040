#pragma once
// Puts the art painted by code into the engine's asset store, so scenes name it like any
// asset. Each is made when first loaded. References:
//   "dice/atlas" (Texture2D, the die mesh's six faces)   "dice/1" ... "dice/6" (Sprite)
//   "chips/<value>" (Sprite, e.g. "chips/500"; its texture is the 3D chip's top as well)
//   "avatars/0" ... (Sprite)                              "icons/<name>" (Sprite, see IconName)
//   "ui/white", "ui/circle", "ui/panel" (9-slice), "ui/panel_outline" (9-slice), "ui/button" (9-slice)
//   "mesh/die", "mesh/chip" (Mesh: a die of edge 1 and a chip of radius 1 and height 0.1;
//   scale them in the scene)
#include <string>

namespace render {

// With room, also the room's art: "mesh/floor", "room/wood", "room/leather", "mesh/rail",
// "mesh/table_body" (the scene builders dress the table and the floor in them where they are
// registered, and keep plain boxes otherwise).
void RegisterPaintedAssets(bool room = true);
// "felt/<name>" from a layout file (Texture2D of pixelWidth); false when the file is unusable.
bool RegisterFeltAsset(const std::string& reference, const std::string& layoutPath, int pixelWidth = 2048);
// The chip values the sprites are registered for (every table's chips).
const int64_t* ChipValues(int* count);

}  // namespace render
