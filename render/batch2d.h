#pragma once
// The 2D pass: textured and coloured quads in screen pixels (origin at the lower left, y up,
// like the engine's screen points), drawn in the order given. Each quad may have rounded
// corners, a fill (horizontal, vertical or radial, as UI images fill) and a clip rectangle.
// Each quad is shaded by a program with only the features it uses (texture, corners, fill,
// clip); consecutive quads share a draw call while the texture and program allow.
#include <vector>

#include <glm/glm.hpp>

#include "engine/geometry.h"
#include "render/frame_signature.h"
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
    glm::vec4 colour{1.0f};                // straight alpha
    float cornerRadius = 0.0f;             // pixels
    // With rounded corners: how many pixels the edge takes to fade out, inside the quad (1: a
    // crisp, smooth edge; more: a soft one, as a shadow has).
    float edgeSoftness = 1.0f;
    // The part of a larger rounded rectangle this quad is (local 0..1 corners of the whole,
    // lower left and upper right) and that rectangle's half size in pixels (0: the quad's own).
    // Draw cuts a large rounded plain quad into such pieces itself.
    glm::vec4 part{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec2 shapeHalfSize{0.0f};
    // More than 0: of a large rounded plain quad only the corners and a ring this many pixels
    // deep along its straight edges are drawn (the rest is hidden under what is drawn over it:
    // a shadow under its panel, a rim under its face).
    float hollowDepth = 0.0f;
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

    bool ok() const { return programs_[kAllFeatures].id != 0; }
    void Begin(int width, int height);
    void Draw(const Quad2D& quad, GpuTexture texture);
    void DrawRect(const engine::Rect& r, glm::vec4 colour, float cornerRadius = 0.0f, const ClipRect& clip = {});
    void DrawImage(const engine::Rect& r, GpuTexture texture, glm::vec4 colour = glm::vec4(1.0f),
                   glm::vec4 uv = {0, 0, 1, 1}, const ClipRect& clip = {});
    void End();

    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }

    // Every quad through the one program that has every feature (as a reference to compare
    // the cheaper programs with); off by default.
    void SetOneProgramForAll(bool on) { oneProgram_ = on; }

    // While a signature is given, Begin, Draw and End fold what they were asked into it and
    // draw nothing (the front end's test of whether a frame changed); null draws again.
    void Record(FrameSignature* signature) { recording_ = signature; }

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
        float lx, ly, hw, hh;
        float radius, mode, fillMethod, fillAmount;
        float fillOrigin, clockwise, softness, pad1;
        float cx0, cy0, cx1, cy1;
    };
    // Program features, as bits.
    static constexpr unsigned kTexture = 1, kRounded = 2, kFill = 4, kClip = 8, kAllFeatures = 15;
    struct Program {
        unsigned id = 0;
        int uScreen = -1, uTex = -1;
        bool tried = false;
    };
    const Program& ProgramFor(unsigned features);
    // A large axis-aligned rounded plain quad as its edge band and its plain middle; false
    // (nothing drawn) for one that is not.
    bool DrawInPieces(const Quad2D& q, GpuTexture texture);
    void Flush();

    GpuCache& cache_;
    Program programs_[kAllFeatures + 1];
    unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
    std::vector<Vertex> vertices_;
    GpuTexture current_;     // the batch's texture; none while it has only plain colours
    unsigned features_ = 0;  // what the batch's program does
    float batchPixels_ = 0;  // about how many pixels the batch covers
    bool oneProgram_ = false;
    FrameSignature* recording_ = nullptr;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0, quads_ = 0;
};

}  // namespace render
