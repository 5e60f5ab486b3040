#pragma once
// Text on screen: glyphs rendered once per font and size into atlas pages (GPU textures of
// coverage), laid out in a box with alignment, word wrap, best fit, line spacing and the
// simple rich-text tags <b>, <i>, <color=#rrggbb[aa]|name> and <size=n>.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "render/batch2d.h"
#include "render/font.h"
#include "render/gpu_cache.h"

namespace render {

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    std::string family = "DejaVuSans";
    bool bold = false;
    bool italic = false;
    float size = 14.0f;  // pixels
    glm::vec4 colour{1.0f};
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool bestFit = false;
    float minSize = 10.0f, maxSize = 40.0f;  // best fit range, pixels
};

// One glyph placed in the box: pixels relative to the box's lower left corner, y up.
struct PlacedGlyph {
    int page = 0;
    glm::vec2 min, max;  // quad
    glm::vec4 uv;        // u0, v0, u1, v1
    glm::vec4 colour;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<float> lineWidths;
    glm::vec2 size{0.0f};   // of the text block
    float fontSize = 0.0f;  // after best fit
    // End of the text (for a caret), relative to the box's lower left corner.
    glm::vec2 caret{0.0f};
    float caretHeight = 0.0f;
};

class TextRenderer {
public:
    TextRenderer(GpuCache& cache, FontLibrary& fonts);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Lays out text in a box of boxSize pixels (cached: the same text and style cost once).
    const TextLayout& Layout(std::string_view text, glm::vec2 boxSize, const TextStyle& style);
    // Draws in the box whose lower-left corner is at origin, with x/y axes (pixels per box
    // pixel; a rotated or scaled box passes its axes), tinted by style.colour.
    void Draw(Batch2D& batch, std::string_view text, glm::vec2 origin, glm::vec2 boxSize, const TextStyle& style,
              const ClipRect& clip = {}, glm::vec2 xAxis = {1, 0}, glm::vec2 yAxis = {0, 1});
    void DrawLayout(Batch2D& batch, const TextLayout& layout, glm::vec2 origin, const ClipRect& clip = {},
                    glm::vec2 xAxis = {1, 0}, glm::vec2 yAxis = {0, 1}, float alpha = 1.0f);

    // A glyph's place in the atlas and its metrics in pixels.
    struct Glyph {
        int page = -1;
        int x = 0, y = 0, w = 0, h = 0;  // in the page, y down
        int offsetX = 0, offsetY = 0;
        float advance = 0.0f;
    };

    int pageCount() const { return static_cast<int>(pages_.size()); }
    size_t glyphCount() const { return glyphs_.size(); }
    // Moves on whenever the atlas starts over (every glyph placed anew).
    uint64_t atlasGeneration() const { return generation_; }

private:
    struct Page {
        unsigned texture = 0;
        int size = 1024;
        int shelfX = 0, shelfY = 0, shelfH = 0;
    };
    const Glyph* GetGlyph(Font* font, char32_t cp);
    bool Place(int w, int h, int& page, int& x, int& y);
    void ResetAtlas();
    TextLayout BuildLayout(std::string_view text, glm::vec2 boxSize, const TextStyle& style, float size);

    GpuCache& cache_;
    FontLibrary& fonts_;
    std::vector<Page> pages_;
    std::map<std::pair<const Font*, char32_t>, Glyph> glyphs_;
    std::unordered_map<std::string, TextLayout> layouts_;
    uint64_t generation_ = 0;  // moves on when the atlas starts over
    bool resetDuringLayout_ = false;
};

// Rich-text tags removed (what a plain reader would see).
std::string StripRichText(std::string_view text);

}  // namespace render
