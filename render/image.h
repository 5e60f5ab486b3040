#pragma once
// A picture in memory (RGBA8, row 0 at the top, as a picture file holds it) and the
// antialiased 2D painting the game's own art is drawn with: dice faces, chips, the felt,
// avatars and icons are all painted into these at start-up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Texture2D;
}

namespace render {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Rgba() = default;
    constexpr Rgba(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Rgba Bytes(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Rgba Scaled(float k) const { return {r * k, g * k, b * k, a}; }
    static Rgba Mix(const Rgba& x, const Rgba& y, float t) {
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    Rgba At(int x, int y) const;
    void Set(int x, int y, Rgba c);
    // Source-over blend of c with extra coverage 0..1.
    void Blend(int x, int y, Rgba c, float coverage = 1.0f);
    void Fill(Rgba c);

    // Copies src with its alpha over this picture at (x, y), tinted by tint.
    void Composite(const Image& src, int x, int y, Rgba tint = {1, 1, 1, 1});
    // An alpha mask (one byte per pixel) painted in colour c at (x, y).
    void CompositeMask(const uint8_t* mask, int maskWidth, int maskHeight, int pitch, int x, int y, Rgba c);
    // A smaller or larger copy (box filter when shrinking, bilinear when growing).
    Image Resized(int width, int height) const;
    Image FlippedVertically() const;

    // PNG file; false (and a log line) when it cannot be written.
    bool WritePng(const std::string& path) const;
    // PNG / JPEG bytes (a downloaded picture); an empty image when they do not decode.
    static Image Decode(const uint8_t* bytes, size_t size);
    // The same, refusing (empty) a picture whose header claims more than maxSide pixels a side,
    // before anything is decoded.
    static Image DecodeAtMost(const uint8_t* bytes, size_t size, int maxSide);

    // The engine's texture holds row 0 at the bottom.
    std::shared_ptr<engine::Texture2D> ToTexture(const std::string& name = "") const;
    static Image FromTexture(const engine::Texture2D& texture);

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Signed distance functions (negative inside), in pixels, for the painter.
namespace sdf {
float Circle(glm::vec2 p, glm::vec2 centre, float radius);
float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius);
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth);
float Triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c);
}  // namespace sdf

// Antialiased painting in pixel coordinates (x right, y down). Shapes are filled where their
// distance function is negative, with one pixel of soft edge.
class Painter {
public:
    explicit Painter(Image& target) : image_(target) {}

    using Distance = std::function<float(glm::vec2)>;
    // Any shape: fills where dist(p) < 0 within the box [min, max].
    void FillShape(glm::vec2 min, glm::vec2 max, const Distance& dist, Rgba c);
    // The same with a colour per pixel.
    void FillShapeShaded(glm::vec2 min, glm::vec2 max, const Distance& dist,
                         const std::function<Rgba(glm::vec2)>& shade);
    // The outline of a shape, `width` pixels wide, centred on its edge.
    void StrokeShape(glm::vec2 min, glm::vec2 max, const Distance& dist, float width, Rgba c);

    void FillRect(float x, float y, float w, float h, Rgba c);
    void FillRoundedRect(float x, float y, float w, float h, float radius, Rgba c);
    void StrokeRoundedRect(float x, float y, float w, float h, float radius, float width, Rgba c);
    void FillCircle(glm::vec2 centre, float radius, Rgba c);
    void StrokeCircle(glm::vec2 centre, float radius, float width, Rgba c);
    void Line(glm::vec2 a, glm::vec2 b, float width, Rgba c);
    void FillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba colour);
    // Top-to-bottom gradient.
    void VerticalGradient(float x, float y, float w, float h, Rgba top, Rgba bottom);

    Image& image() { return image_; }

private:
    Image& image_;
};

}  // namespace render
