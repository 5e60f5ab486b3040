// Chips: a body colour per denomination, white edge spots, an inner ring and the value.
#include <cmath>

#include "render/content.h"
#include "render/font.h"

namespace render {

namespace {
// The denominations of the tables run 10, 20, 50, 100, 200, 500, ...: one step per 1-2-5
// mantissa, so neighbouring chip values never share a colour.
int DenominationStep(int64_t value) {
    // Zero and negative values share step 0 with the value 1.
    if (value <= 0) return 0;
    int exponent = 0;
    int64_t v = value;
    while (v >= 10) {
        v /= 10;
        ++exponent;
    }
    // The loop leaves a leading digit of 1 to 9, rounded down to 1, 2 or 5. For 50000 it leaves 5
    // with exponent 4, so the step is 4 * 3 + 2 = 14.
    int mantissa = v >= 5 ? 2 : v >= 2 ? 1 : 0;
    return exponent * 3 + mantissa;
}

// The order is that of the steps from 3 upwards; ChipStyleFor indexes by position, so moving a row
// recolours the chips.
const ChipStyle kPalette[] = {
    {Rgba::Bytes(32, 78, 178), Rgba::Bytes(240, 240, 240), Rgba::Bytes(255, 255, 255)},   // 10 blue
    {Rgba::Bytes(228, 188, 36), Rgba::Bytes(255, 255, 255), Rgba::Bytes(60, 40, 0)},      // 20 yellow
    {Rgba::Bytes(230, 112, 24), Rgba::Bytes(255, 255, 255), Rgba::Bytes(255, 255, 255)},  // 50 orange
    {Rgba::Bytes(26, 26, 30), Rgba::Bytes(236, 236, 236), Rgba::Bytes(255, 255, 255)},    // 100 black
    {Rgba::Bytes(218, 86, 150), Rgba::Bytes(255, 255, 255), Rgba::Bytes(255, 255, 255)},  // 200 pink
    {Rgba::Bytes(104, 44, 160), Rgba::Bytes(240, 220, 120), Rgba::Bytes(255, 255, 255)},  // 500 purple
    {Rgba::Bytes(196, 160, 40), Rgba::Bytes(90, 40, 20), Rgba::Bytes(60, 30, 10)},        // 1K gold
    {Rgba::Bytes(20, 140, 130), Rgba::Bytes(255, 255, 255), Rgba::Bytes(255, 255, 255)},  // 2K teal
    {Rgba::Bytes(186, 28, 36), Rgba::Bytes(255, 255, 255), Rgba::Bytes(255, 255, 255)},   // 5K red
    {Rgba::Bytes(26, 120, 56), Rgba::Bytes(250, 230, 140), Rgba::Bytes(255, 255, 255)},   // 10K green
    {Rgba::Bytes(110, 64, 36), Rgba::Bytes(240, 200, 120), Rgba::Bytes(255, 255, 255)},   // 20K brown
    {Rgba::Bytes(90, 170, 226), Rgba::Bytes(255, 255, 255), Rgba::Bytes(20, 40, 80)},     // 50K sky
};
}  // namespace

ChipStyle ChipStyleFor(int64_t value) {
    constexpr int n = static_cast<int>(std::size(kPalette));
    // Step 3 is the 10 chip; keep it the first colour.
    int step = DenominationStep(value);
    // The double modulo keeps the index in range for steps below 3: value 5 has step 2, giving -1
    // and then 11, the last colour. Past the end the colours repeat: 100000 has step 15 and takes
    // index 0 again, like the 10 chip.
    return kPalette[((step - 3) % n + n) % n];
}

std::string ChipLabel(int64_t value) {
    struct Unit {
        int64_t size;
        const char* suffix;
    };
    // Largest unit first, since the loop stops at the first one that the value reaches.
    static const Unit units[] = {{1000000000000LL, "T"}, {1000000000LL, "B"}, {1000000LL, "M"}, {1000LL, "K"}};
    for (const Unit& u : units) {
        if (value >= u.size) {
            // The tenth is cut off, not rounded: 1250 gives whole 1 and tenth 250 / 100 = 2, so
            // "1.2K".
            int64_t whole = value / u.size, tenth = (value % u.size) / (u.size / 10);
            std::string out = std::to_string(whole);
            // From 100 units up the tenth is dropped to keep the label short: 150500 reads "150K".
            // A zero tenth is left out as well, so 1000 reads "1K".
            if (tenth && whole < 100) {
                out.push_back('.');
                out.push_back(static_cast<char>('0' + tenth));
            }
            out.append(u.suffix);
            return out;
        }
    }
    return std::to_string(value);
}

// Paints from the bottom up: body, edge spots, ring, shaded centre, then the value. Later shapes
// cover earlier ones, so the order shapes the picture.
Image PaintChip(int64_t value, int size) {
    Image img(size, size);
    Painter p(img);
    ChipStyle st = ChipStyleFor(value);
    float s = static_cast<float>(size);
    glm::vec2 c(s * 0.5f);
    // One pixel is left free between the rim and the image border.
    float R = s * 0.5f - 1.0f;
    p.FillCircle(c, R, st.body);
    // Edge spots: six rectangular inserts round the rim.
    for (int i = 0; i < 6; ++i) {
        // The spots sit 60 degrees apart, starting on the +x axis.
        float a0 = (i / 6.0f) * 6.2831853f;
        glm::vec2 dir(std::cos(a0), std::sin(a0));
        glm::vec2 tangent(-dir.y, dir.x);
        p.FillShape(
            c - glm::vec2(R), c + glm::vec2(R),
            [&](glm::vec2 q) {
                glm::vec2 d = q - c;
                float along = glm::dot(d, tangent), out = glm::dot(d, dir);
                // Distance to a box 0.26 R wide that reaches from 0.70 R to 1.02 R along dir;
                // negative means inside.
                float box = std::max(std::fabs(along) - R * 0.13f, std::fabs(out - R * 0.86f) - R * 0.16f);
                // The larger of two distances is the overlap of both shapes, which trims the box's
                // outer end to the round rim.
                return std::max(box, glm::length(d) - R);
            },
            st.insert);
    }
    // Dashed inner ring and a lighter centre for the value.
    p.StrokeCircle(c, R * 0.66f, std::max(1.5f, s * 0.025f), st.insert.WithAlpha(0.9f));
    p.FillShapeShaded(
        c - glm::vec2(R), c + glm::vec2(R), [&](glm::vec2 q) { return sdf::Circle(q, c, R * 0.58f); },
        [&](glm::vec2 q) {
            // t runs from 0 at the top of the centre disc to 1 at its bottom (1.16 R is its
            // diameter), so the body colour goes from lighter to darker.
            float t = std::clamp((q.y - (c.y - R * 0.58f)) / (R * 1.16f), 0.0f, 1.0f);
            return Rgba::Mix(st.body.Scaled(1.25f), st.body.Scaled(0.85f), t);
        });
    std::string label = ChipLabel(value);
    // Longer labels get a smaller font: at size 256, "5K" is set at 92 pixels, "50K" at 76 and
    // "1.5K" at 61.
    int px = static_cast<int>(s * (label.size() <= 2 ? 0.36f : label.size() == 3 ? 0.3f : 0.24f));
    // Without the font the chip is still returned, just without its value.
    if (Font* font = FontLibrary::Default().Get("DejaVuSans", true, false, px)) {
        font->PaintCentred(img, label, c + glm::vec2(s * 0.01f, s * 0.012f), Rgba(0, 0, 0, 0.45f));
        font->PaintCentred(img, label, c, st.text);
    }
    return img;
}

}  // namespace render
