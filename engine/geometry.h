#pragma once
// Small geometry values shared by the UI, camera and screen: rectangles, rays and planes.
#include <glm/glm.hpp>
#include <optional>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    static Rect MinMax(glm::vec2 min, glm::vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    glm::vec2 position() const { return {x, y}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Borders count as inside (like the UI toolkit's hit test).
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // Borders do not count.
    bool ContainsStrict(glm::vec2 p) const { return p.x > x && p.x < x + width && p.y > y && p.y < y + height; }
    bool Overlaps(const Rect& o) const { return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax(); }
    bool operator==(const Rect&) const = default;
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    glm::vec3 normal{0.0f, 0.0f, 1.0f};  // unit length
    float distance = 0.0f;               // plane: dot(normal, p) + distance = 0
    static Plane FromPointNormal(glm::vec3 point, glm::vec3 normal);
    // Distance along the ray to the plane; nullopt when parallel or behind the origin.
    std::optional<float> Raycast(const Ray& ray) const;
};

}  // namespace engine
