/*
 * Creates and edits picture and mesh data in memory, without touching a graphics device. Textures
 * convert between float colours and RGBA bytes, sprites select part of a texture, and the mesh
 * builders fill matching vertex, normal and uv lists plus triangle indices. Triangles wind
 * counter-clockwise seen from outside. Picture decoding is passed on to a function registered at
 * run time.
 */
#include "engine/graphics.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Clamps first so the cast cannot wrap, then rounds to nearest: 0.5 becomes 127.5 and is stored as
// 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture2D::Texture2D(int w, int h)
    : width(std::max(0, w)), height(std::max(0, h)), pixels(static_cast<size_t>(width) * height * 4, 0) {}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Writes outside the texture are ignored, and GetPixel answers them with clear.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Four bytes per pixel, row by row: in a texture 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4
    // = 36. The cast comes first so the product is not computed in int.
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    pixels[i] = ToByte(c.r);
    pixels[i + 1] = ToByte(c.g);
    pixels[i + 2] = ToByte(c.b);
    pixels[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return Color::Bytes(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}

void Texture2D::Fill(const Color& c) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixel(x, y, c);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot,
                                       std::string name) {
    auto s = std::make_shared<Sprite>();
    // Must come before the move below, which leaves `texture` null. Without a texture the rect
    // ends up empty.
    if (rect.width <= 0 || rect.height <= 0)
        rect = texture ? Rect(0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)) : Rect();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->name = std::move(name);
    return s;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), glm::vec3(0.0f));
    // A trailing group of fewer than three indices is skipped.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: its length is twice the triangle's area, so larger
        // triangles weigh more in a shared vertex's normal.
        glm::vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // Vertices with no usable triangle have a zero sum, which cannot be normalised, so they get
    // straight up.
    for (auto& n : normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
}

std::shared_ptr<Mesh> Mesh::Cube(float size) {
    auto m = std::make_shared<Mesh>();
    float h = size * 0.5f;
    const glm::vec3 n[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // Each face gets its own four vertices, 24 in all, because corners shared between faces would
    // need three different normals.
    for (const glm::vec3& normal : n) {
        // Two axes across the face, so that (u x v) points along the normal.
        glm::vec3 u = std::fabs(normal.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::cross(glm::vec3(0, 1, 0), normal);
        glm::vec3 v = glm::cross(normal, u);
        auto base = static_cast<uint32_t>(m->vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            // The normal reaches the face's centre and u and v its corners; scaling by h makes the
            // edge length equal size.
            m->vertices.push_back((normal + u * c.x + v * c.y) * h);
            m->normals.push_back(normal);
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float w, float h) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    m->normals.assign(4, glm::vec3(0, 0, 1));
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    // Fewer than three segments would enclose no volume.
    segments = std::max(3, segments);
    float h = height * 0.5f;
    const float tau = 6.28318530718f;
    // Side.
    for (int i = 0; i <= segments; ++i) {
        float a = tau * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec3 dir{std::cos(a), 0, std::sin(a)};
        m->vertices.push_back(dir * radius + glm::vec3(0, -h, 0));
        m->vertices.push_back(dir * radius + glm::vec3(0, h, 0));
        m->normals.push_back(dir);
        m->normals.push_back(dir);
        float u = static_cast<float>(i) / static_cast<float>(segments);
        m->uv.push_back({u, 0});
        m->uv.push_back({u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t b = static_cast<uint32_t>(i * 2);
        // Even indices are bottom vertices and odd ones top, so segment 0 uses 0, 1, 3 and 0, 3,
        // 2.
        for (uint32_t k : {b, b + 1, b + 3, b, b + 3, b + 2}) m->indices.push_back(k);
    }
    // Caps.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? h : -h;
        glm::vec3 normal{0, cap ? 1.0f : -1.0f, 0};
        auto centre = static_cast<uint32_t>(m->vertices.size());
        // Caps do not reuse the side's vertices, since their normals point along y instead of
        // outwards.
        m->vertices.push_back({0, y, 0});
        m->normals.push_back(normal);
        m->uv.push_back({0.5f, 0.5f});
        for (int i = 0; i <= segments; ++i) {
            float a = tau * static_cast<float>(i) / static_cast<float>(segments);
            m->vertices.push_back({std::cos(a) * radius, y, std::sin(a) * radius});
            m->normals.push_back(normal);
            m->uv.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
        }
        for (int i = 0; i < segments; ++i) {
            uint32_t a = centre + 1 + static_cast<uint32_t>(i), b = a + 1;
            // Growing angles run clockwise seen from above, so the top cap swaps a and b to face
            // up while the bottom keeps their order.
            if (cap) {
                for (uint32_t k : {centre, b, a}) m->indices.push_back(k);
            } else {
                for (uint32_t k : {centre, a, b}) m->indices.push_back(k);
            }
        }
    }
    return m;
}

}  // namespace engine

namespace engine {
namespace {
PictureDecoder& Decoder() {
    // Created on first use, so a decoder can be registered even during static initialisation of
    // another file.
    static PictureDecoder decoder;
    return decoder;
}
}  // namespace

// Replaces the earlier decoder; passing an empty function turns decoding off again.
void SetPictureDecoder(PictureDecoder decoder) { Decoder() = std::move(decoder); }

std::shared_ptr<Texture2D> DecodePicture(const uint8_t* bytes, size_t size, int maxSide) {
    return Decoder() ? Decoder()(bytes, size, maxSide) : nullptr;
}

}  // namespace engine
