#pragma once
// Where the table's felt lies in the world, and the one place that turns a camera ray into a
// point of the reference rectangle (and back). The single-player and the multiplayer scene
// both place the felt through this, so a spot is touched where it is painted.
//
// Reference space ("local"): the reference rectangle's own plane, origin at its centre, x to
// the player's right, y towards the dealer, in reference units. World = centre +
// rotation * (local.x, local.y, 0) * worldPerUnit; the felt's normal is rotation * +z.
//
// Layout files use "file" coordinates instead: origin at the far-left corner as the player
// sees the felt, x to the right, y towards the player (like a picture of the felt).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <optional>

#include "engine/geometry.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Zarnix::Scripts {

struct FeltPose {
    glm::vec3 centre{0.0f};                      // world position of the rectangle's centre
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation of the rectangle
    float worldPerUnit = 0.001f;                 // world units per reference unit

    glm::vec3 normal() const { return rotation * glm::vec3(0.0f, 0.0f, 1.0f); }
    glm::vec3 LocalToWorld(glm::vec2 local) const;
    // Orthogonal projection of a world point onto the felt plane, in reference units.
    glm::vec2 WorldToLocal(const glm::vec3& world) const;
    // Where a ray meets the felt plane, in reference units; none when the ray runs parallel to
    // the plane or the plane lies behind the ray's origin.
    std::optional<glm::vec2> RayToLocal(const engine::Ray& ray) const;
    engine::Plane plane() const { return engine::Plane::FromPointNormal(centre, normal()); }
};

// The felt lying flat with its face up: reference y runs to world -z (away from the player,
// who sits on the +z side) and the face points to world +y.
glm::quat FeltLyingFlat();

// File coordinates (top-left origin, y towards the player) <-> reference space (centre
// origin, y towards the dealer), for a reference rectangle of the given size.
glm::vec2 FileToLocal(glm::vec2 file, glm::vec2 referenceSize);
glm::vec2 LocalToFile(glm::vec2 local, glm::vec2 referenceSize);

// The reference rectangle as a scene object: a world-space canvas whose transform is the
// felt's pose (scale = world units per reference unit) and whose rectangle is the reference
// size, pivot at the centre. Both table scenes create it through this; overlays go under it.
// Its images are not drawn by the screen pass: TableGUI lays them on the felt in the 3D pass.
engine::GameObject* CreateFeltReference(const char* name, engine::Transform* parent, const FeltPose& pose,
                                        glm::vec2 referenceSize);
// Puts an object's transform at the felt's pose (world position, rotation, uniform scale).
void PlaceFelt(engine::Transform& transform, const FeltPose& pose);
// The pose an object's transform gives the felt.
FeltPose FeltPoseOf(const engine::Transform& transform);

}  // namespace Zarnix::Scripts
