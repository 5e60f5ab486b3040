#pragma once
// Meshes of the table's things, built by code (the engine's Mesh, so a MeshRenderer holds them).
// All are centred at the origin, y up, with outward counter-clockwise triangles.
#include <memory>

#include <glm/glm.hpp>
#include <vector>

namespace engine {
class Mesh;
}

namespace render {

// A die: a cube of edge `size` with rounded edges (radius = roundness × size). Its UVs read
// the 3 × 2 atlas of PaintDiceAtlas; the faces lie so that opposite sides add up to seven:
//   1 on +y (up), 6 on -y, 2 on +z (towards the player), 5 on -z, 3 on +x, 4 on -x.
std::shared_ptr<engine::Mesh> DieMesh(float size, float roundness = 0.14f, int segments = 3);
// The side a face lies on (unit normal in the die's own space), or zero for a bad face.
glm::vec3 DieFaceNormal(int face);

// A chip: a flat cylinder of `radius` and `height` with a small bevel. The top and bottom
// show the picture of PaintChip (top as painted, bottom mirrored); the side reads the
// picture's outer ring, so the edge spots run round the rim.
std::shared_ptr<engine::Mesh> ChipMesh(float radius, float height, int segments = 28);

// A box of the given size, UV 0..1 on every face.
std::shared_ptr<engine::Mesh> BoxMesh(glm::vec3 size);

// A rounded slab lying flat (x by z, height y) — the table's rim and body. Corners rounded
// with cornerRadius in the x/z plane; UVs map x/z over the whole top (u along x, v along -z).
std::shared_ptr<engine::Mesh> RoundedSlabMesh(glm::vec3 size, float cornerRadius, int cornerSegments = 8);

// The padded rail round a table: a cushion of half-round section (width across, height up
// from y = 0) that runs round a rounded rectangle of outer size outer (x by z) with corner
// radius cornerRadius. u runs 0..1 once round the rail, v across the cushion.
std::shared_ptr<engine::Mesh> RailMesh(glm::vec2 outer, float width, float height, float cornerRadius,
                                       int cornerSegments = 8, int sectionSegments = 8);

// A flat plane in x/z facing +y: u along x, v along -z (the far side is the top of a picture).
std::shared_ptr<engine::Mesh> PlaneMesh(float width, float depth);

// A hole in a plane: a rounded rectangle of half size `half` (x by z) round the origin.
struct PlaneHole {
    glm::vec2 half{0.0f};
    float cornerRadius = 0.0f;
};

// A flat plane in x/z facing +y at y = 0, cut at the given lines (the same across x and z,
// ascending): fine where a colour carried by its vertices changes fast, coarse elsewhere. The
// cells lying wholly in `hole` are left out (what stands there hides them).
std::shared_ptr<engine::Mesh> GridPlaneMesh(const std::vector<float>& lines, const PlaneHole& hole = {});

}  // namespace render
