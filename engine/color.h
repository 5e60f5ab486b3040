/*
 * Plain colour value with named constants, conversion from bytes and to glm::vec4, and blending. A
 * default-made Color is opaque white, and the constructors do not clamp, so channels outside 0..1
 * are kept as given.
 */
#pragma once
// RGBA colour with float channels 0..1.
#include <glm/glm.hpp>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // From 0..255 channels.
    static constexpr Color Bytes(int r, int g, int b, int a = 255) {
        // Bytes(255, 51, 0) gives (1, 0.2, 0, 1); the float divisor avoids integer division.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    // Defined in geometry.cpp; t is held to 0..1 and alpha blends too.
    static Color Lerp(const Color& x, const Color& y, float t);

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    glm::vec4 vec4() const { return {r, g, b, a}; }
    bool operator==(const Color&) const = default;
};

}  // namespace engine
