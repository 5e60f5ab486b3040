// The room round the table, painted: a dark carpet lit in warm pools where the lamps over the
// table shine, the table's wood with its grain, and the padded rail's leather.
#include <algorithm>
#include <cmath>

#include "render/content.h"

namespace render {

namespace {
uint32_t Hash2(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}
float Random(int x, int y, uint32_t seed) { return (Hash2(x, y, seed) & 0xffff) / 65535.0f; }

// Smooth value noise of period `cells` across the picture (it tiles).
float Noise(float u, float v, int cells, uint32_t seed) {
    const float x = u * cells, y = v * cells;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) { return Random(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
    const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// An opaque picture, each pixel shaded from its place: pixel x, y and u, v (0..1 across).
template <class Shade>
Image Painted(int width, int height, Shade shade) {
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba c = shade(x, y, (x + 0.5f) / width, (y + 0.5f) / height);
            uint8_t* p = img.data() + (static_cast<size_t>(y) * width + x) * 4;
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;
        }
    return img;
}
}  // namespace

Rgba FloorColour(glm::vec2 metres, const RoomStyle& style) {
    // The carpet's ground with its pattern's share of the lighter thread.
    const Rgba c = Rgba::Mix(style.carpet, style.carpetPattern, 0.18f);
    // Warm light: the lamps over the table light the floor round it (the 1.9 by 1.2 m table
    // stands at the middle); beyond, the room falls dark.
    const float out = glm::length(glm::max(glm::abs(metres) - glm::vec2(0.95f, 0.6f), glm::vec2(0.0f)));
    const float light = 0.12f + 1.1f * std::exp(-(out * out) / (0.9f * 0.9f));
    return Rgba{c.r * light * style.pool.r, c.g * light * style.pool.g, c.b * light * style.pool.b, 1.0f};
}

Image PaintWood(int width, int height, const RoomStyle& style) {
    width = std::clamp(width, 16, 4096);
    height = std::clamp(height, 16, 4096);
    return Painted(width, height, [&](int x, int y, float u, float v) {
        // Growth rings cut along the board: stripes along u, wavering with the noise.
        const float warp = Noise(u * 0.5f, v, 8, 11) * 3.0f + Noise(u, v, 24, 12) * 0.6f;
        const float ring = 0.5f + 0.5f * std::sin((v * 64.0f + warp) * 6.2831853f);
        const float fibre = (Random(x / 3, y, 13) - 0.5f) * 0.08f;
        Rgba c = Rgba::Mix(style.woodLight, style.woodDark, std::pow(ring, 3.0f) * 0.8f);
        return Rgba{c.r + fibre, c.g + fibre * 0.8f, c.b + fibre * 0.6f, 1.0f};
    });
}

Image PaintLeather(int size, const RoomStyle& style) {
    size = std::clamp(size, 16, 4096);
    return Painted(size, size, [&](int, int, float u, float v) {
        const float grain = Noise(u, v, 48, 21) * 0.6f + Noise(u, v, 16, 22) * 0.4f;
        Rgba c = Rgba::Mix(style.leather, style.leatherLight, grain * 0.5f);
        // A stitched seam along the middle of the rail (v across the cushion).
        if (std::fabs(v - 0.5f) < 0.012f && std::fmod(u * 160.0f, 1.0f) < 0.55f) c = style.stitch;
        return c;
    });
}

}  // namespace render
