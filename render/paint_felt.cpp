// The felt, painted from the table layout: what the player sees is what the hit test touches.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/content.h"
#include "render/font.h"

namespace render {

namespace {
// Gives -1 past the end of the string too, so callers may ask for a position without checking the
// length.
int Digit(const std::string& s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1; }
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// The number after a prefix when the rest is all digits, else -1.
int NumberAfter(const std::string& s, size_t at) {
    // An empty rest or more than two digits counts as no number, which also keeps atoi far from
    // overflow.
    if (at >= s.size() || s.size() - at > 2) return -1;
    for (size_t i = at; i < s.size(); ++i)
        if (Digit(s, i) < 0) return -1;
    return std::atoi(s.c_str() + at);
}

// Payouts printed on the felt (stake × factor won, as the bet catalogue settles them).
const int kTotalFactor[18] = {0, 0, 0, 0, 50, 30, 18, 12, 8, 6, 5, 5, 6, 8, 12, 18, 30, 50};
std::string Pays(int factor) { return std::to_string(factor) + ":1"; }

// Scrambles the bits so that neighbouring pixels get unrelated grain. It keeps no state, so the
// same seed and size give the same cloth.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

// The largest font size at which text fits the box (bold DejaVu Sans), or nullptr.
Font* FitFont(const std::string& text, float maxW, float maxH, bool bold = true) {
    // Starts above the box height because the fit test below measures only three quarters of the
    // ascent. A box 16 high starts at 20 pixels.
    int px = std::max(4, static_cast<int>(maxH * 1.25f));
    // Big sizes shrink by a tenth, small ones by a pixel: 40, 36, 32, 28, 25, 22, 21 and so on.
    // This keeps the number of fonts tried low where a pixel hardly shows.
    for (; px >= 6; px = px > 24 ? px * 9 / 10 : px - 1) {
        Font* f = FontLibrary::Default().Get("DejaVuSans", bold, false, px);
        if (!f) return nullptr;
        glm::vec2 size = f->Measure(text);
        if (size.x <= maxW && f->ascent() * 0.75f <= maxH) return f;
    }
    // Nothing fitted down to 6 pixels, or the box was too low for the loop to start: the text is
    // set at 6 even if it overflows. Null comes back only when the library has no font to give.
    return FontLibrary::Default().Get("DejaVuSans", bold, false, 6);
}

void CentredText(Image& img, const std::string& text, glm::vec2 centre, float maxW, float maxH, Rgba colour,
                 bool bold = true) {
    if (text.empty()) return;
    if (Font* f = FitFont(text, maxW, maxH, bold)) {
        // The shadow goes down first and lies at least one pixel lower, so it still shows on a
        // small felt.
        f->PaintCentred(img, text, centre + glm::vec2(0, std::max(1.0f, maxH * 0.05f)), Rgba(0, 0, 0, 0.35f));
        f->PaintCentred(img, text, centre, colour);
    }
}

void DieAt(Image& img, int face, glm::vec2 centre, float size) {
    // The picture has a whole number of pixels, at least 4, while the shadow below uses the exact
    // size.
    Image die = PaintDieFace(face, std::max(4, static_cast<int>(size)));
    // A shadow under the die picture lifts it off the cloth.
    Painter(img).FillRoundedRect(centre.x - size * 0.5f + size * 0.05f, centre.y - size * 0.5f + size * 0.07f, size,
                                 size, size * 0.16f, Rgba(0, 0, 0, 0.35f));
    img.Composite(die, static_cast<int>(std::lround(centre.x - die.width() * 0.5f)),
                  static_cast<int>(std::lround(centre.y - die.height() * 0.5f)));
}

// Dice pictures inside a box: a column, a row or (for six) a grid, as the box shape suits.
void DiceGroup(Image& img, const std::vector<int>& dice, glm::vec2 min, glm::vec2 max, bool preferColumn) {
    if (dice.empty()) return;
    glm::vec2 size = max - min;
    int n = static_cast<int>(dice.size());
    // Six dice take two columns and three rows whatever the caller prefers.
    int cols = n == 6 ? 2 : preferColumn ? 1 : n;
    int rows = (n + cols - 1) / cols;
    // The tighter direction sets the square cell: six dice in a box of 60 by 90 get min(60 / 2, 90
    // / 3) = 30, and each die is drawn 25.2 wide.
    float cell = std::min(size.x / cols, size.y / rows);
    float die = cell * 0.84f;
    // Space left over is split evenly, so the group sits in the middle of its box.
    glm::vec2 origin = min + (size - glm::vec2(cols * cell, rows * cell)) * 0.5f;
    for (int i = 0; i < n; ++i)
        DieAt(img, dice[i], origin + glm::vec2((i % cols + 0.5f) * cell, (i / cols + 0.5f) * cell), die);
}
}  // namespace

// Turns a spot's name into what is printed there. A name that fits no pattern, or whose number is
// out of range such as "double7", falls through to the end and is printed as it stands.
SpotLabel DescribeSpot(const std::string& name) {
    SpotLabel l;
    using K = SpotLabel::Kind;
    if (name == "small") return {K::Small, {"SMALL", "4 - 10"}, {}, Pays(1)};
    if (name == "big") return {K::Big, {"BIG", "11 - 17"}, {}, Pays(1)};
    if (name == "trible") return {K::AnyTriple, {"ANY TRIPLE"}, {1, 2, 3, 4, 5, 6}, Pays(24)};
    if (name == "stack") return {K::Dealer, {"DEALER"}, {}, ""};
    if (name == "player") return {K::Player, {"PLAYER"}, {}, ""};
    if (name == "chips") return {K::Tray, {}, {}, ""};
    if (StartsWith(name, "double")) {
        int n = NumberAfter(name, 6);
        if (n >= 1 && n <= 6) return {K::Double, {}, {n, n}, Pays(8)};
    }
    if (StartsWith(name, "trible")) {
        int n = NumberAfter(name, 6);
        if (n >= 1 && n <= 6) return {K::Triple, {}, {n, n, n}, Pays(150)};
    }
    if (StartsWith(name, "total")) {
        int n = NumberAfter(name, 5);
        // The range check also guards the table index. "total9" reads entry 9 and prints "6:1".
        if (n >= 4 && n <= 17) return {K::Total, {std::to_string(n)}, {}, Pays(kTotalFactor[n])};
    }
    if (StartsWith(name, "comb") && name.size() == 6) {
        int a = Digit(name, 4), b = Digit(name, 5);
        // The lower die must come first: "comb12" is a pair, "comb21" is not. A missing digit is
        // -1 and fails a < b, so b needs no lower bound.
        if (a >= 1 && b <= 6 && a < b) return {K::Combination, {}, {a, b}, Pays(5)};
    }
    if (StartsWith(name, "single")) {
        int n = NumberAfter(name, 6);
        if (n >= 1 && n <= 6) return {K::Single, {}, {n}, "1:1  2:1  3:1"};
    }
    l.lines = {name};
    return l;
}

namespace {

// What the painter puts inside one spot, at k pixels per reference unit: its panel, its words
// (each fitted into a box), its dice pictures and its payout.
struct SpotWords {
    std::string text;
    // The middle of the text; maxW and maxH are the box that FitFont fits the font into.
    glm::vec2 centre;
    float maxW, maxH;
    bool payout;  // the payout's colour, else the words' (dimmed below the first line)
    float alpha = 1.0f;
};
struct SpotDice {
    std::vector<int> dice;
    glm::vec2 min, max;
    // Handed to DiceGroup as preferColumn.
    bool column;
};
struct SpotPieces {
    SpotLabel::Kind kind = SpotLabel::Kind::Other;
    bool outlineOnly = false;  // places without a stake: a soft outline, no panel
    std::vector<SpotWords> words{};
    std::vector<SpotDice> dice{};
};

// Holds the layout rules for both users: PaintFelt calls it at its pixel scale and FeltLabelBoxes
// at k = 1. A change here therefore moves the painted pieces and the reported boxes together.
SpotPieces LayOutSpot(const FeltSpot& spot, float k) {
    const float x = spot.x * k, y = spot.y * k, w = spot.w * k, h = spot.h * k;
    const SpotLabel label = DescribeSpot(spot.name);
    using K = SpotLabel::Kind;
    SpotPieces out;
    out.kind = label.kind;
    // Taken from the shorter side, so the margin is equal on all four sides.
    const float pad = std::min(w, h) * 0.06f;
    const glm::vec2 min(x + pad, y + pad), max(x + w - pad, y + h - pad);
    const glm::vec2 inner = max - min;
    if (label.kind == K::Dealer || label.kind == K::Player || label.kind == K::Tray) {
        out.outlineOnly = true;
        // The tray has no words and gets just its outline.
        if (!label.lines.empty())
            out.words.push_back({label.lines[0], {x + w * 0.5f, y + h * 0.5f}, w * 0.6f, h * 0.32f, false, 0.35f});
        return out;
    }
    // Measured inside the margin: a spot of 200 by 100 has a pad of 6 and an inner box of 188 by
    // 88, a ratio of 2.14, so it counts as wide.
    const bool wide = inner.x > inner.y * 1.8f;
    if (wide && !label.dice.empty()) {
        // Die on the left, words and payout on the right (the singles row).
        const float dieBox = inner.y;
        // A square as high as the inner box; the text gets the width that remains after one more
        // pad.
        out.dice.push_back({label.dice, min, {min.x + dieBox, max.y}, false});
        const float tx = min.x + dieBox + pad;
        out.words.push_back(
            {label.payout, {(tx + max.x) * 0.5f, (min.y + max.y) * 0.5f}, max.x - tx, inner.y * 0.3f, true});
        return out;
    }
    // Column: words, dice, payout.
    // The triples' spots are small: their payout takes a third of the height, so "150:1"
    // still reads at a table seen whole on a small screen.
    const float payoutShare = label.kind == K::Triple ? 0.34f : label.dice.empty() ? 0.16f : 0.14f;
    const float payoutH = label.payout.empty() ? 0.0f : inner.y * payoutShare;
    float wordsH = 0.0f;
    // Without dice the words take what the payout leaves. With an inner height of 100 the payout
    // is 16 high and the words get 100 - 25.6 = 74.4.
    if (!label.lines.empty()) wordsH = label.dice.empty() ? inner.y - payoutH * 1.6f : inner.y * 0.22f;
    // Rather more than the payout's own height is held back, which leaves a gap above it. For a
    // double with an inner height of 100 the payout is 14 high and the dice get 100 - 19.6 = 80.4.
    const float diceH = inner.y - wordsH - payoutH * (label.kind == K::Triple ? 1.15f : 1.4f);
    float cursor = min.y;
    if (!label.lines.empty()) {
        // The lines share the height equally, but the first is set larger: of 37.2 each, the first
        // line's text box is 23.1 high and the next one's 15.6.
        const float each = wordsH / label.lines.size();
        for (size_t i = 0; i < label.lines.size(); ++i) {
            const bool first = i == 0;
            out.words.push_back({label.lines[i],
                                 {x + w * 0.5f, cursor + each * 0.5f},
                                 inner.x * 0.92f,
                                 each * (first ? 0.62f : 0.42f),
                                 false,
                                 first ? 1.0f : 0.9f});
            cursor += each;
        }
    }
    // Dice are left out when words and payout use up the height.
    if (!label.dice.empty() && diceH > 0) {
        out.dice.push_back({label.dice,
                            {min.x, cursor},
                            {max.x, cursor + diceH},
                            label.kind == K::Double || label.kind == K::Combination});
        cursor += diceH;
    }
    // Placed from the bottom edge, not from the cursor. With an inner height of 100, a triple's
    // payout is 34 high and centred at 81.3, so it spans 64.3 to 98.3, below dice that end at
    // 60.9.
    if (!label.payout.empty())
        out.words.push_back({label.payout,
                             {x + w * 0.5f, max.y - payoutH * (label.kind == K::Triple ? 0.55f : 0.7f)},
                             inner.x * 0.9f,
                             payoutH,
                             true});
    return out;
}

}  // namespace

// Boxes are in the layout's reference units, whatever size the felt is painted at. Spots without
// an area are skipped, as in PaintFelt.
std::vector<FeltLabelBox> FeltLabelBoxes(const FeltLayout& layout) {
    std::vector<FeltLabelBox> out;
    for (const FeltSpot& spot : layout.spots) {
        if (spot.w <= 0 || spot.h <= 0) continue;
        const SpotPieces pieces = LayOutSpot(spot, 1.0f);
        for (const SpotWords& words : pieces.words) {
            if (words.text.empty()) continue;
            // The fitted font is at most 1.25 times the box's height, its shadow a little lower.
            const float high = words.maxH * 1.25f;
            // The width is the limit the font was fitted to, not the measured text, so short words
            // get a box wider than themselves. With maxH 16 the box starts 10 above the centre and
            // ends 12 below it.
            out.push_back({spot.name, words.text, words.centre.x - words.maxW * 0.5f, words.centre.y - high * 0.5f,
                           words.maxW, high * 1.1f});
        }
        for (const SpotDice& dice : pieces.dice)
            out.push_back(
                {spot.name, "dice", dice.min.x, dice.min.y, dice.max.x - dice.min.x, dice.max.y - dice.min.y});
    }
    return out;
}

Image PaintFelt(const FeltLayout& layout, int pixelWidth, const FeltStyle& style) {
    // A layout without a usable reference size is treated as 1600 by 900, which also avoids
    // dividing by zero below.
    float refW = layout.referenceWidth > 0 ? layout.referenceWidth : 1600.0f;
    float refH = layout.referenceHeight > 0 ? layout.referenceHeight : 900.0f;
    pixelWidth = std::clamp(pixelWidth, 16, 8192);
    // One scale serves both axes, so the height follows from the width: 800 pixels for a 1600 by
    // 900 layout give k = 0.5 and a height of 450.
    float k = pixelWidth / refW;
    int pixelHeight = std::max(1, static_cast<int>(std::lround(refH * k)));
    Image img(pixelWidth, pixelHeight);

    // Cloth: a fine grain and a darker rim.
    uint8_t* px = img.data();
    glm::vec2 mid(pixelWidth * 0.5f, pixelHeight * 0.5f);
    for (int y = 0; y < pixelHeight; ++y)
        for (int x = 0; x < pixelWidth; ++x) {
            glm::vec2 d = (glm::vec2(x, y) - mid) / mid;
            // d runs from -1 to 1 on both axes, so the edge colour's share is 0 in the middle,
            // 0.35 halfway along a side and 0.7 in the corners.
            float vignette = std::clamp(glm::dot(d, d) * 0.35f, 0.0f, 1.0f);
            // The low eight bits become a shift between -0.03 and 0.03. The same shift goes to all
            // three channels, so the grain changes the brightness and not the tint.
            float grain = ((Hash(static_cast<uint32_t>(y * 8191 + x) ^ style.grainSeed) & 255) / 255.0f - 0.5f) * 0.06f;
            Rgba c = Rgba::Mix(style.felt, style.feltEdge, vignette);
            uint8_t* p = px + (static_cast<size_t>(y) * pixelWidth + x) * 4;
            p[0] = static_cast<uint8_t>(std::clamp(c.r + grain, 0.0f, 1.0f) * 255.0f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g + grain, 0.0f, 1.0f) * 255.0f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b + grain, 0.0f, 1.0f) * 255.0f);
            p[3] = 255;
        }

    Painter p(img);
    // At least one pixel, so the lines do not vanish on a small felt.
    float line = std::max(1.0f, style.lineWidth * k);
    for (const FeltSpot& spot : layout.spots) {
        if (spot.w <= 0 || spot.h <= 0) continue;
        const float x = spot.x * k, y = spot.y * k, w = spot.w * k, h = spot.h * k;
        const SpotPieces pieces = LayOutSpot(spot, k);
        using K = SpotLabel::Kind;
        // The tinted panel goes down before the outline, words and dice, which would otherwise be
        // covered by it. It is inset by the line width to stay within the border.
        switch (pieces.kind) {
            case K::Triple:
            case K::AnyTriple:
                p.FillRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, line * 2,
                                  style.accent.WithAlpha(0.55f));
                break;
            case K::Small:
            case K::Big:
                p.FillRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, line * 2, Rgba(0, 0, 0, 0.12f));
                break;
            default: break;
        }
        if (pieces.outlineOnly)
            p.StrokeRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, h * 0.3f, line * 0.7f,
                                style.line.WithAlpha(0.45f));
        else
            p.StrokeRoundedRect(x, y, w, h, line * 1.5f, line, style.line);
        for (const SpotWords& words : pieces.words) {
            const Rgba colour = words.payout ? style.payout : style.text;
            // The alpha is replaced only for dimmed words, so a style colour with its own alpha
            // keeps it at full strength.
            CentredText(img, words.text, words.centre, words.maxW, words.maxH,
                        words.alpha < 1.0f ? colour.WithAlpha(words.alpha) : colour);
        }
        for (const SpotDice& dice : pieces.dice) DiceGroup(img, dice.dice, dice.min, dice.max, dice.column);
    }
    return img;
}

}  // namespace render
