#pragma once
// Draws the engine's canvases: every active graphic in the engine's draw order, laid out by
// its RectTransform (anchors, pivot, size; canvas scaler factor), tinted by the canvas groups
// above it and by the state of the control it belongs to (pressed, disabled), clipped by
// RectMask2D. Images fill, slice and keep aspect as the UI asks; texts lay out in their box;
// a focused input field shows a blinking caret; a slider's fill and handle follow its value.
//
// The game's panels and buttons share one look, drawn here (SetPanelLook; the front end
// switches it on): a plain-colour rectangle of a
// screen canvas (no picture) becomes a rounded panel with a soft shadow under it; a control's
// plain face also gets a gold rim and a sheen on its upper half. A pressed control sinks (no
// shadow, a bright rim, its face darker by its state's tint); a disabled one goes grey, its
// rim dim.
#include <map>

#include <glm/glm.hpp>

#include "render/batch2d.h"
#include "render/text.h"

namespace engine {
class Graphic;
class Image;
class Selectable;
class RawImage;
class Text;
class RectTransform;
class Slider;
}  // namespace engine

namespace render {

// How a canvas text is laid out at pixelsPerUnit screen pixels per canvas unit: its face,
// size in whole pixels, alignment, wrapping and best fit, in `colour`.
TextStyle CanvasTextStyle(const engine::Text& text, float pixelsPerUnit, glm::vec4 colour = glm::vec4(1.0f));

class CanvasRenderer {
public:
    CanvasRenderer(GpuCache& cache, TextRenderer& text);

    // Over what is drawn already; width × height is the screen in pixels. timeSeconds drives
    // the caret's blink.
    void Draw(Batch2D& batch, int width, int height, double timeSeconds);
    int graphicsDrawn() const { return drawn_; }
    // The game's panel look for plain rectangles (off: drawn as the plain rectangles they are).
    void SetPanelLook(bool on) { panelLook_ = on; }

    // A rectangle on screen: lower-left corner and the screen vectors of one canvas unit
    // along the rectangle's x and y.
    struct Placement {
        glm::vec2 origin{0.0f};
        glm::vec2 xAxis{1.0f, 0.0f};
        glm::vec2 yAxis{0.0f, 1.0f};
        glm::vec2 size{0.0f};  // canvas units
        glm::vec2 At(glm::vec2 local) const { return origin + xAxis * local.x + yAxis * local.y; }
    };
    // Where a RectTransform lies on screen now (world-space canvases through their camera).
    static Placement Place(const engine::RectTransform& rt);

private:
    void DrawImage(Batch2D& batch, const engine::Image& image, const Placement& p, glm::vec4 colour,
                   const ClipRect& clip, const engine::Selectable* control);
    // The panel look of a plain rectangle on a screen canvas; false when it does not apply.
    bool DrawPanel(Batch2D& batch, const Placement& p, glm::vec4 colour, const ClipRect& clip,
                   const engine::Selectable* control);
    void DrawRawImage(Batch2D& batch, const engine::RawImage& image, const Placement& p, glm::vec4 colour,
                      const ClipRect& clip);
    void DrawText(Batch2D& batch, const engine::Text& text, const Placement& p, glm::vec4 colour, const ClipRect& clip,
                  bool caret);
    Placement SliderPart(const engine::RectTransform& rt, const engine::Slider& slider, bool fill) const;

    GpuCache& cache_;
    TextRenderer& text_;
    int drawn_ = 0;
    glm::vec2 screen_{0.0f};
    bool panelLook_ = false;
};

}  // namespace render
