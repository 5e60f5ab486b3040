// Avatars, icons and panel pictures of the menus.
#include <cmath>

#include "render/content.h"

namespace render {

namespace {
constexpr float kTau = 6.2831853f;

// Long hair (1) gets a block behind the head plus the same hair as short (0); for 2 the hair
// colour paints the cap and its peak.
struct AvatarLook {
    Rgba background, skin, hair, shirt;
    int hairStyle;  // 0 short, 1 long, 2 bald with cap
};
// The position in this table is the avatar's number, which also ends up in the asset names
// "avatars/0" and on, so reordering the rows changes which face an existing number shows. New
// looks belong at the end.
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

// Paints back to front: background, long hair, shirt, neck, head, hair or cap, face, then the
// frame, with later shapes covering the joins of earlier ones. All lengths are fractions of size,
// so the figure keeps its proportions at any size. An index outside the table wraps round: with 8
// looks, -1 gives (-1 + 8) % 8 = 7 and 8 gives 0.
Image PaintAvatar(int index, int size) {
    int n = AvatarCount();
    const AvatarLook& a = kAvatars[((index % n) + n) % n];
    Image img(size, size);
    Painter p(img);
    float s = static_cast<float>(size);
    glm::vec2 c(s * 0.5f);
    float R = s * 0.5f - 1.0f;
    // Shapes are signed distances, negative inside. Taking std::max of two therefore keeps just
    // their overlap, which is how the clipping and the cut circles below work.
    auto inCircle = [&](glm::vec2 q) { return sdf::Circle(q, c, R); };
    p.FillShapeShaded({0, 0}, {s, s}, inCircle, [&](glm::vec2 q) {
        return Rgba::Mix(a.background.Scaled(1.2f), a.background.Scaled(0.8f), q.y / s);
    });
    // Everything of the figure is clipped to the round frame.
    auto clip = [&](auto shape) { return [=](glm::vec2 q) { return std::max(shape(q), inCircle(q)); }; };
    glm::vec2 head(c.x, s * 0.42f);
    float hr = s * 0.19f;
    if (a.hairStyle == 1)
        p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) {
                        // The box reaches from 0.9 hr above the head's centre to 2.1 hr below it
                        // and is wider than the head. Being drawn first, it shows beside the face
                        // and neck, while the shirt covers its lower end.
                        return sdf::RoundedBox(q, head + glm::vec2(0, hr * 0.6f), {hr * 1.25f, hr * 1.5f}, hr);
                    }),
                    a.hair);
    p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) {
                    // Centred near the picture's bottom edge, the box spans 0.73 to 1.23 of the
                    // height: its rounded top makes the shoulders and the round frame cuts the
                    // rest.
                    return sdf::RoundedBox(q, {c.x, s * 0.98f}, {s * 0.36f, s * 0.25f}, s * 0.2f);
                }),
                a.shirt);
    p.FillShape({0, 0}, {s, s}, clip([=](glm::vec2 q) {
                    // The neck runs from about 0.565 to 0.755 of the height, overlapping both the
                    // head (down to 0.61) and the shirt (from 0.73), so no gap opens between them.
                    // It is slightly darker than the face to set the chin off.
                    return sdf::RoundedBox(q, {c.x, s * 0.66f}, {hr * 0.42f, hr * 0.5f}, hr * 0.2f);
                }),
                a.skin.Scaled(0.9f));
    // Drawn without the clip: the head ends at 0.23 and 0.61 of the height, well within the frame.
    p.FillCircle(head, hr, a.skin);
    if (a.hairStyle == 2) {
        p.FillShape(
            {0, 0}, {s, s},
            [=](glm::vec2 q) { return std::max(sdf::Circle(q, head, hr * 1.04f), q.y - (head.y - hr * 0.25f)); },
            a.hair);
        // The peak lies across the cap's lower edge and sticks out 0.3 hr beyond the head on the
        // left, while on the right it stops short of the head's side.
        p.FillRoundedRect(head.x - hr * 1.3f, head.y - hr * 0.38f, hr * 1.6f, hr * 0.22f, hr * 0.1f, a.hair);
    } else {
        p.FillShape(
            {0, 0}, {s, s},
            [=](glm::vec2 q) {
                // The disc is moved up as well as enlarged, so the hair stands 1.18 hr above the
                // head's centre where the skin ends at 1 hr. The cut at 0.35 hr leaves the
                // forehead free.
                return std::max(sdf::Circle(q, head + glm::vec2(0, -hr * 0.12f), hr * 1.06f),
                                q.y - (head.y - hr * 0.35f));
            },
            a.hair);
    }
    Rgba eye = Rgba::Bytes(30, 30, 36);
    p.FillCircle(head + glm::vec2(-hr * 0.38f, hr * 0.05f), hr * 0.11f, eye);
    p.FillCircle(head + glm::vec2(hr * 0.38f, hr * 0.05f), hr * 0.11f, eye);
    p.StrokeShape(
        head - glm::vec2(hr), head + glm::vec2(hr),
        [=](glm::vec2 q) {
            // The mouth is the bottom slice of a circle, from 0.35 hr to 0.55 hr below the head's
            // centre. The second term is negative below the cut, so the slice lies under it.
            return std::max(sdf::Circle(q, head + glm::vec2(0, hr * 0.1f), hr * 0.45f), head.y + hr * 0.35f - q.y);
        },
        hr * 0.08f, Rgba::Bytes(150, 60, 60));
    // The stroke's middle is half its width inside R, which puts its outer edge on R. It comes
    // last to cover the edge where the figure was clipped.
    p.StrokeCircle(c, R - s * 0.02f, s * 0.04f, Rgba(1, 1, 1, 0.9f));
    return img;
}

namespace {

// What an icon is drawn with: white on a size x size picture, a stroke of a tenth of the
// size, its centre, and points given as fractions of the size.
struct IconPen {
    float s;
    glm::vec2 c;
    Rgba w;
    float stroke;
    glm::vec2 at(float x, float y) const { return glm::vec2(x * s, y * s); }
};

void PaintBack(Painter& p, const IconPen& k) {
    p.Line(k.at(0.62f, 0.2f), k.at(0.32f, 0.5f), k.stroke, k.w);
    p.Line(k.at(0.32f, 0.5f), k.at(0.62f, 0.8f), k.stroke, k.w);
}

void PaintClose(Painter& p, const IconPen& k) {
    p.Line(k.at(0.25f, 0.25f), k.at(0.75f, 0.75f), k.stroke, k.w);
    p.Line(k.at(0.75f, 0.25f), k.at(0.25f, 0.75f), k.stroke, k.w);
}

// The loudspeaker both sound icons share.
void PaintSpeaker(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillRect(s * 0.14f, s * 0.38f, s * 0.16f, s * 0.24f, k.w);
    // The cone's point lies inside the box drawn before it (0.14 to 0.30 across), so the two
    // shapes merge without a seam.
    p.FillShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) { return sdf::Triangle(q, k.at(0.22f, 0.5f), k.at(0.5f, 0.16f), k.at(0.5f, 0.84f)); }, k.w);
}

void PaintSoundOn(Painter& p, const IconPen& k) {
    const float s = k.s;
    PaintSpeaker(p, k);
    for (float r : {0.18f, 0.31f})
        p.FillShape(
            {0, 0}, {s, s},
            [&](glm::vec2 q) {
                // Taking the absolute distance to a circle and subtracting half a thickness gives
                // a ring. The cut at 0.58 leaves two arcs, reaching about 0.68 and 0.81 across,
                // clear of the cone that ends at 0.5.
                float ring = std::fabs(sdf::Circle(q, k.at(0.5f, 0.5f), r * s)) - k.stroke * 0.35f;
                return std::max(ring, s * 0.58f - q.x);
            },
            k.w);
}

void PaintSoundOff(Painter& p, const IconPen& k) {
    PaintSpeaker(p, k);
    p.Line(k.at(0.62f, 0.36f), k.at(0.86f, 0.64f), k.stroke * 0.8f, k.w);
    p.Line(k.at(0.86f, 0.36f), k.at(0.62f, 0.64f), k.stroke * 0.8f, k.w);
}

void PaintSettings(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) {
            glm::vec2 d = q - k.c;
            float a = std::atan2(d.y, d.x);
            // The outer radius switches with the angle: cos(8a) peaks eight times in a turn,
            // giving eight teeth. It exceeds 0.2 within about 9.8 degrees of each peak, so a tooth
            // takes about 20 of its 45 degrees. The second term below cuts out the hub's hole.
            float teeth = std::cos(a * 8.0f) > 0.2f ? s * 0.4f : s * 0.32f;
            return std::max(glm::length(d) - teeth, s * 0.13f - glm::length(d));
        },
        k.w);
}

void PaintHistory(Painter& p, const IconPen& k) {
    p.StrokeCircle(k.c, k.s * 0.34f, k.stroke * 0.8f, k.w);
    p.Line(k.c, k.at(0.5f, 0.3f), k.stroke * 0.7f, k.w);
    p.Line(k.c, k.at(0.64f, 0.6f), k.stroke * 0.7f, k.w);
}

// Uses its own golds and ignores the pen's white, unlike the other icons.
void PaintCoin(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillCircle(k.c, s * 0.42f, Rgba::Bytes(244, 196, 48));
    p.StrokeCircle(k.c, s * 0.32f, s * 0.05f, Rgba::Bytes(196, 140, 20));
    p.FillRoundedRect(s * 0.44f, s * 0.28f, s * 0.12f, s * 0.44f, s * 0.04f, Rgba::Bytes(196, 140, 20));
}

void PaintMinus(Painter& p, const IconPen& k) { p.Line(k.at(0.2f, 0.5f), k.at(0.8f, 0.5f), k.stroke * 1.3f, k.w); }

void PaintPlus(Painter& p, const IconPen& k) {
    p.Line(k.at(0.5f, 0.2f), k.at(0.5f, 0.8f), k.stroke * 1.3f, k.w);
    PaintMinus(p, k);
}

void PaintLock(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.StrokeShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) { return std::max(sdf::Circle(q, k.at(0.5f, 0.42f), s * 0.17f), q.y - s * 0.45f); }, k.stroke,
        k.w);
    // The sides continue the arc at 0.5 minus and plus its radius of 0.17, and run down past 0.48,
    // where the body starts, so the shackle joins it.
    p.Line(k.at(0.33f, 0.42f), k.at(0.33f, 0.5f), k.stroke, k.w);
    p.Line(k.at(0.67f, 0.42f), k.at(0.67f, 0.5f), k.stroke, k.w);
    p.FillRoundedRect(s * 0.22f, s * 0.48f, s * 0.56f, s * 0.38f, s * 0.06f, k.w);
    p.FillCircle(k.at(0.5f, 0.64f), s * 0.05f, Rgba(0, 0, 0, 0.0f));
}

void PaintStar(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) {
            glm::vec2 d = q - k.c;
            // The angle is measured from straight up, so that one point of the star stands
            // upright.
            float a = std::atan2(d.x, -d.y);
            float sector = kTau / 5.0f;
            // Adding a full turn keeps fmod's argument positive, since atan2 may return down to
            // minus half a turn. Half a sector more puts t = 0 on a point: straight up gives (360
            // + 36) mod 72 = 36 degrees, that is 0.5 - 0.5 = 0.
            float t = std::fmod(a + kTau + sector * 0.5f, sector) / sector - 0.5f;  // -0.5..0.5
            // The square draws the sides inwards: the radius is 0.44 of the size at a point (t =
            // 0), 0.26 halfway (t = 0.25) and 0.2 in the notch (t = 0.5).
            float radius = s * (0.2f + 0.24f * (1.0f - std::fabs(t) * 2.0f) * (1.0f - std::fabs(t) * 2.0f));
            return glm::length(d) - std::max(radius, s * 0.2f);
        },
        k.w);
}

void PaintGift(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillRoundedRect(s * 0.18f, s * 0.4f, s * 0.64f, s * 0.46f, s * 0.04f, k.w);
    p.FillRoundedRect(s * 0.14f, s * 0.3f, s * 0.72f, s * 0.14f, s * 0.03f, k.w);
    // The ribbon must follow the box and the lid, as it runs down over both.
    p.FillRect(s * 0.46f, s * 0.3f, s * 0.08f, s * 0.56f, Rgba(0.8f, 0.1f, 0.15f, 1));
    p.StrokeCircle(k.at(0.4f, 0.22f), s * 0.08f, k.stroke * 0.6f, k.w);
    p.StrokeCircle(k.at(0.6f, 0.22f), s * 0.08f, k.stroke * 0.6f, k.w);
}

// Three quarters of a ring with an arrow head: "again".
void PaintRebet(Painter& p, const IconPen& k) {
    const float s = k.s;
    const glm::vec2 c = k.c;
    p.FillShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) {
            float ring = std::fabs(sdf::Circle(q, c, s * 0.3f)) - k.stroke * 0.5f;
            bool gap = q.x < c.x && q.y < c.y;  // the upper left quarter stays open
            // Within the open quarter the second value is the distance to its nearer edge, which
            // is positive, so std::max puts the ring outside the shape there. It starts from zero
            // at the edges, which gives the ring straight ends.
            return gap ? std::max(ring, std::min(c.x - q.x, c.y - q.y)) : ring;
        },
        k.w);
    // The arrow's base stands at x = 0.5 and is centred on y = 0.2, exactly the ring's upper end
    // (0.5 - 0.3), and its tip points left into the gap.
    p.FillTriangle(k.at(0.5f, 0.06f), k.at(0.5f, 0.34f), k.at(0.3f, 0.2f), k.w);
}

void PaintClear(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillRoundedRect(s * 0.28f, s * 0.3f, s * 0.44f, s * 0.56f, s * 0.05f, k.w);
    p.FillRoundedRect(s * 0.2f, s * 0.18f, s * 0.6f, s * 0.08f, s * 0.03f, k.w);
    p.FillRect(s * 0.42f, s * 0.12f, s * 0.16f, s * 0.07f, k.w);
}

void PaintCheck(Painter& p, const IconPen& k) {
    p.Line(k.at(0.22f, 0.52f), k.at(0.42f, 0.72f), k.stroke * 1.2f, k.w);
    p.Line(k.at(0.42f, 0.72f), k.at(0.78f, 0.3f), k.stroke * 1.2f, k.w);
}

void PaintInfo(Painter& p, const IconPen& k) {
    p.StrokeCircle(k.c, k.s * 0.38f, k.stroke * 0.7f, k.w);
    p.FillCircle(k.at(0.5f, 0.32f), k.s * 0.055f, k.w);
    p.Line(k.at(0.5f, 0.45f), k.at(0.5f, 0.7f), k.stroke, k.w);
}

void PaintChat(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillRoundedRect(s * 0.14f, s * 0.2f, s * 0.72f, s * 0.48f, s * 0.12f, k.w);
    // Two corners lie inside the bubble, which ends at 0.68, so just the tip at 0.84 shows as its
    // tail.
    p.FillTriangle(k.at(0.3f, 0.6f), k.at(0.46f, 0.66f), k.at(0.26f, 0.84f), k.w);
}

void PaintHome(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillTriangle(k.at(0.5f, 0.14f), k.at(0.12f, 0.5f), k.at(0.88f, 0.5f), k.w);
    // The walls start at 0.46, above the roof's lower edge at 0.5, and are narrower than the roof
    // there, so the overlap hides the join.
    p.FillRect(s * 0.24f, s * 0.46f, s * 0.52f, s * 0.38f, k.w);
}

void PaintTrophy(Painter& p, const IconPen& k) {
    const float s = k.s;
    p.FillShape(
        {0, 0}, {s, s},
        [&](glm::vec2 q) { return std::max(sdf::Circle(q, k.at(0.5f, 0.24f), s * 0.26f), s * 0.22f - q.y); }, k.w);
    p.StrokeCircle(k.at(0.26f, 0.34f), s * 0.09f, k.stroke * 0.5f, k.w);
    p.StrokeCircle(k.at(0.74f, 0.34f), s * 0.09f, k.stroke * 0.5f, k.w);
    p.FillRect(s * 0.45f, s * 0.5f, s * 0.1f, s * 0.2f, k.w);
    p.FillRoundedRect(s * 0.3f, s * 0.7f, s * 0.4f, s * 0.12f, s * 0.03f, k.w);
}

struct IconEntry {
    const char* name;
    void (*paint)(Painter&, const IconPen&);
};

// In the order of Icon.
constexpr IconEntry kIcons[] = {
    {"back", PaintBack},         {"close", PaintClose},     {"sound_on", PaintSoundOn}, {"sound_off", PaintSoundOff},
    {"settings", PaintSettings}, {"history", PaintHistory}, {"coin", PaintCoin},        {"plus", PaintPlus},
    {"minus", PaintMinus},       {"lock", PaintLock},       {"star", PaintStar},        {"gift", PaintGift},
    {"rebet", PaintRebet},       {"clear", PaintClear},     {"check", PaintCheck},      {"info", PaintInfo},
    {"chat", PaintChat},         {"home", PaintHome},       {"trophy", PaintTrophy},
};
// This checks the number of entries, not their order: two swapped rows would still compile and
// give both icons the wrong name and picture.
static_assert(std::size(kIcons) == static_cast<size_t>(Icon::Count), "one entry per icon");

// Gives null for values outside the table, Icon::Count included. IconName then returns an empty
// name and PaintIcon leaves its picture undrawn.
const IconEntry* EntryOf(Icon icon) {
    const int i = static_cast<int>(icon);
    return i >= 0 && i < static_cast<int>(Icon::Count) ? &kIcons[i] : nullptr;
}

}  // namespace

const char* IconName(Icon icon) {
    const IconEntry* entry = EntryOf(icon);
    return entry ? entry->name : "";
}

Image PaintIcon(Icon icon, int size) {
    Image img(size, size);
    Painter p(img);
    const float s = static_cast<float>(size);
    const IconPen pen{s, glm::vec2(s * 0.5f), Rgba(1, 1, 1, 1), s * 0.1f};
    if (const IconEntry* entry = EntryOf(icon)) entry->paint(p, pen);
    return img;
}

// The border's path is moved in by half its width so the stroke stays inside the picture. With 64
// pixels, radius 22 and border 4, the path runs from 2 to 62 with radius 20, and its outer edge
// follows the fill. A border of zero or less is not drawn.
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
    p.FillShapeShaded(
        {0, 0}, {float(width), float(height)}, [&](glm::vec2 q) { return sdf::RoundedBox(q, centre, half, radius); },
        [&](glm::vec2 q) { return Rgba::Mix(top, bottom, q.y / height); });
    // Gloss on the upper half.
    p.FillShape(
        {0, 0}, {float(width), height * 0.5f},
        [&](glm::vec2 q) {
            // The box spans 0.1 to 0.5 of the height. Its sides and corners shrink with the radius
            // to keep the gloss within the button's rounded corners.
            return sdf::RoundedBox(q, {centre.x, height * 0.3f}, {half.x - radius * 0.4f, height * 0.2f},
                                   radius * 0.6f);
        },
        Rgba(1, 1, 1, 0.18f));
    // The rim is 2 pixels wide on a path 1 pixel in, so it just fits, and it takes a darker shade
    // of the bottom colour.
    p.StrokeRoundedRect(1, 1, width - 2, height - 2, radius, 2, bottom.Scaled(0.7f));
    return img;
}

}  // namespace render
