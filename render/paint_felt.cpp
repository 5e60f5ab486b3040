// The felt, painted from the table layout: what the player sees is what the hit test touches.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/content.h"
#include "render/font.h"

namespace render {

namespace {
int Digit(const std::string& s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1; }
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
// The number after a prefix when the rest is all digits, else -1.
int NumberAfter(const std::string& s, size_t at) {
    if (at >= s.size() || s.size() - at > 2) return -1;
    for (size_t i = at; i < s.size(); ++i)
        if (Digit(s, i) < 0) return -1;
    return std::atoi(s.c_str() + at);
}

// Payouts printed on the felt (stake × factor won, as the bet catalogue settles them).
const int kTotalFactor[18] = {0, 0, 0, 0, 50, 30, 18, 12, 8, 6, 5, 5, 6, 8, 12, 18, 30, 50};
std::string Pays(int factor) { return std::to_string(factor) + ":1"; }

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
    int px = std::max(4, static_cast<int>(maxH * 1.25f));
    for (; px >= 6; px = px > 24 ? px * 9 / 10 : px - 1) {
        Font* f = FontLibrary::Default().Get("DejaVuSans", bold, false, px);
        if (!f) return nullptr;
        glm::vec2 size = f->Measure(text);
        if (size.x <= maxW && f->ascent() * 0.75f <= maxH) return f;
    }
    return FontLibrary::Default().Get("DejaVuSans", bold, false, 6);
}

void CentredText(Image& img, const std::string& text, glm::vec2 centre, float maxW, float maxH, Rgba colour,
                 bool bold = true) {
    if (text.empty()) return;
    if (Font* f = FitFont(text, maxW, maxH, bold)) {
        f->PaintCentred(img, text, centre + glm::vec2(0, std::max(1.0f, maxH * 0.05f)), Rgba(0, 0, 0, 0.35f));
        f->PaintCentred(img, text, centre, colour);
    }
}

void DieAt(Image& img, int face, glm::vec2 centre, float size) {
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
    int cols = n == 6 ? 2 : preferColumn ? 1 : n;
    int rows = (n + cols - 1) / cols;
    float cell = std::min(size.x / cols, size.y / rows);
    float die = cell * 0.84f;
    glm::vec2 origin = min + (size - glm::vec2(cols * cell, rows * cell)) * 0.5f;
    for (int i = 0; i < n; ++i)
        DieAt(img, dice[i], origin + glm::vec2((i % cols + 0.5f) * cell, (i / cols + 0.5f) * cell), die);
}
}  // namespace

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
        if (n >= 4 && n <= 17) return {K::Total, {std::to_string(n)}, {}, Pays(kTotalFactor[n])};
    }
    if (StartsWith(name, "comb") && name.size() == 6) {
        int a = Digit(name, 4), b = Digit(name, 5);
        if (a >= 1 && b <= 6 && a < b) return {K::Combination, {}, {a, b}, Pays(5)};
    }
    if (StartsWith(name, "single")) {
        int n = NumberAfter(name, 6);
        if (n >= 1 && n <= 6) return {K::Single, {}, {n}, "1:1  2:1  3:1"};
    }
    l.lines = {name};
    return l;
}

Image PaintFelt(const FeltLayout& layout, int pixelWidth, const FeltStyle& style) {
    float refW = layout.referenceWidth > 0 ? layout.referenceWidth : 1600.0f;
    float refH = layout.referenceHeight > 0 ? layout.referenceHeight : 900.0f;
    pixelWidth = std::clamp(pixelWidth, 16, 8192);
    float k = pixelWidth / refW;
    int pixelHeight = std::max(1, static_cast<int>(std::lround(refH * k)));
    Image img(pixelWidth, pixelHeight);

    // Cloth: a fine grain and a darker rim.
    uint8_t* px = img.data();
    glm::vec2 mid(pixelWidth * 0.5f, pixelHeight * 0.5f);
    for (int y = 0; y < pixelHeight; ++y)
        for (int x = 0; x < pixelWidth; ++x) {
            glm::vec2 d = (glm::vec2(x, y) - mid) / mid;
            float vignette = std::clamp(glm::dot(d, d) * 0.35f, 0.0f, 1.0f);
            float grain = ((Hash(static_cast<uint32_t>(y * 8191 + x) ^ style.grainSeed) & 255) / 255.0f - 0.5f) * 0.06f;
            Rgba c = Rgba::Mix(style.felt, style.feltEdge, vignette);
            uint8_t* p = px + (static_cast<size_t>(y) * pixelWidth + x) * 4;
            p[0] = static_cast<uint8_t>(std::clamp(c.r + grain, 0.0f, 1.0f) * 255.0f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g + grain, 0.0f, 1.0f) * 255.0f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b + grain, 0.0f, 1.0f) * 255.0f);
            p[3] = 255;
        }

    Painter p(img);
    float line = std::max(1.0f, style.lineWidth * k);
    for (const FeltSpot& spot : layout.spots) {
        if (spot.w <= 0 || spot.h <= 0) continue;
        float x = spot.x * k, y = spot.y * k, w = spot.w * k, h = spot.h * k;
        SpotLabel label = DescribeSpot(spot.name);
        using K = SpotLabel::Kind;
        float pad = std::min(w, h) * 0.06f;
        glm::vec2 min(x + pad, y + pad), max(x + w - pad, y + h - pad);
        glm::vec2 inner = max - min;

        switch (label.kind) {
            case K::Triple:
            case K::AnyTriple:
                p.FillRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, line * 2,
                                  style.accent.WithAlpha(0.55f));
                break;
            case K::Small:
            case K::Big:
                p.FillRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, line * 2, Rgba(0, 0, 0, 0.12f));
                break;
            case K::Dealer:
            case K::Player:
            case K::Tray:
                // Places without a stake: a soft dashed-looking outline, no panel.
                p.StrokeRoundedRect(x + line, y + line, w - 2 * line, h - 2 * line, h * 0.3f, line * 0.7f,
                                    style.line.WithAlpha(0.45f));
                CentredText(img, label.lines.empty() ? "" : label.lines[0], {x + w * 0.5f, y + h * 0.5f}, w * 0.6f,
                            h * 0.32f, style.text.WithAlpha(0.35f));
                continue;
            default: break;
        }
        p.StrokeRoundedRect(x, y, w, h, line * 1.5f, line, style.line);

        bool wide = inner.x > inner.y * 1.8f;
        if (wide && !label.dice.empty()) {
            // Die on the left, words and payout on the right (the singles row).
            float dieBox = inner.y;
            DiceGroup(img, label.dice, min, {min.x + dieBox, max.y}, false);
            float tx = min.x + dieBox + pad;
            CentredText(img, label.payout, {(tx + max.x) * 0.5f, (min.y + max.y) * 0.5f}, max.x - tx, inner.y * 0.3f,
                        style.payout);
            continue;
        }
        // Column: words, dice, payout.
        // The triples' spots are small: their payout takes a third of the height, so "150:1"
        // still reads at a table seen whole on a small screen.
        const float payoutShare = label.kind == K::Triple ? 0.34f : label.dice.empty() ? 0.16f : 0.14f;
        float payoutH = label.payout.empty() ? 0.0f : inner.y * payoutShare;
        float wordsH = 0.0f;
        if (!label.lines.empty()) wordsH = label.dice.empty() ? inner.y - payoutH * 1.6f : inner.y * 0.22f;
        float diceH = inner.y - wordsH - payoutH * (label.kind == K::Triple ? 1.15f : 1.4f);
        float cursor = min.y;
        if (!label.lines.empty()) {
            float each = wordsH / label.lines.size();
            for (size_t i = 0; i < label.lines.size(); ++i) {
                bool first = i == 0;
                float lineH = each * (first ? 0.62f : 0.42f);
                CentredText(img, label.lines[i], {x + w * 0.5f, cursor + each * 0.5f}, inner.x * 0.92f, lineH,
                            first ? style.text : style.text.WithAlpha(0.9f));
                cursor += each;
            }
        }
        if (!label.dice.empty() && diceH > 0) {
            bool column = label.kind == K::Double || label.kind == K::Combination;
            DiceGroup(img, label.dice, {min.x, cursor}, {max.x, cursor + diceH}, column);
            cursor += diceH;
        }
        if (!label.payout.empty())
            CentredText(img, label.payout, {x + w * 0.5f, max.y - payoutH * (label.kind == K::Triple ? 0.55f : 0.7f)},
                        inner.x * 0.9f, payoutH, style.payout);
    }
    return img;
}

}  // namespace render
