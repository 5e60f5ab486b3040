#pragma once
// Fonts from the system (DejaVu), through SDL2_ttf: glyph pictures for the text atlas and
// whole lines painted into pictures (felt labels, chip values).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <glm/glm.hpp>

#include "render/image.h"

namespace render {

// One glyph as a coverage mask, placed relative to the pen on the line's top edge.
struct GlyphBitmap {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;  // width × height, row 0 at the top
    int offsetX = 0;             // left edge relative to the pen
    int offsetY = 0;             // top edge below the line's top
    float advance = 0.0f;
};

// One face at one pixel size.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }
    float lineHeight() const { return lineHeight_; }

    bool RenderGlyph(char32_t codepoint, GlyphBitmap& out) const;
    float Advance(char32_t codepoint) const;
    float Kerning(char32_t left, char32_t right) const;
    // Width and height of one line of UTF-8 text.
    glm::vec2 Measure(std::string_view utf8) const;
    // Paints one line with its top-left corner at topLeft.
    void Paint(Image& target, std::string_view utf8, glm::vec2 topLeft, Rgba colour) const;
    // Paints one line centred on centre (both ways).
    void PaintCentred(Image& target, std::string_view utf8, glm::vec2 centre, Rgba colour) const;

private:
    friend class FontLibrary;
    Font() = default;
    void* font_ = nullptr;  // TTF_Font
    int pixelSize_ = 0;
    float ascent_ = 0.0f, lineHeight_ = 0.0f;
    mutable std::map<char32_t, float> advances_;
};

// Faces by family name ("DejaVuSans", "DejaVuSerif", "DejaVuSansMono", "DejaVuSansCondensed")
// and style, and the display face of titles and buttons ("Display": one file, package
// fonts-bebas-neue; bold DejaVu Sans where it is missing). A family whose file is missing
// falls back to DejaVuSans; with no font at all, Get returns nullptr (logged once) and text
// is simply not drawn.
class FontLibrary {
public:
    static constexpr const char* kDisplayFamily = "Display";

    explicit FontLibrary(std::string fontDir, std::string displayFile = {});
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The game's library, on the folder of the setting render.fontDir.
    static FontLibrary& Default();

    Font* Get(const std::string& family, bool bold, bool italic, int pixelSize);
    const std::string& fontDir() const { return fontDir_; }
    // The file a family and style map to (may not exist).
    std::string FileFor(const std::string& family, bool bold, bool italic) const;

private:
    std::string fontDir_;
    std::string displayFile_;
    std::map<std::tuple<std::string, int>, std::unique_ptr<Font>> fonts_;
    bool warned_ = false;
};

// UTF-8 to code points (bad bytes become U+FFFD).
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace render
