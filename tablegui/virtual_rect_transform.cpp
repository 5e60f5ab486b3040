/*
 * Tests a screen point by turning it into a camera ray, taking the ray's hit in the felt's local
 * space and comparing that with the rectangle's edges.
 */
#include "tablegui/virtual_rect_transform.h"

#include "engine/camera.h"

namespace Zarnix::Scripts {

glm::vec2 VirtualRectTransform::halfExtents() const {
    return {rect.width * 0.5f * localScale.x, rect.height * 0.5f * localScale.y};
}

bool VirtualRectTransform::ContainsLocalPoint(glm::vec2 p) const {
    const glm::vec2 half = halfExtents();
    // LocalRotation, rect.x and rect.y play no part: the box is axis-aligned around localPosition.
    return localPosition.x - half.x < p.x && p.x < localPosition.x + half.x && localPosition.y - half.y < p.y &&
           p.y < localPosition.y + half.y;
}

bool VirtualRectTransform::ContainsScreenPoint(const FeltPose& ParentRectTransform, glm::vec2 screenPoint,
                                               const engine::Camera& camera) const {
    const auto local = ParentRectTransform.RayToLocal(camera.ScreenPointToRay(screenPoint));
    return local && ContainsLocalPoint(*local);
}

}  // namespace Zarnix::Scripts
