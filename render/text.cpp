/*
 * Turns styled strings into glyph quads for a Batch2D. Layout looks for a finished result under a
 * key made of style, box and text; on a miss BuildLayout parses the tags, breaks the characters
 * into lines while GetGlyph rasterises and packs missing glyphs, and PlaceLines aligns the result.
 * DrawLayout then maps the quads through an origin and two axes. Pages, glyph records and cached
 * layouts refer to one another, so ResetAtlas drops them together and raises generation_. The GL
 * calls need a current context.
 */
#include "render/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/log.h"
#include "render/internal/gl_api.h"

namespace render {

using namespace gl;

namespace {
// PlaceLines divides by this constant to get texture coordinates, so each page must be created at
// exactly this size.
constexpr int kPageSize = 1024;
constexpr int kMaxPages = 8;
// On reaching this count Layout empties the whole cache rather than dropping single entries.
constexpr size_t kMaxLayouts = 2048;

// One code point with its tags already resolved. The size is in final pixels, so a best-fit trial
// at another size yields other values here.
struct StyledChar {
    char32_t cp;
    bool bold, italic;
    glm::vec4 colour;
    float size;
};

// Accepts an exact lower-case name, or # with six or eight hex digits; short forms such as #fff
// are refused. out is written only on success, which lets the caller keep a bad tag as text.
// Example: #ff8000 reads as 255, 128, 0 and gives about (1, 0.502, 0, 1).
bool ParseColour(std::string_view v, glm::vec4& out) {
    static const std::pair<const char*, glm::vec4> named[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"lime", {0, 1, 0, 1}},       {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
    };
    // Lets a quoted value such as "red" match the same table as the bare word.
    if (!v.empty() && v.front() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
    for (const auto& [name, c] : named)
        if (v == name) {
            out = c;
            return true;
        }
    if ((v.size() != 7 && v.size() != 9) || v[0] != '#') return false;
    // Alpha starts opaque and stays so when only six digits follow the #.
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (v.size() - 1) / 2; ++i) {
        unsigned x = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = v[1 + i * 2 + k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            x = x * 16 + static_cast<unsigned>(d);
        }
        vals[i] = x;
    }
    out = {vals[0] / 255.0f, vals[1] / 255.0f, vals[2] / 255.0f, vals[3] / 255.0f};
    return true;
}

// Splits text into characters with their style. Unknown or unbalanced tags stay as text.
std::vector<StyledChar> ParseRich(std::string_view text, const TextStyle& style, float size, bool rich) {
    std::vector<StyledChar> out;
    // The first entry of each stack is the style's own value and is never popped, so back() is
    // valid even after stray closing tags.
    std::vector<glm::vec4> colours{style.colour};
    std::vector<float> sizes{size};
    // Counters instead of flags: in nested bold the inner closing tag lowers the depth from 2 to 1
    // and the text stays bold.
    int bold = style.bold ? 1 : 0, italic = style.italic ? 1 : 0;
    std::string plain;
    auto emit = [&](std::string_view s) {
        for (char32_t cp : DecodeUtf8(s)) out.push_back({cp, bold > 0, italic > 0, colours.back(), sizes.back()});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (rich && text[i] == '<') {
            size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b")
                    ++bold;
                else if (tag == "/b")
                    bold = std::max(0, bold - 1);
                else if (tag == "i")
                    ++italic;
                else if (tag == "/i")
                    italic = std::max(0, italic - 1);
                else if (tag.rfind("color=", 0) == 0) {
                    glm::vec4 c;
                    if (ParseColour(tag.substr(6), c))
                        colours.push_back(glm::vec4(glm::vec3(c), c.a * style.colour.a));
                    else
                        handled = false;
                } else if (tag == "/color") {
                    if (colours.size() > 1) colours.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    // strtof needs a terminated string, hence the copy. It stops at the first
                    // character that is not part of a number, so 20px reads as 20, while a word
                    // gives 0 and the tag stays visible.
                    float s = std::strtof(std::string(tag.substr(5)).c_str(), nullptr);
                    if (s > 0)
                        sizes.push_back(std::clamp(s * size / std::max(style.size, 1.0f), 4.0f, 512.0f));
                    else
                        handled = false;
                } else if (tag == "/size") {
                    if (sizes.size() > 1) sizes.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        // Searching from i + 1 guarantees progress when a < was not a known tag: it is emitted as
        // text up to the next <. In "a < b <b>c" the first < comes out with " b " and the real tag
        // after it still works. Cutting at < cannot split a UTF-8 sequence, since it is a
        // single-byte character.
        size_t next = text.find('<', i + 1);
        if (!rich || next == std::string_view::npos) next = text.size();
        emit(text.substr(i, next - i));
        i = next;
    }
    return out;
}
}  // namespace

// Uses the same parser as drawing, so tags that would show on screen as text also stay here. The
// code points are then encoded back to UTF-8 in one to four bytes; U+00E9, for example, becomes C3
// A9.
std::string StripRichText(std::string_view text) {
    TextStyle style;
    std::string out;
    for (const StyledChar& c : ParseRich(text, style, style.size, true)) {
        char32_t cp = c.cp;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

TextRenderer::TextRenderer(GpuCache& cache, FontLibrary& fonts) : cache_(cache), fonts_(fonts) {}

TextRenderer::~TextRenderer() {
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
}

// Glyph records hold page positions and layouts hold texture coordinates, so neither may outlive
// the pages. This invalidates each Glyph pointer and each reference returned by Layout; the raised
// generation_ is how BuildLayout notices.
void TextRenderer::ResetAtlas() {
    for (Page& p : pages_)
        if (p.texture) glDeleteTextures(1, &p.texture);
    pages_.clear();
    glyphs_.clear();
    layouts_.clear();
    ++generation_;
}

// Packs glyphs left to right on shelves, looking only at the newest page, with a free texel
// between neighbours so linear filtering does not mix them. On a fresh page a 10 by 12 glyph lands
// at (1, 1) and the next one at (12, 1); the shelf below starts its glyphs at y = 15.
bool TextRenderer::Place(int w, int h, int& page, int& x, int& y) {
    // Refuses what not even an empty page could hold. After this test the second attempt, on a
    // fresh page, must succeed.
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!pages_.empty()) {
            Page& p = pages_.back();
            // The row is full: move below its tallest glyph. If the new row is too low as well,
            // the code goes on to a new page.
            if (p.shelfX + w + 1 > p.size) {
                p.shelfY += p.shelfH + 1;
                p.shelfX = 0;
                p.shelfH = 0;
            }
            if (p.shelfY + h + 1 <= p.size) {
                page = static_cast<int>(pages_.size()) - 1;
                x = p.shelfX + 1;
                y = p.shelfY + 1;
                p.shelfX += w + 1;
                p.shelfH = std::max(p.shelfH, h + 1);
                return true;
            }
        }
        if (static_cast<int>(pages_.size()) >= kMaxPages) return false;
        Page p;
        p.size = kPageSize;
        glGenTextures(1, &p.texture);
        glBindTexture(GL_TEXTURE_2D, p.texture);
        // Texels between glyphs are never uploaded later, so they must start as zero coverage.
        std::vector<uint8_t> zero(static_cast<size_t>(p.size) * p.size, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.size, p.size, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(p);
    }
    return false;
}

// Returns the cached glyph or renders and uploads it. The pointer leads into a std::map, whose
// entries do not move on insertion, so it holds until ResetAtlas. Null means the atlas had no
// room.
const TextRenderer::Glyph* TextRenderer::GetGlyph(Font* font, char32_t cp) {
    auto key = std::make_pair(static_cast<const Font*>(font), cp);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    GlyphBitmap bmp;
    Glyph g;
    // A failed render is cached too, as a glyph with page -1 and no advance, so it is not tried
    // again for each layout. A glyph with an advance but an empty bitmap also keeps page -1.
    if (font->RenderGlyph(cp, bmp)) {
        g.advance = bmp.advance;
        g.offsetX = bmp.offsetX;
        g.offsetY = bmp.offsetY;
        if (bmp.width > 0 && bmp.height > 0) {
            if (!Place(bmp.width, bmp.height, g.page, g.x, g.y)) {
                // Every page is full (a great many sizes were used): start the atlas over,
                // once per layout. Layouts made before point into the old pages, so they go too.
                if (resetDuringLayout_) return nullptr;
                resetDuringLayout_ = true;
                engine::Log("render: glyph atlas full, starting over");
                ResetAtlas();
                if (!Place(bmp.width, bmp.height, g.page, g.x, g.y)) return nullptr;
            }
            g.w = bmp.width;
            g.h = bmp.height;
            glBindTexture(GL_TEXTURE_2D, pages_[g.page].texture);
            // Bitmap rows are tightly packed. With GL's default alignment of 4, a 10-pixel row
            // would be read as 12 bytes and the glyph would come out skewed.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE, bmp.alpha.data());
        }
    }
    return &(glyphs_[key] = g);
}

namespace {

using Glyph = TextRenderer::Glyph;

// A glyph set on a line but not yet aligned. The glyph pointer leads into the renderer's map, so
// an item must not be used after the atlas starts over.
struct LaidItem {
    const Glyph* glyph;
    Font* font;
    glm::vec4 colour;
    float x;  // pen position on its line
    char32_t cp;
};

struct LaidLine {
    std::vector<LaidItem> items;
    float width = 0, height = 0, ascent = 0;
};

// Closes a line. The base font's metrics are the minimum, so a blank line still takes up height.
// Trailing spaces are left out of the width, otherwise they would push centred and right-aligned
// text to the left.
void FinishLine(LaidLine& l, const Font& base) {
    l.height = std::max(l.height, base.lineHeight());
    l.ascent = std::max(l.ascent, base.ascent());
    float w = 0;
    for (const LaidItem& it : l.items)
        if (it.cp != ' ') w = std::max(w, it.x + it.glyph->advance);
    l.width = w;
}

// Sets the characters on lines: breaks at newlines and, when wrapping, carries the word after
// the last space to a new line (or breaks inside a word that alone is wider than the box).
// fontOf and glyphOf may return null (the character is skipped); false when glyphOf reports
// that the glyph atlas started over, so the caller lays the text out again.
template <class FontOf, class GlyphOf>
bool BreakIntoLines(const std::vector<StyledChar>& chars, float boxWidth, bool wrap, const Font& base, FontOf fontOf,
                    GlyphOf glyphOf, std::vector<LaidLine>& lines) {
    // There is at least one line from the start, so back() is valid and empty text still yields a
    // line for the caret.
    lines.assign(1, LaidLine{});
    float pen = 0;
    int lastSpace = -1;  // index in the current line's items
    char32_t prev = 0;
    Font* prevFont = nullptr;
    for (const StyledChar& c : chars) {
        if (c.cp == '\n') {
            FinishLine(lines.back(), base);
            lines.emplace_back();
            pen = 0;
            lastSpace = -1;
            prev = 0;
            continue;
        }
        if (c.cp == '\r') continue;
        Font* f = fontOf(c);
        if (!f) continue;
        bool restarted = false;
        const Glyph* g = glyphOf(f, c.cp, restarted);
        // The items gathered so far point at glyphs that were just erased, so leave before
        // anything reads them.
        if (restarted) return false;
        if (!g) continue;
        // Kerning applies only within one Font object; a change to bold or another size on the way
        // gets none.
        if (prev && prevFont == f) pen += f->Kerning(prev, c.cp);
        LaidLine& line = lines.back();
        // A space never causes a break and may hang past the edge. The half pixel absorbs
        // rounding, and an empty line takes any glyph, so a box narrower than one glyph still ends
        // with one glyph per line.
        if (wrap && c.cp != ' ' && pen + g->advance > boxWidth + 0.5f && !line.items.empty()) {
            LaidLine next;
            // Example with 10-pixel glyphs in a 50-pixel box and the text "abc de": e would end at
            // 60. The space is item 3, so cut is 4 and shift is 40, the x of d. d moves to 0 on
            // the new line, pen drops from 50 to 10, and e follows there. With no space on the
            // line, nothing is carried over and pen returns to 0.
            size_t cut = lastSpace >= 0 ? static_cast<size_t>(lastSpace) + 1 : line.items.size();
            float shift = cut < line.items.size() ? line.items[cut].x : pen;
            for (size_t k = cut; k < line.items.size(); ++k) {
                LaidItem it = line.items[k];
                it.x -= shift;
                next.items.push_back(it);
            }
            // Also drops the space at which the line was broken.
            line.items.resize(lastSpace >= 0 ? static_cast<size_t>(lastSpace) : cut);
            FinishLine(line, base);
            pen -= shift;
            lines.push_back(std::move(next));
            lastSpace = -1;
        }
        // Fetched again because push_back may have moved the lines, leaving the earlier reference
        // dangling.
        LaidLine& cur = lines.back();
        if (c.cp == ' ') lastSpace = static_cast<int>(cur.items.size());
        cur.items.push_back({g, f, c.colour, pen, c.cp});
        cur.height = std::max(cur.height, f->lineHeight());
        cur.ascent = std::max(cur.ascent, f->ascent());
        pen += g->advance;
        prev = c.cp;
        prevFont = f;
    }
    FinishLine(lines.back(), base);
    return true;
}

// Places the lines in the box by the style's alignment: glyph quads, line widths and the caret.
void PlaceLines(const std::vector<LaidLine>& lines, glm::vec2 box, const TextStyle& style, TextLayout& out) {
    // Spacing counts between lines but not after the last one: two lines of 20 at spacing 1.5 give
    // 30 + 20 = 50.
    float total = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        total += lines[i].height * (i + 1 < lines.size() ? style.lineSpacing : 1.0f);
    float maxWidth = 0;
    for (const LaidLine& l : lines) maxWidth = std::max(maxWidth, l.width);
    out.size = {maxWidth, total};
    // y points up, so this is the upper edge of the block. For a block of 50 in a box of 100 it is
    // 100 for Top, 75 for Middle and 50 for Bottom.
    float top = style.valign == VAlign::Top ? box.y : style.valign == VAlign::Middle ? (box.y + total) * 0.5f : total;
    float lineTop = top;
    for (size_t li = 0; li < lines.size(); ++li) {
        const LaidLine& l = lines[li];
        // A line wider than the box gets a negative start, spilling over both sides when centred
        // and over the left when right-aligned.
        float x0 = style.halign == HAlign::Left     ? 0.0f
                   : style.halign == HAlign::Centre ? (box.x - l.width) * 0.5f
                                                    : box.x - l.width;
        out.lineWidths.push_back(l.width);
        for (const LaidItem& it : l.items) {
            const Glyph* g = it.glyph;
            if (g->page < 0 || g->w == 0) continue;
            // Glyphs of a smaller size sit on the line's baseline.
            float baselineShift = l.ascent - it.font->ascent();
            PlacedGlyph pg;
            pg.page = g->page;
            // Whole-pixel positions map texels one to one onto box pixels, which keeps unscaled
            // text sharp.
            float gx = std::round(x0 + it.x + g->offsetX);
            float gyTop = std::round(lineTop - baselineShift - g->offsetY);
            pg.min = {gx, gyTop - g->h};
            pg.max = {gx + g->w, gyTop};
            float inv = 1.0f / kPageSize;
            // Page rows run downwards while the box's y runs up, so the quad's lower edge takes
            // the larger v.
            pg.uv = {g->x * inv, (g->y + g->h) * inv, (g->x + g->w) * inv, g->y * inv};
            pg.colour = it.colour;
            out.glyphs.push_back(pg);
        }
        // The caret uses the last item's advance and not the line's width, so it also moves on
        // after a trailing space.
        if (li + 1 == lines.size()) {
            float endX = l.items.empty() ? 0.0f : l.items.back().x + l.items.back().glyph->advance;
            out.caret = {x0 + endX, lineTop - l.height};
            out.caretHeight = l.height;
        }
        lineTop -= l.height * style.lineSpacing;
    }
}

}  // namespace

// Lays the text out once at the given size, without the layout cache. An unavailable base font
// gives a layout with no glyphs.
TextLayout TextRenderer::BuildLayout(std::string_view text, glm::vec2 box, const TextStyle& style, float size) {
    TextLayout out;
    out.fontSize = size;
    std::vector<StyledChar> chars = ParseRich(text, style, size, style.richText);
    Font* base = fonts_.Get(style.family, style.bold, style.italic, static_cast<int>(std::lround(size)));
    if (!base) return out;
    const uint64_t generation = generation_;
    auto fontOf = [&](const StyledChar& c) {
        return fonts_.Get(style.family, c.bold, c.italic, static_cast<int>(std::lround(c.size)));
    };
    auto glyphOf = [&](Font* f, char32_t cp, bool& restarted) {
        const Glyph* g = GetGlyph(f, cp);
        restarted = generation_ != generation;
        return g;
    };
    std::vector<LaidLine> lines;
    // A restart makes all gathered glyph pointers stale, so begin again. This recurses at most
    // once per Layout call: resetDuringLayout_ is set by then, and a second overflow skips the
    // glyph instead.
    if (!BreakIntoLines(chars, box.x, style.wrap, *base, fontOf, glyphOf, lines))
        return BuildLayout(text, box, style, size);  // the atlas started over
    PlaceLines(lines, box, style, out);
    return out;
}

// The returned reference points into the cache. A later Layout call may empty it, so use the
// result at once or copy it.
const TextLayout& TextRenderer::Layout(std::string_view text, glm::vec2 box, const TextStyle& style) {
    // The key: the style and box as text (each number to the digits that tell layouts apart),
    // then the text. Written by to_chars: the home screen asks for every label every frame.
    std::string key;
    key.reserve(96 + text.size());
    // Large enough for any finite float in fixed notation: up to 39 digits, a sign, the point and
    // three decimals.
    char number[64];
    auto put = [&](double v, int digits) {
        const auto end = std::to_chars(number, number + sizeof number, v, std::chars_format::fixed, digits).ptr;
        key.append(number, end);
    };
    auto putInt = [&](int v) {
        const auto end = std::to_chars(number, number + sizeof number, v).ptr;
        key.append(number, end);
    };
    // Each style field that affects the result must be part of the key, or two different styles
    // would share one layout. A new TextStyle field belongs here as well.
    key += style.family;
    key += '|';
    putInt(style.bold);
    putInt(style.italic);
    key += '|';
    put(style.size, 2);
    key += '|';
    for (float c : {style.colour.r, style.colour.g, style.colour.b, style.colour.a}) {
        put(c, 3);
        key += ',';
    }
    key += '|';
    putInt(static_cast<int>(style.halign));
    putInt(static_cast<int>(style.valign));
    key += '|';
    putInt(style.wrap);
    key += '|';
    put(style.lineSpacing, 2);
    key += '|';
    putInt(style.richText);
    key += '|';
    putInt(style.bestFit);
    key += '|';
    for (float v : {style.minSize, style.maxSize, box.x, box.y}) {
        put(v, 1);
        key += '|';
    }
    key += text;
    if (auto it = layouts_.find(key); it != layouts_.end()) return it->second;
    if (layouts_.size() >= kMaxLayouts) layouts_.clear();
    // Allows one atlas restart for this call, shared by all best-fit trials.
    resetDuringLayout_ = false;
    TextLayout layout;
    if (style.bestFit) {
        // The largest whole size in range at which the text fits the box.
        int lo = static_cast<int>(std::max(1.0f, std::floor(style.minSize)));
        // A maximum below the minimum collapses the range to lo.
        int hi = static_cast<int>(std::max<float>(lo, std::floor(style.maxSize)));
        // The smallest size is accepted without a test, so text that fits at no size is still laid
        // out and overflows the box.
        layout = BuildLayout(text, box, style, static_cast<float>(lo));
        // Binary search, assuming that a larger size does not fit where a smaller one failed. From
        // 10 to 40 it tries 25; if that fits, 33; if that fails, 29. Rounding mid up matters: with
        // lo 10 and hi 11, rounding down would try 10 forever.
        while (lo < hi) {
            int mid = (lo + hi + 1) / 2;
            TextLayout candidate = BuildLayout(text, box, style, static_cast<float>(mid));
            bool fits = candidate.size.y <= box.y + 0.5f && candidate.size.x <= box.x + 0.5f;
            if (fits) {
                lo = mid;
                layout = std::move(candidate);
            } else {
                hi = mid - 1;
            }
        }
    } else {
        layout = BuildLayout(text, box, style, style.size);
    }
    // BuildLayout may have started the atlas over, which empties the cache: insert after.
    return layouts_[key] = std::move(layout);
}

// Maps box pixels to the target through the axes, so a yAxis of (0, 2) doubles the height. alpha
// multiplies the colour stored in the layout, which allows fading without a new layout.
void TextRenderer::DrawLayout(Batch2D& batch, const TextLayout& layout, glm::vec2 origin, const ClipRect& clip,
                              glm::vec2 xAxis, glm::vec2 yAxis, float alpha) {
    for (const PlacedGlyph& g : layout.glyphs) {
        // A layout kept by a caller from before an atlas restart can name a page that is gone.
        if (g.page < 0 || g.page >= static_cast<int>(pages_.size())) continue;
        Quad2D q;
        q.corners[0] = origin + xAxis * g.min.x + yAxis * g.min.y;
        q.corners[1] = origin + xAxis * g.min.x + yAxis * g.max.y;
        q.corners[2] = origin + xAxis * g.max.x + yAxis * g.max.y;
        q.corners[3] = origin + xAxis * g.max.x + yAxis * g.min.y;
        q.uv = g.uv;
        q.colour = glm::vec4(glm::vec3(g.colour), g.colour.a * alpha);
        q.clip = clip;
        GpuTexture tex;
        tex.id = pages_[g.page].texture;
        tex.width = tex.height = pages_[g.page].size;
        tex.alphaOnly = true;
        batch.Draw(q, tex);
    }
}

void TextRenderer::Draw(Batch2D& batch, std::string_view text, glm::vec2 origin, glm::vec2 boxSize,
                        const TextStyle& style, const ClipRect& clip, glm::vec2 xAxis, glm::vec2 yAxis) {
    if (text.empty()) return;
    const TextLayout& layout = Layout(text, boxSize, style);
    DrawLayout(batch, layout, origin, clip, xAxis, yAxis);
}

}  // namespace render
