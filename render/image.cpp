/*
 * Holds RGBA8 pictures with straight (not premultiplied) alpha, and paints, scales, decodes and
 * converts them. The Painter's shapes all end in FillShapeShaded, which turns a signed distance
 * into coverage per pixel and passes it to Image::Blend. At, Set and Blend check their
 * coordinates, so drawing may run past the picture's edges and is clipped there. Rows run from the
 * top down, and the two texture conversions flip them because the engine counts from the bottom.
 */
#include "render/image.h"

#include <algorithm>
#include <cmath>

#include <stb_image.h>
#include <stb_image_write.h>

#include "engine/graphics.h"
#include "engine/log.h"

namespace render {

namespace {
// Clamps first, so overbright or negative colours cannot wrap around, then rounds: 0.5 becomes
// 127.5 and is stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

// Negative sizes become 0. The pixel buffer is sized from the clamped members, which works because
// they are declared before it.
Image::Image(int width, int height, Rgba fill)
    : width_(std::max(0, width)), height_(std::max(0, height)), pixels_(static_cast<size_t>(width_) * height_ * 4) {
    Fill(fill);
}

// Outside the picture this reads as transparent black.
Rgba Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

void Image::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Coverage scales the alpha, so a half-covered edge pixel of an opaque shape blends like a
    // colour of alpha 0.5.
    float sa = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (sa <= 0.0f) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    float da = p[3] / 255.0f;
    float oa = sa + da * (1.0f - sa);
    // Weights both colours by their alpha and divides by the result's alpha, since the stored
    // colour is straight. White at 0.5 over a transparent pixel stays white with alpha 128; over
    // opaque black it gives grey 128 with alpha 255.
    auto channel = [&](float s, uint8_t d) {
        return oa > 0.0f ? (s * sa + (d / 255.0f) * da * (1.0f - sa)) / oa : 0.0f;
    };
    p[0] = ToByte(channel(c.r, p[0]));
    p[1] = ToByte(channel(c.g, p[1]));
    p[2] = ToByte(channel(c.b, p[2]));
    p[3] = ToByte(oa);
}

// Replaces the pixels, alpha included, instead of blending over them.
void Image::Fill(Rgba c) {
    uint8_t px[4] = {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, &pixels_[i]);
}

void Image::Composite(const Image& src, int x, int y, Rgba tint) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) {
            Rgba s = src.At(sx, sy);
            Blend(x + sx, y + sy, {s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * tint.a});
        }
}

// The pitch is the distance in bytes between mask rows and may be larger than maskWidth. Zero
// bytes are skipped, and the others become coverage, 255 being full.
void Image::CompositeMask(const uint8_t* mask, int maskWidth, int maskHeight, int pitch, int x, int y, Rgba c) {
    for (int my = 0; my < maskHeight; ++my)
        for (int mx = 0; mx < maskWidth; ++mx) {
            uint8_t m = mask[static_cast<size_t>(my) * pitch + mx];
            if (m) Blend(x + mx, y + my, c, m / 255.0f);
        }
}

Image Image::Resized(int width, int height) const {
    Image out(width, height);
    if (empty() || out.empty()) return out;
    float sx = static_cast<float>(width_) / width, sy = static_cast<float>(height_) / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Average the source footprint (premultiplied, so transparent edges stay clean).
            float x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
            // The footprint is widened to whole source pixels, each with equal weight. Going from
            // 5 pixels to 2, the first output averages pixels 0 to 2 and the second 2 to 4. The
            // max keeps at least one pixel in it.
            int ix0 = static_cast<int>(std::floor(x0)), ix1 = std::max(ix0 + 1, static_cast<int>(std::ceil(x1)));
            int iy0 = static_cast<int>(std::floor(y0)), iy1 = std::max(iy0 + 1, static_cast<int>(std::ceil(y1)));
            float r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int yy = iy0; yy < iy1; ++yy)
                for (int xx = ix0; xx < ix1; ++xx) {
                    // Rounding in x1 or y1 can carry the footprint one pixel past the edge; the
                    // clamp repeats the last pixel there.
                    Rgba s = At(std::min(xx, width_ - 1), std::min(yy, height_ - 1));
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                    n += 1;
                }
            // Colour is divided by the summed alpha but alpha by the pixel count: opaque red
            // beside a transparent pixel averages to pure red at alpha 0.5.
            out.Set(x, y, a > 0 ? Rgba{r / a, g / a, b / a, a / n} : Rgba{0, 0, 0, 0});
        }
    return out;
}

Image Image::FlippedVertically() const {
    Image out = *this;
    size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels_[static_cast<size_t>(y) * row], row,
                    &out.pixels_[static_cast<size_t>(height_ - 1 - y) * row]);
    return out;
}

bool Image::WritePng(const std::string& path) const {
    if (empty() || !stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4)) {
        engine::LogWarning("render: cannot write picture " + path);
        return false;
    }
    return true;
}

Image Image::Decode(const uint8_t* bytes, size_t size) {
    // stb_image takes the length as an int, so a larger size must be turned away before the cast.
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return {};
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives RGBA whatever the file holds, which the copy below counts on; n
    // receives the file's own channel count.
    stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &n, 4);
    if (!data) {
        engine::LogWarning(std::string("render: picture does not decode: ") + stbi_failure_reason());
        return {};
    }
    Image out;
    out.width_ = w;
    out.height_ = h;
    out.pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return out;
}

Image Image::DecodeAtMost(const uint8_t* bytes, size_t size, int maxSide) {
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return {};
    int w = 0, h = 0, n = 0;
    // Reads just the header, so a small file that claims huge dimensions is turned away before its
    // pixels are allocated. A side equal to maxSide still passes.
    if (!stbi_info_from_memory(bytes, static_cast<int>(size), &w, &h, &n) || w < 1 || h < 1 || w > maxSide ||
        h > maxSide) {
        engine::LogWarning("render: picture refused (not a picture, or larger than " + std::to_string(maxSide) +
                           " pixels a side)");
        return {};
    }
    return Decode(bytes, size);
}

std::shared_ptr<engine::Texture2D> Image::ToTexture(const std::string& name) const {
    auto tex = std::make_shared<engine::Texture2D>(width_, height_);
    tex->name = name;
    tex->pixels = FlippedVertically().pixels_;
    return tex;
}

Image Image::FromTexture(const engine::Texture2D& texture) {
    Image up;
    up.width_ = texture.width;
    up.height_ = texture.height;
    up.pixels_ = texture.pixels;
    // Trims or zero-fills to the size the flip will read. Missing data belongs to the last texture
    // rows, so it shows as transparency at the top of the picture.
    up.pixels_.resize(static_cast<size_t>(up.width_) * up.height_ * 4);
    return up.FlippedVertically();
}

namespace sdf {
float Circle(glm::vec2 p, glm::vec2 centre, float radius) { return glm::length(p - centre) - radius; }

float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 halfSize, float radius) {
    // A radius above the shorter half side is cut to it: a 20 by 10 box with radius 30 gets radius
    // 5 and rounded ends.
    radius = std::min({radius, halfSize.x, halfSize.y});
    glm::vec2 q = glm::abs(p - centre) - halfSize + glm::vec2(radius);
    // The first term measures from outside the inner box, the second from inside it. With half
    // size (10, 5) and radius 0, the centre has q = (-10, -5) and the distance is -5.
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth) {
    glm::vec2 pa = p - a, ba = b - a;
    float len2 = glm::dot(ba, ba);
    // Clamping to the ends gives round caps, and a segment of zero length becomes a dot around a.
    // From (0, 0) to (10, 0), the point (13, 4) is measured from the far end, 5 away.
    float h = len2 > 0 ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - halfWidth;
}

float Triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    // Exact distance to a triangle (either winding).
    glm::vec2 e0 = b - a, e1 = c - b, e2 = a - c;
    glm::vec2 v0 = p - a, v1 = p - b, v2 = p - c;
    auto proj = [](glm::vec2 v, glm::vec2 e) {
        return v - e * std::clamp(glm::dot(v, e) / glm::dot(e, e), 0.0f, 1.0f);
    };
    glm::vec2 pq0 = proj(v0, e0), pq1 = proj(v1, e1), pq2 = proj(v2, e2);
    // The sign of the winding makes the side tests below positive inside for either order of
    // corners.
    float s = (e0.x * e2.y - e0.y * e2.x) > 0 ? 1.0f : -1.0f;
    // The x part keeps the smallest squared distance to an edge; the y part is positive only if
    // the point lies on the inner side of all three.
    glm::vec2 d = glm::min(glm::min(glm::vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                                    glm::vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                           glm::vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}
}  // namespace sdf

void Painter::FillShapeShaded(glm::vec2 min, glm::vec2 max, const Distance& dist,
                              const std::function<Rgba(glm::vec2)>& shade) {
    // The box grows by a pixel to hold the soft edge and is then cut to the picture, so a shape
    // that is largely outside costs little.
    int x0 = std::max(0, static_cast<int>(std::floor(min.x)) - 1);
    int y0 = std::max(0, static_cast<int>(std::floor(min.y)) - 1);
    int x1 = std::min(image_.width(), static_cast<int>(std::ceil(max.x)) + 1);
    int y1 = std::min(image_.height(), static_cast<int>(std::ceil(max.y)) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            glm::vec2 p(x + 0.5f, y + 0.5f);
            // Measured at the pixel's centre: distance -0.5 or less is full coverage, 0 is half
            // and 0.5 or more is none. A straight edge at x = 10.25 covers pixel 10, centred at
            // 10.5, by 0.25.
            float coverage = std::clamp(0.5f - dist(p), 0.0f, 1.0f);
            if (coverage > 0.0f) image_.Blend(x, y, shade(p), coverage);
        }
}

void Painter::FillShape(glm::vec2 min, glm::vec2 max, const Distance& dist, Rgba c) {
    FillShapeShaded(min, max, dist, [c](glm::vec2) { return c; });
}

// Taking the absolute distance less half the width turns the edge into a band: width 4 paints
// distances from -2 to 2. The box grows by the same half, or the outer part would be cut off.
void Painter::StrokeShape(glm::vec2 min, glm::vec2 max, const Distance& dist, float width, Rgba c) {
    float half = width * 0.5f;
    FillShape(
        min - glm::vec2(half), max + glm::vec2(half), [&](glm::vec2 p) { return std::fabs(dist(p)) - half; }, c);
}

void Painter::FillRect(float x, float y, float w, float h, Rgba c) { FillRoundedRect(x, y, w, h, 0.0f, c); }

void Painter::FillRoundedRect(float x, float y, float w, float h, float radius, Rgba c) {
    glm::vec2 centre(x + w * 0.5f, y + h * 0.5f), half(w * 0.5f, h * 0.5f);
    FillShape(
        {x, y}, {x + w, y + h}, [=](glm::vec2 p) { return sdf::RoundedBox(p, centre, half, radius); }, c);
}

void Painter::StrokeRoundedRect(float x, float y, float w, float h, float radius, float width, Rgba c) {
    glm::vec2 centre(x + w * 0.5f, y + h * 0.5f), half(w * 0.5f, h * 0.5f);
    StrokeShape(
        {x, y}, {x + w, y + h}, [=](glm::vec2 p) { return sdf::RoundedBox(p, centre, half, radius); }, width, c);
}

void Painter::FillCircle(glm::vec2 centre, float radius, Rgba c) {
    FillShape(
        centre - glm::vec2(radius), centre + glm::vec2(radius),
        [=](glm::vec2 p) { return sdf::Circle(p, centre, radius); }, c);
}

void Painter::StrokeCircle(glm::vec2 centre, float radius, float width, Rgba c) {
    StrokeShape(
        centre - glm::vec2(radius), centre + glm::vec2(radius),
        [=](glm::vec2 p) { return sdf::Circle(p, centre, radius); }, width, c);
}

// The round caps reach half the width past a and b, so the box is widened by that much.
void Painter::Line(glm::vec2 a, glm::vec2 b, float width, Rgba c) {
    float half = width * 0.5f;
    FillShape(
        glm::min(a, b) - glm::vec2(half), glm::max(a, b) + glm::vec2(half),
        [=](glm::vec2 p) { return sdf::Segment(p, a, b, half); }, c);
}

void Painter::FillTriangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, Rgba colour) {
    FillShape(
        glm::min(glm::min(a, b), c), glm::max(glm::max(a, b), c),
        [=](glm::vec2 p) { return sdf::Triangle(p, a, b, c); }, colour);
}

void Painter::VerticalGradient(float x, float y, float w, float h, Rgba top, Rgba bottom) {
    FillShapeShaded(
        {x, y}, {x + w, y + h},
        [=](glm::vec2 p) {
            // The larger of the two axis distances is negative only inside the rectangle. The
            // colour is picked separately from the pixel's height, with h taken as at least 1 so
            // that a flat box does not divide by zero.
            glm::vec2 q = glm::abs(p - glm::vec2(x + w * 0.5f, y + h * 0.5f)) - glm::vec2(w, h) * 0.5f;
            return std::max(q.x, q.y);
        },
        [=](glm::vec2 p) { return Rgba::Mix(top, bottom, std::clamp((p.y - y) / std::max(h, 1.0f), 0.0f, 1.0f)); });
}

}  // namespace render
