// Avatars, icons and panel pictures of the menus.
#include <cmath>

#include "render/content.h"

namespace render {

namespace {
constexpr float kTau = 6.2831853f;

struct AvatarLook {
    Rgba background, skin, hair, shirt;
    int hairStyle;  // 0 short, 1 long, 2 bald with cap
};
const AvatarLook kAvatars[] = {
    {Rgba::Bytes(46, 110, 190), Rgba::Bytes(241, 200, 160), Rgba::Bytes(70, 44, 26), Rgba::Bytes(210, 60, 50), 0},
    {Rgba::Bytes(190, 70, 110), Rgba::Bytes(228, 178, 140), Rgba::Bytes(30, 24, 22), Rgba::Bytes(250, 210, 80), 1},
    {Rgba::Bytes(40, 150, 110), Rgba::Bytes(170, 120, 84), Rgba::Bytes(20, 18, 18), Rgba::Bytes(60, 80, 200), 0},
    {Rgba::Bytes(230, 150, 40), Rgba::Bytes(250, 214, 180), Rgba::Bytes(226, 180, 90), Rgba::Bytes(40, 140, 90), 1},
    {Rgba::Bytes(110, 70, 170), Rgba::Bytes(120, 80, 56), Rgba::Bytes(16, 14, 14), Rgba::Bytes(240, 240, 240), 2},
    {Rgba::Bytes(200, 60, 50), Rgba::Bytes(236, 190, 150), Rgba::Bytes(150, 60, 30), Rgba::Bytes(30, 30, 40), 1},
    {Rgba::Bytes(60, 60, 70), Rgba::Bytes(214, 160, 120), Rgba::Bytes(120, 120, 120), Rgba::Bytes(180, 40, 60), 0},
    {Rgba::Bytes(30, 160, 180), Rgba::Bytes(246, 206, 170), Rgba::Bytes(60, 30, 20), Rgba::Bytes(230, 110, 30), 2},
};
}  // namespace

int AvatarCount() { return static_cast<int>(std::size(kAvatars)); }

Image PaintAvatar(int index, int size) {
    int n = AvatarCount();
    const AvatarLook& a = kAvatars[((index % n) + n) % n];
    Image img(size, size);
    Painter p(img);
    float s = static_cast<float>(size);
    glm::vec2 c(s * 0.5f);
    float R = s * 0.5f - 1.0f;
    auto inCircle = [&](glm::vec2 q) { return sdf::Circle(q, c, R); };
    p.FillShapeShaded({0, 0}, {s, s}, inCircle, [&](glm::vec2 q) {
        return Rgba::Mix(a.background.Scaled(1.2f), a.background.Scaled(0.8f), q.y / s);
    });
    // Everything of the figure is clipped to the round frame.
    auto clip = [&](auto shape) { return [=](glm::vec2 q) { return std::max(shape(q), inCircle(q)); }; };
    glm::vec2 head(c.x, s * 0.42f);
    float hr = s * 0.19f;
    if (a.hairStyle == 1)
        p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) { return sdf::RoundedBox(q, head + glm::vec2(0, hr * 0.6f), {hr * 1.25f, hr * 1.5f}, hr); }), a.hair);
    p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) { return sdf::RoundedBox(q, {c.x, s * 0.98f}, {s * 0.36f, s * 0.25f}, s * 0.2f); }), a.shirt);
    p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) { return sdf::RoundedBox(q, {c.x, s * 0.66f}, {hr * 0.42f, hr * 0.5f}, hr * 0.2f); }), a.skin.Scaled(0.9f));
    p.FillCircle(head, hr, a.skin);
    if (a.hairStyle == 2) {
        p.FillShape({0, 0}, {s, s}, [=](glm::vec2 q) {
            return std::max(sdf::Circle(q, head, hr * 1.04f), q.y - (head.y - hr * 0.25f));
        }, a.hair);
        p.FillRoundedRect(head.x - hr * 1.3f, head.y - hr * 0.38f, hr * 1.6f, hr * 0.22f, hr * 0.1f, a.hair);
    } else {
        p.FillShape({0, 0}, {s, s}, [=](glm::vec2 q) {
            return std::max(sdf::Circle(q, head + glm::vec2(0, -hr * 0.12f), hr * 1.06f), q.y - (head.y - hr * 0.35f));
        }, a.hair);
    }
    Rgba eye = Rgba::Bytes(30, 30, 36);
    p.FillCircle(head + glm::vec2(-hr * 0.38f, hr * 0.05f), hr * 0.11f, eye);
    p.FillCircle(head + glm::vec2(hr * 0.38f, hr * 0.05f), hr * 0.11f, eye);
    p.StrokeShape(head - glm::vec2(hr), head + glm::vec2(hr), [=](glm::vec2 q) {
        return std::max(sdf::Circle(q, head + glm::vec2(0, hr * 0.1f), hr * 0.45f), head.y + hr * 0.35f - q.y);
    }, hr * 0.08f, Rgba::Bytes(150, 60, 60));
    p.StrokeCircle(c, R - s * 0.02f, s * 0.04f, Rgba(1, 1, 1, 0.9f));
    return img;
}

const char* IconName(Icon icon) {
    static const char* names[] = {"back", "close", "sound_on", "sound_off", "settings", "history", "coin",
                                  "plus", "minus", "lock", "star", "gift", "rebet", "clear", "check",
                                  "info", "chat", "home", "trophy"};
    int i = static_cast<int>(icon);
    return i >= 0 && i < static_cast<int>(Icon::Count) ? names[i] : "";
}

Image PaintIcon(Icon icon, int size) {
    Image img(size, size);
    Painter p(img);
    float s = static_cast<float>(size);
    glm::vec2 c(s * 0.5f);
    Rgba w(1, 1, 1, 1);
    float stroke = s * 0.1f;
    auto at = [&](float x, float y) { return glm::vec2(x * s, y * s); };
    switch (icon) {
        case Icon::Back:
            p.Line(at(0.62f, 0.2f), at(0.32f, 0.5f), stroke, w);
            p.Line(at(0.32f, 0.5f), at(0.62f, 0.8f), stroke, w);
            break;
        case Icon::Close:
            p.Line(at(0.25f, 0.25f), at(0.75f, 0.75f), stroke, w);
            p.Line(at(0.75f, 0.25f), at(0.25f, 0.75f), stroke, w);
            break;
        case Icon::SoundOn:
        case Icon::SoundOff: {
            p.FillRect(s * 0.14f, s * 0.38f, s * 0.16f, s * 0.24f, w);
            p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                return sdf::Triangle(q, at(0.22f, 0.5f), at(0.5f, 0.16f), at(0.5f, 0.84f));
            }, w);
            if (icon == Icon::SoundOn) {
                for (float r : {0.18f, 0.31f})
                    p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                        float ring = std::fabs(sdf::Circle(q, at(0.5f, 0.5f), r * s)) - stroke * 0.35f;
                        return std::max(ring, s * 0.58f - q.x);
                    }, w);
            } else {
                p.Line(at(0.62f, 0.36f), at(0.86f, 0.64f), stroke * 0.8f, w);
                p.Line(at(0.86f, 0.36f), at(0.62f, 0.64f), stroke * 0.8f, w);
            }
            break;
        }
        case Icon::Settings: {
            p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                glm::vec2 d = q - c;
                float a = std::atan2(d.y, d.x);
                float teeth = std::cos(a * 8.0f) > 0.2f ? s * 0.4f : s * 0.32f;
                return std::max(glm::length(d) - teeth, s * 0.13f - glm::length(d));
            }, w);
            break;
        }
        case Icon::History:
            p.StrokeCircle(c, s * 0.34f, stroke * 0.8f, w);
            p.Line(c, at(0.5f, 0.3f), stroke * 0.7f, w);
            p.Line(c, at(0.64f, 0.6f), stroke * 0.7f, w);
            break;
        case Icon::Coin:
            p.FillCircle(c, s * 0.42f, Rgba::Bytes(244, 196, 48));
            p.StrokeCircle(c, s * 0.32f, s * 0.05f, Rgba::Bytes(196, 140, 20));
            p.FillRoundedRect(s * 0.44f, s * 0.28f, s * 0.12f, s * 0.44f, s * 0.04f, Rgba::Bytes(196, 140, 20));
            break;
        case Icon::Plus:
            p.Line(at(0.5f, 0.2f), at(0.5f, 0.8f), stroke * 1.3f, w);
            [[fallthrough]];
        case Icon::Minus:
            p.Line(at(0.2f, 0.5f), at(0.8f, 0.5f), stroke * 1.3f, w);
            break;
        case Icon::Lock:
            p.StrokeShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                return std::max(sdf::Circle(q, at(0.5f, 0.42f), s * 0.17f), q.y - s * 0.45f);
            }, stroke, w);
            p.Line(at(0.33f, 0.42f), at(0.33f, 0.5f), stroke, w);
            p.Line(at(0.67f, 0.42f), at(0.67f, 0.5f), stroke, w);
            p.FillRoundedRect(s * 0.22f, s * 0.48f, s * 0.56f, s * 0.38f, s * 0.06f, w);
            p.FillCircle(at(0.5f, 0.64f), s * 0.05f, Rgba(0, 0, 0, 0.0f));
            break;
        case Icon::Star: {
            p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                glm::vec2 d = q - c;
                float a = std::atan2(d.x, -d.y);
                float sector = kTau / 5.0f;
                float t = std::fmod(a + kTau + sector * 0.5f, sector) / sector - 0.5f;  // -0.5..0.5
                float radius = s * (0.2f + 0.24f * (1.0f - std::fabs(t) * 2.0f) * (1.0f - std::fabs(t) * 2.0f));
                return glm::length(d) - std::max(radius, s * 0.2f);
            }, w);
            break;
        }
        case Icon::Gift:
            p.FillRoundedRect(s * 0.18f, s * 0.4f, s * 0.64f, s * 0.46f, s * 0.04f, w);
            p.FillRoundedRect(s * 0.14f, s * 0.3f, s * 0.72f, s * 0.14f, s * 0.03f, w);
            p.FillRect(s * 0.46f, s * 0.3f, s * 0.08f, s * 0.56f, Rgba(0.8f, 0.1f, 0.15f, 1));
            p.StrokeCircle(at(0.4f, 0.22f), s * 0.08f, stroke * 0.6f, w);
            p.StrokeCircle(at(0.6f, 0.22f), s * 0.08f, stroke * 0.6f, w);
            break;
        case Icon::Rebet:
            // Three quarters of a ring with an arrow head: "again".
            p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                float ring = std::fabs(sdf::Circle(q, c, s * 0.3f)) - stroke * 0.5f;
                bool gap = q.x < c.x && q.y < c.y;  // the upper left quarter stays open
                return gap ? std::max(ring, std::min(c.x - q.x, c.y - q.y)) : ring;
            }, w);
            p.FillTriangle(at(0.5f, 0.06f), at(0.5f, 0.34f), at(0.3f, 0.2f), w);
            break;
        case Icon::Clear:
            p.FillRoundedRect(s * 0.28f, s * 0.3f, s * 0.44f, s * 0.56f, s * 0.05f, w);
            p.FillRoundedRect(s * 0.2f, s * 0.18f, s * 0.6f, s * 0.08f, s * 0.03f, w);
            p.FillRect(s * 0.42f, s * 0.12f, s * 0.16f, s * 0.07f, w);
            break;
        case Icon::Check:
            p.Line(at(0.22f, 0.52f), at(0.42f, 0.72f), stroke * 1.2f, w);
            p.Line(at(0.42f, 0.72f), at(0.78f, 0.3f), stroke * 1.2f, w);
            break;
        case Icon::Info:
            p.StrokeCircle(c, s * 0.38f, stroke * 0.7f, w);
            p.FillCircle(at(0.5f, 0.32f), s * 0.055f, w);
            p.Line(at(0.5f, 0.45f), at(0.5f, 0.7f), stroke, w);
            break;
        case Icon::Chat:
            p.FillRoundedRect(s * 0.14f, s * 0.2f, s * 0.72f, s * 0.48f, s * 0.12f, w);
            p.FillTriangle(at(0.3f, 0.6f), at(0.46f, 0.66f), at(0.26f, 0.84f), w);
            break;
        case Icon::Home:
            p.FillTriangle(at(0.5f, 0.14f), at(0.12f, 0.5f), at(0.88f, 0.5f), w);
            p.FillRect(s * 0.24f, s * 0.46f, s * 0.52f, s * 0.38f, w);
            break;
        case Icon::Trophy:
            p.FillShape({0, 0}, {s, s}, [&](glm::vec2 q) {
                return std::max(sdf::Circle(q, at(0.5f, 0.24f), s * 0.26f), s * 0.22f - q.y);
            }, w);
            p.StrokeCircle(at(0.26f, 0.34f), s * 0.09f, stroke * 0.5f, w);
            p.StrokeCircle(at(0.74f, 0.34f), s * 0.09f, stroke * 0.5f, w);
            p.FillRect(s * 0.45f, s * 0.5f, s * 0.1f, s * 0.2f, w);
            p.FillRoundedRect(s * 0.3f, s * 0.7f, s * 0.4f, s * 0.12f, s * 0.03f, w);
            break;
        case Icon::Count: break;
    }
    return img;
}

Image PaintPanel(int width, int height, float radius, Rgba fill, Rgba border, float borderWidth) {
    Image img(width, height);
    Painter p(img);
    p.FillRoundedRect(0, 0, width, height, radius, fill);
    if (borderWidth > 0)
        p.StrokeRoundedRect(borderWidth * 0.5f, borderWidth * 0.5f, width - borderWidth, height - borderWidth,
                            std::max(0.0f, radius - borderWidth * 0.5f), borderWidth, border);
    return img;
}

Image PaintButton(int width, int height, float radius, Rgba top, Rgba bottom) {
    Image img(width, height);
    Painter p(img);
    glm::vec2 centre(width * 0.5f, height * 0.5f), half(width * 0.5f, height * 0.5f);
    p.FillShapeShaded({0, 0}, {float(width), float(height)},
                      [&](glm::vec2 q) { return sdf::RoundedBox(q, centre, half, radius); },
                      [&](glm::vec2 q) { return Rgba::Mix(top, bottom, q.y / height); });
    // Gloss on the upper half.
    p.FillShape({0, 0}, {float(width), height * 0.5f},
                [&](glm::vec2 q) {
                    return sdf::RoundedBox(q, {centre.x, height * 0.3f}, {half.x - radius * 0.4f, height * 0.2f},
                                           radius * 0.6f);
                },
                Rgba(1, 1, 1, 0.18f));
    p.StrokeRoundedRect(1, 1, width - 2, height - 2, radius, 2, bottom.Scaled(0.7f));
    return img;
}

}  // namespace render
