#pragma once
// One named rectangle of the table layout: a bet spot, a special position ("stack", "player",
// "chips") or a chip place. Positions and sizes are in the reference rectangle's local space
// (reference units, centre origin, y towards the dealer), except `position`, which is world.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

#include "tablegui/felt_pose.h"

namespace engine {
class Camera;
}

namespace Zarnix::Scripts {

// x, y: the lower-left corner relative to the rectangle's pivot (its centre), as laid-out
// UI rectangles keep it; width and height in reference units.
struct VirtualRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct VirtualRectTransform {
    std::string name;
    glm::vec3 position{0.0f};                    // world
    glm::vec3 localPosition{0.0f};               // centre, in the reference rectangle
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world
    glm::quat LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    VirtualRect rect;
    glm::vec3 localScale{1.0f};

    // True when a point of the reference rectangle lies strictly inside this rectangle
    // (its border belongs to neither neighbour).
    bool ContainsLocalPoint(glm::vec2 local) const;

    // The pointer at screenPoint, seen through camera, falls strictly inside this rectangle of
    // the reference rectangle placed at ParentRectTransform. A ray that misses the felt plane
    // (horizon, behind the camera) hits nothing.
    bool ContainsScreenPoint(const FeltPose& ParentRectTransform, glm::vec2 screenPoint,
                             const engine::Camera& camera) const;

    // Half extents after local scale, in reference units.
    glm::vec2 halfExtents() const;
};

}  // namespace Zarnix::Scripts
