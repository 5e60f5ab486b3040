/*
 * Turns fonts opened through SDL2_ttf into coverage masks and text measurements. A FontLibrary
 * maps family, style and size to a file, opens it on first request and keeps the resulting Font;
 * callers borrow the pointer. Glyph and line painting both render white text with SDL2_ttf and
 * pass the surface through one routine that trims it to its ink and records the trimmed margins as
 * offsets. Measuring instead adds up advances and kerning over decoded code points.
 */
#include "render/font.h"

#include <algorithm>
#include <filesystem>

#include <SDL2/SDL_ttf.h>

#include "common/settings.h"
#include "engine/log.h"

namespace render {

namespace {
TTF_Font* Ttf(void* f) { return static_cast<TTF_Font*>(f); }

// Starts SDL2_ttf on demand, so resolving file names needs no font system. After a failure nothing
// is remembered, and the next call tries again.
bool EnsureTtf() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        engine::LogError(std::string("render: font system unavailable: ") + TTF_GetError());
        return false;
    }
    return true;
}

// Coverage of an ARGB8888 surface (white text) as a tight mask.
void MaskFromSurface(SDL_Surface* s, GlyphBitmap& out) {
    // The conversion guarantees 32-bit pixels with alpha in the top byte, which the shift by 24
    // below relies on.
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    // The bounds start inverted, so a surface without ink leaves maxX at -1 and the output
    // untouched.
    int minX = conv->w, minY = conv->h, maxX = -1, maxY = -1;
    auto alphaAt = [&](int x, int y) {
        // Pitch is in bytes and may include row padding, so rows are stepped by pitch / 4 pixels
        // and not by the width.
        auto* row = static_cast<const uint32_t*>(conv->pixels) + static_cast<size_t>(y) * (conv->pitch / 4);
        return static_cast<uint8_t>(row[x] >> 24);
    };
    for (int y = 0; y < conv->h; ++y)
        for (int x = 0; x < conv->w; ++x)
            if (alphaAt(x, y)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (maxX >= minX) {
        out.width = maxX - minX + 1;
        out.height = maxY - minY + 1;
        out.alpha.resize(static_cast<size_t>(out.width) * out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.alpha[static_cast<size_t>(y) * out.width + x] = alphaAt(minX + x, minY + y);
        // Added, not assigned: the caller may already have set a starting offset from the pen.
        out.offsetX += minX;
        out.offsetY += minY;
    }
    SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
}
}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. Stray
        // continuation bytes match nothing and give 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Strips the length bits from the lead byte. For C3 A9 the mask is 0x1F, leaving 3; then
        // (3 << 6) | 0x29 gives U+00E9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        // A broken sequence consumes only its lead byte, so the bytes after it are decoded afresh:
        // C3 41 gives U+FFFD, then "A".
        i += ok ? len : 1;
    }
    return out;
}

Font::~Font() {
    // Once SDL2_ttf has been shut down the handle must not be closed, hence the check.
    if (font_ && TTF_WasInit()) TTF_CloseFont(Ttf(font_));
}

bool Font::RenderGlyph(char32_t cp, GlyphBitmap& out) const {
    out = {};
    out.advance = Advance(cp);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (TTF_GlyphMetrics32(Ttf(font_), cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return false;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(Ttf(font_), cp, SDL_Color{255, 255, 255, 255});
    if (!s) return true;  // blank glyph (space): only an advance
    // Ink reaching left of the pen starts at a negative offset; trimming then adds the blank
    // columns. With minx -2 and one blank column the result is -1.
    out.offsetX = std::min(0, minx);
    MaskFromSurface(s, out);
    SDL_FreeSurface(s);
    return true;
}

// Looked up once per code point and then cached; a failed lookup is cached as 0. The cache is
// written even though the method is const, so concurrent calls on one Font need a lock.
float Font::Advance(char32_t cp) const {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    int minx, maxx, miny, maxy, adv = 0;
    if (TTF_GlyphMetrics32(Ttf(font_), cp, &minx, &maxx, &miny, &maxy, &adv) != 0) adv = 0;
    advances_[cp] = static_cast<float>(adv);
    return static_cast<float>(adv);
}

float Font::Kerning(char32_t left, char32_t right) const {
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(Ttf(font_), left, right));
}

glm::vec2 Font::Measure(std::string_view utf8) const {
    std::u32string cps = DecodeUtf8(utf8);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += Advance(cps[i]);
        if (i + 1 < cps.size()) w += Kerning(cps[i], cps[i + 1]);
    }
    return {w, lineHeight_};
}

void Font::Paint(Image& target, std::string_view utf8, glm::vec2 topLeft, Rgba colour) const {
    if (utf8.empty()) return;
    std::string text(utf8);
    SDL_Surface* s = TTF_RenderUTF8_Blended(Ttf(font_), text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return;
    GlyphBitmap mask;
    MaskFromSurface(s, mask);
    SDL_FreeSurface(s);
    target.CompositeMask(mask.alpha.data(), mask.width, mask.height, mask.width,
                         static_cast<int>(std::lround(topLeft.x)) + mask.offsetX,
                         static_cast<int>(std::lround(topLeft.y)) + mask.offsetY, colour);
}

void Font::PaintCentred(Image& target, std::string_view utf8, glm::vec2 centre, Rgba colour) const {
    glm::vec2 size = Measure(utf8);
    // Centre the ink of capitals and digits, not the whole line box with its descent.
    float capTop = ascent_ * 0.28f;
    // With an ascent of 50, capitals are taken to start 14 below the line's top and to be 36 high,
    // so the line's top lands 32 above the centre.
    float capHeight = ascent_ * 0.72f;
    Paint(target, utf8, {centre.x - size.x * 0.5f, centre.y - capTop - capHeight * 0.5f}, colour);
}

FontLibrary::FontLibrary(std::string fontDir, std::string displayFile)
    : fontDir_(std::move(fontDir)), displayFile_(std::move(displayFile)) {}

FontLibrary::~FontLibrary() { fonts_.clear(); }

FontLibrary& FontLibrary::Default() {
    // Built on the first call, so the settings are read once and later changes to them have no
    // effect here.
    static FontLibrary library(
        sicbo::Settings::Global().GetString("render.fontDir", "/usr/share/fonts/truetype/dejavu"),
        sicbo::Settings::Global().GetString("render.displayFont",
                                            "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf"));
    return library;
}

std::string FontLibrary::FileFor(const std::string& family, bool bold, bool italic) const {
    if (family == kDisplayFamily) {
        std::error_code ec;
        if (!displayFile_.empty() && std::filesystem::exists(displayFile_, ec)) return displayFile_;
        return FileFor("DejaVuSans", true, italic);
    }
    std::string base = family.empty() ? "DejaVuSans" : family;
    bool serif = base.find("Serif") != std::string::npos;
    std::string suffix;
    if (bold && italic)
        suffix = serif ? "-BoldItalic" : "-BoldOblique";
    else if (bold)
        suffix = "-Bold";
    else if (italic)
        suffix = serif ? "-Italic" : "-Oblique";
    return (std::filesystem::path(fontDir_) / (base + suffix + ".ttf")).string();
}

Font* FontLibrary::Get(const std::string& family, bool bold, bool italic, int pixelSize) {
    // The display face is a condensed capital face: a third larger, its letters stand as tall
    // as the text face's and take no more room across.
    if (family == kDisplayFamily && FileFor(family, bold, italic) == displayFile_) pixelSize = pixelSize * 4 / 3;
    // Clamped after the enlargement: a display size of 30 opens at 40, and 450 becomes 600, then
    // 512.
    pixelSize = std::clamp(pixelSize, 4, 512);
    std::string path = FileFor(family, bold, italic);
    std::error_code ec;
    // Only names of our own families reach a file: anything else becomes DejaVuSans.
    bool plainName = !family.empty() && family.find_first_of("/\\.") == std::string::npos;
    if (!plainName || !std::filesystem::exists(path, ec)) path = FileFor("DejaVuSans", bold, italic);
    if (!std::filesystem::exists(path, ec)) path = FileFor("DejaVuSans", false, false);
    // Keyed by the resolved file, so families that fall back to the same file at the same size
    // share one Font.
    auto key = std::make_tuple(path, pixelSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    if (!EnsureTtf()) return nullptr;
    TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
    if (!f) {
        if (!warned_) engine::LogError("render: no font at " + path + ": " + TTF_GetError());
        warned_ = true;
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(f, 1);
    std::unique_ptr<Font> font(new Font());
    font->font_ = f;
    font->pixelSize_ = pixelSize;
    font->ascent_ = static_cast<float>(TTF_FontAscent(f));
    font->lineHeight_ = static_cast<float>(TTF_FontHeight(f));
    // Taken before the move empties the pointer. The library keeps ownership, and the result stays
    // valid until the library is destroyed.
    Font* raw = font.get();
    fonts_[key] = std::move(font);
    return raw;
}

}  // namespace render
