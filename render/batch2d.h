#pragma once
// The 2D pass: textured and coloured quads in screen pixels (origin at the lower left, y up,
// like the engine's screen points), batched by texture. Each quad may have rounded corners,
// a fill (horizontal, vertical or radial, as UI images fill) and a clip rectangle.
#include <vector>

#include <glm/glm.hpp>

#include "engine/geometry.h"
#include "render/gpu_cache.h"

namespace render {

enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };

struct Fill {
    FillMethod method = FillMethod::None;
    float amount = 1.0f;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: 0 lower left, 1 upper
    // left, 2 upper right, 3 lower right. Radial180: 0 bottom, 1 left, 2 top, 3 right.
    // Radial360: 0 bottom, 1 right, 2 top, 3 left.
    int origin = 0;
    bool clockwise = true;
};

// Screen pixels (min corner, max corner), y up. The default clips nothing.
struct ClipRect {
    glm::vec2 min{-1e9f, -1e9f};
    glm::vec2 max{1e9f, 1e9f};
    ClipRect Intersect(const ClipRect& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
    bool Empty() const { return max.x <= min.x || max.y <= min.y; }
};

struct Quad2D {
    // Lower left, upper left, upper right, lower right (the engine's corner order).
    glm::vec2 corners[4];
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};  // u0, v0 (lower left), u1, v1 (upper right)
    glm::vec4 colour{1.0f};                 // straight alpha
    float cornerRadius = 0.0f;              // pixels
    Fill fill;
    ClipRect clip;

    static Quad2D FromRect(const engine::Rect& r);
};

class Batch2D {
public:
    explicit Batch2D(GpuCache& cache);
    ~Batch2D();
    Batch2D(const Batch2D&) = delete;
    Batch2D& operator=(const Batch2D&) = delete;

    bool ok() const { return program_ != 0; }
    void Begin(int width, int height);
    void Draw(const Quad2D& quad, GpuTexture texture);
    void DrawRect(const engine::Rect& r, glm::vec4 colour, float cornerRadius = 0.0f, const ClipRect& clip = {});
    void DrawImage(const engine::Rect& r, GpuTexture texture, glm::vec4 colour = glm::vec4(1.0f),
                   glm::vec4 uv = {0, 0, 1, 1}, const ClipRect& clip = {});
    void End();

    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
        float lx, ly, hw, hh;
        float radius, mode, fillMethod, fillAmount;
        float fillOrigin, clockwise, pad0, pad1;
        float cx0, cy0, cx1, cy1;
    };
    void Flush();

    GpuCache& cache_;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0;
    int uScreen_ = -1, uTex_ = -1;
    std::vector<Vertex> vertices_;
    GpuTexture current_;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0, quads_ = 0;
};

}  // namespace render
