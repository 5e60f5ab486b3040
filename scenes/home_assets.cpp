/*
 * Paints small textures pixel by pixel and wraps each in a sprite. Panels and buttons take their
 * shape from one signed distance, which sets both the colour bands and the soft edge; chips use
 * the distance and angle from their centre. The border given to Finish marks the corners that
 * slicing must not stretch. Nothing is cached, so each call paints a new texture.
 */
#include "scenes/home_assets.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics.h"

namespace sicbo::scenes::home_art {
namespace {

using engine::Color;

// Signed distance to a rounded rectangle of half size h and radius r centred at c.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
    // Negative inside, 0 on the edge, positive outside. In a 72 box with radius 22 the pixel at
    // (0.5, 36.5) has qx = 35.5 - 14 = 21.5 and gives 21.5 - 22 = -0.5, half a pixel inside.
    const float qx = std::abs(x - cx) - (hx - r), qy = std::abs(y - cy) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

Color Over(Color under, Color top, float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    // Only a mixes the colours; top.a affects alpha alone, and the result is never less opaque
    // than under.
    return Color(under.r + (top.r - under.r) * a, under.g + (top.g - under.g) * a, under.b + (top.b - under.b) * a,
                 std::max(under.a, a * top.a));
}

std::shared_ptr<engine::Sprite> Finish(std::shared_ptr<engine::Texture2D> t, float border) {
    auto s = engine::Sprite::Create(t, {}, {0.5f, 0.5f}, "home/painted");
    s->border = {border, border, border, border};
    return s;
}

}  // namespace

std::shared_ptr<engine::Sprite> FramedPanel(Color fill, Color rim) {
    constexpr int n = 72;
    auto t = std::make_shared<engine::Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float d = RoundedBox(x + 0.5f, y + 0.5f, n / 2.0f, n / 2.0f, n / 2.0f, n / 2.0f, 22.0f);
            Color c(0, 0, 0, 0);
            if (d < 0.5f) {
                c = Over(c, Color(0, 0, 0, 1), 0.5f - d);
                // Gold rim 5 px, a dark line inside it, then the fill lit towards the top.
                const float depth = -d;
                const float shade = 0.85f + 0.15f * (static_cast<float>(y) / n);
                Color inner(fill.r * shade, fill.g * shade, fill.b * shade, fill.a);
                Color here = depth < 5.0f   ? rim
                             : depth < 7.0f ? Color(rim.r * 0.45f, rim.g * 0.45f, rim.b * 0.45f, 1)
                                            : inner;
                // Blending from the same colour at alpha 0 fades only the opacity at the edge, so
                // no other colour fringes the rim.
                c = Over(Color(here.r, here.g, here.b, 0), here, std::min(1.0f, 0.5f - d));
            }
            t->SetPixel(x, y, c);
        }
    return Finish(t, 24.0f);
}

std::shared_ptr<engine::Sprite> GlossButton(Color fill) {
    constexpr int w = 64, h = 64;
    auto t = std::make_shared<engine::Texture2D>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float d = RoundedBox(x + 0.5f, y + 0.5f, w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f, 18.0f);
            if (d >= 0.5f) {
                t->SetPixel(x, y, Color(0, 0, 0, 0));
                continue;
            }
            const float v = static_cast<float>(y) / h;  // 0 at the bottom row of the texture
            const float shade = 0.7f + 0.45f * v;
            Color c(std::min(1.0f, fill.r * shade), std::min(1.0f, fill.g * shade), std::min(1.0f, fill.b * shade), 1);
            if (v > 0.55f && -d > 4.0f) c = Over(c, Color::white(), 0.18f);
            // The rim replaces fill and gloss, so it must come after both.
            if (-d < 3.0f) c = kGold;
            c.a = std::min(1.0f, 0.5f - d);
            t->SetPixel(x, y, c);
        }
    return Finish(t, 20.0f);
}

std::shared_ptr<engine::Sprite> Chip(Color colour) {
    constexpr int n = 96;
    auto t = std::make_shared<engine::Texture2D>(n, n);
    const float c = n / 2.0f, R = n / 2.0f - 1.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = x + 0.5f - c, dy = y + 0.5f - c, r = std::sqrt(dx * dx + dy * dy);
            if (r > R + 0.5f) {
                t->SetPixel(x, y, Color(0, 0, 0, 0));
                continue;
            }
            const float angle = std::atan2(dy, dx);
            Color px = colour;
            // The shift by pi keeps the angle positive for fmod. One stripe of 0.38 in every pi /
            // 3 gives six around the chip, each about 22 degrees wide.
            const bool stripe = r > R * 0.72f && std::fmod(angle + 3.14159f + 0.2f, 3.14159f / 3.0f) < 0.38f;
            if (stripe) px = Color::white();
            if (r < R * 0.55f) px = r > R * 0.5f ? kGold : Color(colour.r * 0.8f, colour.g * 0.8f, colour.b * 0.8f, 1);
            // Painted after the stripes, so this thin ring covers their inner ends.
            if (r > R * 0.7f && r < R * 0.74f) px = kGold;
            px.a = std::min(1.0f, R + 0.5f - r);
            t->SetPixel(x, y, px);
        }
    return Finish(t, 0.0f);
}

}  // namespace sicbo::scenes::home_art
