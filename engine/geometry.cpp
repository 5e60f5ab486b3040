/*
 * Builds planes, intersects them with rays and blends colours.
 */
#include "engine/geometry.h"

#include <cmath>

#include "engine/color.h"

namespace engine {

Plane Plane::FromPointNormal(glm::vec3 point, glm::vec3 normal) {
    glm::vec3 n = glm::normalize(normal);
    // Point (0, 3, 0) with normal (0, 2, 0) gives normal (0, 1, 0) and distance -3.
    return {n, -glm::dot(n, point)};
}

std::optional<float> Plane::Raycast(const Ray& ray) const {
    float denom = glm::dot(normal, ray.direction);
    // A nearly parallel ray would divide by almost zero.
    if (std::fabs(denom) < 1e-8f) return std::nullopt;
    float t = -(glm::dot(normal, ray.origin) + distance) / denom;
    if (t < 0.0f) return std::nullopt;
    return t;
}

Color Color::Lerp(const Color& x, const Color& y, float t) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

}  // namespace engine
