#pragma once
// What lies over the felt's spots, drawn with the felt in the 3D pass: each spot's image
// colour (the single-player table's highlight colour, which the win blink switches), then
// every image under the reference rectangle (the touch highlights and the disabled overlays
// TableGUI makes), in hierarchy order. Chips and dice in front of them hide them, as they
// hide the painted felt.
//
// TableGUI composes them from that state every frame (LateUpdate, after the routines that
// blink and fade) into one mesh under the reference rectangle, just above the painted cloth;
// the reference rectangle's own canvas is not drawn by the screen pass (CreateFeltReference).
// Colours only: a picture on a spot or an overlay is not drawn.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"

namespace engine {
class GameObject;
class Mesh;
}  // namespace engine

namespace Zarnix::Scripts {

class TableGUIScriptableObject;

struct FeltOverlayQuad {
    glm::vec2 corners[4];  // reference space: lower left, upper left, upper right, lower right
    engine::Color colour;

    bool operator==(const FeltOverlayQuad& o) const;
};

// Heights over the reference rectangle's plane, in reference units (0.001 world units): the
// painted cloth the scenes lay on it, then the overlays, both under the top of a chip lying
// on the felt (a chip 2 units thick is centred on the plane, so its top is 1 unit up).
inline constexpr float kFeltClothLift = 0.6f;
inline constexpr float kFeltOverlayLift = 0.8f;
// Name of the overlay layer's object under the reference rectangle.
inline constexpr const char* kFeltOverlayLayerName = "FeltOverlays";

// The quads that show now, bottom first; nothing fully transparent, nothing inactive.
std::vector<FeltOverlayQuad> ComposeFeltOverlays(const TableGUIScriptableObject* layout,
                                                 const engine::GameObject* reference);

// The quads as one mesh in the reference rectangle's plane (facing +z, vertex colours).
void FillFeltOverlayMesh(engine::Mesh& mesh, const std::vector<FeltOverlayQuad>& quads);

}  // namespace Zarnix::Scripts
