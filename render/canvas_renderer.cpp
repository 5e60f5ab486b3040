/*
 * Turns the engine's enabled canvas graphics into quads and laid-out text for a Batch2D, in the
 * engine's draw order. Draw first collects control tints and slider parts from the scene, then
 * gives each graphic a colour, a placement and a clip rectangle and passes these to the image, raw
 * image or text method. A placement holds an origin in screen pixels and two axes in pixels per
 * canvas unit, so the drawing methods can work in canvas units. Plain screen images may become
 * rounded panels through DrawPanel, which reads the screen size that Draw stores beforehand. The
 * drawing methods rely on the batch being between Begin and End, which Draw calls around its loop.
 */
#include "render/canvas_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/ui.h"

namespace render {

namespace {
glm::vec4 Vec(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new engine method; until it is mapped, such a value falls through to None.
FillMethod ToFill(engine::Image::FillMethod m) {
    switch (m) {
        case engine::Image::FillMethod::Horizontal: return FillMethod::Horizontal;
        case engine::Image::FillMethod::Vertical: return FillMethod::Vertical;
        case engine::Image::FillMethod::Radial90: return FillMethod::Radial90;
        case engine::Image::FillMethod::Radial180: return FillMethod::Radial180;
        case engine::Image::FillMethod::Radial360: return FillMethod::Radial360;
    }
    return FillMethod::None;
}

// Splits the nine anchors by column; the left column takes the default. VOf does the same by row,
// with the upper row as its default.
HAlign HOf(engine::TextAnchor a) {
    switch (a) {
        case engine::TextAnchor::UpperCenter:
        case engine::TextAnchor::MiddleCenter:
        case engine::TextAnchor::LowerCenter: return HAlign::Centre;
        case engine::TextAnchor::UpperRight:
        case engine::TextAnchor::MiddleRight:
        case engine::TextAnchor::LowerRight: return HAlign::Right;
        default: return HAlign::Left;
    }
}
VAlign VOf(engine::TextAnchor a) {
    switch (a) {
        case engine::TextAnchor::MiddleLeft:
        case engine::TextAnchor::MiddleCenter:
        case engine::TextAnchor::MiddleRight: return VAlign::Middle;
        case engine::TextAnchor::LowerLeft:
        case engine::TextAnchor::LowerCenter:
        case engine::TextAnchor::LowerRight: return VAlign::Bottom;
        default: return VAlign::Top;
    }
}

// A quad of a placed rectangle: local corners min..max (canvas units) with uv u0v0..u1v1.
Quad2D QuadOf(const CanvasRenderer::Placement& p, glm::vec2 min, glm::vec2 max, glm::vec4 uv, glm::vec4 colour,
              const ClipRect& clip) {
    // The corner order must stay lower left, upper left, upper right, lower right, as Quad2D
    // expects. Each corner goes through the placement by itself, so a tilted placement gives a
    // tilted quad.
    Quad2D q;
    q.corners[0] = p.At(min);
    q.corners[1] = p.At({min.x, max.y});
    q.corners[2] = p.At(max);
    q.corners[3] = p.At({max.x, min.y});
    q.uv = uv;
    q.colour = colour;
    q.clip = clip;
    return q;
}

// Intersects the screen rectangles of the masks from the graphic's own object up to the root. With
// no mask the result stays the unlimited default. Masks that do not overlap give an inverted
// rectangle, which Empty reports: x ranges 0..100 and 150..200 give min 150 and max 100.
ClipRect ClipFor(const engine::Graphic& g) {
    ClipRect clip;
    for (const engine::Transform* t = g.transform(); t; t = t->parent()) {
        const engine::GameObject* go = t->gameObject();
        auto* mask = go->GetComponent<engine::RectMask2D>();
        // A disabled mask adds no limit, but the walk goes on, since masks further up still apply.
        if (!mask || !mask->isActiveAndEnabled() || !go->rectTransform()) continue;
        engine::Rect r = go->rectTransform()->ScreenRect();
        clip = clip.Intersect({r.min(), r.max()});
    }
    return clip;
}
}  // namespace

CanvasRenderer::CanvasRenderer(GpuCache& cache, TextRenderer& text) : cache_(cache), text_(text) {}

// Derives the axes from three projected corners: 0 is the origin, 3 lies along x and 1 along y. A
// rectangle 200 units wide whose lower corners land at x 100 and 500 gets an x axis of (2, 0). The
// fourth corner is not used, so a plate seen in perspective is drawn as a parallelogram.
CanvasRenderer::Placement CanvasRenderer::Place(const engine::RectTransform& rt) {
    glm::vec3 c[4];
    rt.GetWorldCorners(c);
    glm::vec2 s[4];
    engine::Canvas* cv = rt.canvas();
    // Only world-space canvases are projected; for the others the world corners are taken as
    // screen pixels already.
    const engine::Camera* cam =
        cv && cv->renderMode == engine::Canvas::RenderMode::WorldSpace ? cv->eventCamera() : nullptr;
    for (int i = 0; i < 4; ++i) s[i] = cam ? glm::vec2(cam->WorldToScreenPoint(c[i])) : glm::vec2(c[i]);
    Placement p;
    engine::Rect r = rt.rect();
    p.size = {r.width, r.height};
    p.origin = s[0];
    // A side of no length gets a zero axis instead of a division by zero; DrawPanel and DrawText
    // turn such placements away.
    p.xAxis = r.width != 0 ? (s[3] - s[0]) / r.width : glm::vec2(0);
    p.yAxis = r.height != 0 ? (s[1] - s[0]) / r.height : glm::vec2(0);
    return p;
}

CanvasRenderer::Placement CanvasRenderer::SliderPart(const engine::RectTransform& rt, const engine::Slider& slider,
                                                     bool fill) const {
    // The engine keeps the slider's value; its fill and handle follow it on screen here: the
    // fill spans its parent's rectangle from the start up to the value, the handle sits at it.
    const engine::RectTransform* parent = rt.parentRect();
    // The result starts as a copy of this area, so it keeps the parent's axes; only origin and
    // size are replaced below.
    Placement area = parent ? Place(*parent) : Place(rt);
    float t = std::clamp(slider.normalizedValue(), 0.0f, 1.0f);
    using D = engine::Slider::Direction;
    bool horizontal = slider.direction == D::LeftToRight || slider.direction == D::RightToLeft;
    bool reversed = slider.direction == D::RightToLeft || slider.direction == D::TopToBottom;
    glm::vec2 along = horizontal ? glm::vec2(area.size.x, 0) : glm::vec2(0, area.size.y);
    // A reversed slider starts at the far end and runs back. Right to left over 200 units at value
    // 0.25, start is 200 and the value sits at 150, so the fill covers 150 to 200.
    glm::vec2 start = reversed ? along : glm::vec2(0);
    glm::vec2 dir = reversed ? -along : along;
    Placement out = area;
    if (fill) {
        glm::vec2 a = start, b = start + dir * t;
        // Sorting the ends keeps the size positive when the direction is reversed.
        glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
        // Start and direction are zero across the slider, so without this the fill would have no
        // thickness.
        if (horizontal) {
            lo.y = 0;
            hi.y = area.size.y;
        } else {
            lo.x = 0;
            hi.x = area.size.x;
        }
        out.origin = area.At(lo);
        out.size = hi - lo;
    } else {
        // The handle keeps its own size and is centred on the value, so at either end half of it
        // reaches past the area: 20 units wide at value 0, it spans -10 to 10.
        glm::vec2 own = rt.rect().size();
        glm::vec2 centre =
            start + dir * t + (horizontal ? glm::vec2(0, area.size.y * 0.5f) : glm::vec2(area.size.x * 0.5f, 0));
        out.origin = area.At(centre - own * 0.5f);
        out.size = own;
    }
    return out;
}

void CanvasRenderer::Draw(Batch2D& batch, int width, int height, double timeSeconds) {
    drawn_ = 0;
    screen_ = {static_cast<float>(width), static_cast<float>(height)};
    // Control states tint their target graphics; sliders move their fill and handle.
    std::map<const engine::Graphic*, engine::Color> tints;
    std::map<const engine::Graphic*, const engine::Selectable*> controls;
    std::map<const engine::RectTransform*, std::pair<const engine::Slider*, bool>> sliderParts;
    for (engine::Selectable* s : engine::FindObjectsOfType<engine::Selectable>()) {
        // Both maps are keyed by the target graphic, so if two controls share one, the later in
        // the list decides its tint and its panel look.
        if (s->targetGraphic) {
            tints[s->targetGraphic] = s->StateColor();
            controls[s->targetGraphic] = s;
        }
        if (auto* slider = dynamic_cast<engine::Slider*>(s)) {
            if (slider->fillRect) sliderParts[slider->fillRect] = {slider, true};
            if (slider->handleRect) sliderParts[slider->handleRect] = {slider, false};
        }
    }
    engine::InputField* focused = engine::UI::focusedInputField();
    // The caret blinks once a second: shown for the first half, hidden for the second.
    bool caretOn = std::fmod(timeSeconds, 1.0) < 0.5;
    batch.Begin(width, height);
    for (engine::Canvas* canvas : engine::UI::CanvasesInDrawOrder()) {
        if (!canvas->isActiveAndEnabled()) continue;
        for (engine::Graphic* g : engine::UI::DrawOrder(canvas)) {
            if (!g->isActiveAndEnabled()) continue;
            const engine::RectTransform* rt = g->gameObject()->rectTransform();
            if (!rt) continue;
            glm::vec4 colour = Vec(g->EffectiveColor());
            if (auto it = tints.find(g); it != tints.end()) colour *= Vec(it->second);
            // Tested after the tint, so a control state with zero alpha hides its graphic too.
            if (colour.a <= 0.0f) continue;
            Placement p = Place(*rt);
            // The slider's placement replaces the engine's only for a graphic on the fill or
            // handle transform itself.
            if (auto it = sliderParts.find(rt); it != sliderParts.end())
                p = SliderPart(*rt, *it->second.first, it->second.second);
            ClipRect clip = ClipFor(*g);
            if (clip.Empty()) continue;
            if (auto* img = dynamic_cast<engine::Image*>(g)) {
                auto control = controls.find(g);
                DrawImage(batch, *img, p, colour, clip, control == controls.end() ? nullptr : control->second);
            } else if (auto* raw = dynamic_cast<engine::RawImage*>(g))
                DrawRawImage(batch, *raw, p, colour, clip);
            else if (auto* text = dynamic_cast<engine::Text*>(g))
                DrawText(batch, *text, p, colour, clip, caretOn && focused && focused->textComponent == text);
            else
                continue;
            // Counts graphics handed to a drawing method, even if that method then finds nothing
            // to draw, as DrawText does for a collapsed box. Other kinds of graphic are skipped by
            // the continue above.
            ++drawn_;
        }
    }
    batch.End();
}

// Draws a plain image as a rounded panel, layered from back to front: shadow, gold rim, face,
// highlight. The rim and highlight are for controls only. Returns false before anything is drawn
// when the panel look does not suit, and DrawImage then draws the ordinary quad.
bool CanvasRenderer::DrawPanel(Batch2D& batch, const Placement& p, glm::vec4 colour, const ClipRect& clip,
                               const engine::Selectable* control) {
    // Axis-aligned screen rectangles only: world-space plates (the stake labels on the felt)
    // keep their plain shape.
    if (p.xAxis.y != 0.0f || p.yAxis.x != 0.0f || p.xAxis.x <= 0.0f || p.yAxis.y <= 0.0f) return false;
    const glm::vec2 lo = p.origin, size = p.size * glm::vec2(p.xAxis.x, p.yAxis.y);
    const float shorter = std::min(size.x, size.y);
    if (shorter < 12.0f) return false;
    // Bars and backgrounds that reach the screen's edge stay square there.
    if (lo.x <= 1.0f || lo.y <= 1.0f || lo.x + size.x >= screen_.x - 1.0f || lo.y + size.y >= screen_.y - 1.0f)
        return false;
    const float unit = p.yAxis.y;  // pixels per canvas unit
    // Sixteen canvas units, but at least 3 pixels and at most 30% of the shorter side: at one
    // pixel per unit, a side of 40 gives 12. The test for 12 pixels above keeps the upper bound at
    // 3.6 or more, so the bounds given to clamp cannot cross.
    const float radius = std::clamp(16.0f * unit, 3.0f, shorter * 0.3f);
    auto rounded = [&](glm::vec2 a, glm::vec2 b, glm::vec4 c, float r, float soft = 1.0f, float hollowDepth = 0.0f) {
        Quad2D q = Quad2D::FromRect(engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y));
        q.colour = c;
        q.cornerRadius = r;
        q.edgeSoftness = soft;
        q.hollowDepth = hollowDepth;
        q.clip = clip;
        batch.Draw(q, cache_.White());
    };
    // A control that cannot be used never counts as pressed, so the pressed and disabled looks
    // exclude each other.
    const bool pressed = control && control->pressed() && control->IsInteractable();
    const bool disabled = control && !control->IsInteractable();
    const glm::vec2 hi = lo + size;
    // How far a pressed control moves down, in pixels. It has no shadow meanwhile, so it seems to
    // sink into the surface.
    const float sink = pressed ? std::max(1.0f, 3.0f * unit) : 0.0f;
    // The shadow: a dark strip under the lower edge (a soft, rounded one round the whole panel
    // cost a software rasteriser more than the rest of the look together).
    if (!pressed && colour.a >= 0.3f) {
        const float drop = std::max(1.0f, 4.0f * unit);
        rounded({lo.x + radius * 0.6f, lo.y - drop}, {hi.x - radius * 0.6f, lo.y}, {0.0f, 0.0f, 0.0f, 0.4f * colour.a},
                0.0f);
    }
    const glm::vec2 down(0.0f, -sink);
    glm::vec4 face = colour;
    // Averages the channels and darkens by a fifth, keeping alpha: (0.9, 0.6, 0.3) becomes a grey
    // of 0.48.
    if (disabled) {
        const float grey = (face.r + face.g + face.b) / 3.0f * 0.8f;
        face = {grey, grey, grey, face.a};
    }
    if (control) {
        // Gold rim: bright while pressed, dim when the control cannot be used.
        const glm::vec4 gold = pressed    ? glm::vec4(1.0f, 0.92f, 0.6f, face.a)
                               : disabled ? glm::vec4(0.45f, 0.42f, 0.36f, face.a)
                                          : glm::vec4(0.86f, 0.7f, 0.32f, face.a);
        const float rim = std::max(1.0f, 2.5f * unit);
        // Under an opaque face only a ring of gold is needed. It reaches one pixel further in than
        // the rim, because the face's own edge fades over a pixel and would otherwise show what
        // lies behind. A translucent face lets the middle show through, so there the depth is 0
        // and the gold is drawn whole.
        rounded(lo + down, hi + down, gold, radius, 1.0f, face.a >= 1.0f ? rim + 1.0f : 0.0f);
        // The inner radius is smaller by the rim's width, which keeps both curves concentric and
        // the rim even round the corners.
        rounded(lo + down + glm::vec2(rim), hi + down - glm::vec2(rim), face, std::max(1.0f, radius - rim));
        // A bright line under the upper rim, as of light from above: a thin plain strip (a
        // sheen over the whole upper half blended every pixel of it once more).
        const float line = std::max(1.0f, 2.0f * unit);
        // Starts and ends one radius in from the sides, so the square strip stays clear of the
        // rounded corners.
        rounded(glm::vec2(lo.x + radius, hi.y - rim - line) + down, glm::vec2(hi.x - radius, hi.y - rim) + down,
                {1.0f, 1.0f, 1.0f, (disabled ? 0.06f : 0.22f) * face.a}, 0.0f);
    } else {
        rounded(lo, hi, face, radius);
    }
    return true;
}

void CanvasRenderer::DrawImage(Batch2D& batch, const engine::Image& image, const Placement& p, glm::vec4 colour,
                               const ClipRect& clip, const engine::Selectable* control) {
    using T = engine::Image::Type;
    // Must stay the opposite of the texture test further down: a plain image keeps the white
    // texture and has no sprite size or border.
    const bool plain = !image.sprite || !image.sprite->texture || image.sprite->texture->width <= 0;
    // Relies on the image having a rectangle transform; Draw has already skipped graphics without
    // one.
    const engine::Canvas* canvas = image.gameObject()->rectTransform()->canvas();
    const bool onScreen = canvas && canvas->renderMode != engine::Canvas::RenderMode::WorldSpace;
    // Filled images are left out because DrawPanel has no notion of a partial fill.
    if (panelLook_ && plain && onScreen && image.type != T::Filled && DrawPanel(batch, p, colour, clip, control))
        return;
    GpuTexture tex = cache_.White();
    glm::vec4 uv(0, 0, 1, 1);
    glm::vec2 spritePixels(0);
    glm::vec4 border(0);
    if (image.sprite && image.sprite->texture && image.sprite->texture->width > 0) {
        const auto& t = *image.sprite->texture;
        tex = cache_.Texture(image.sprite->texture);
        engine::Rect r = image.sprite->rect;
        if (r.width <= 0 || r.height <= 0)
            r = engine::Rect(0, 0, static_cast<float>(t.width), static_cast<float>(t.height));
        // Texture pixels to 0..1: a sprite at x 64, 32 wide, in a texture of 256 gets u from 0.25
        // to 0.375.
        uv = {r.x / t.width, r.y / t.height, (r.x + r.width) / t.width, (r.y + r.height) / t.height};
        spritePixels = {r.width, r.height};
        border = image.sprite->border;
    }
    glm::vec2 min(0), max = p.size;
    // Fits the sprite's proportions inside the rectangle and centres it. A 100 by 50 sprite in a
    // 200 by 200 box wants 2 and has 1, so it becomes 200 by 100 with 50 units free above and
    // below.
    if (image.preserveAspect && spritePixels.x > 0 && (image.type == T::Simple || image.type == T::Filled)) {
        float want = spritePixels.x / spritePixels.y, have = p.size.y > 0 ? p.size.x / p.size.y : want;
        glm::vec2 fit = have > want ? glm::vec2(p.size.y * want, p.size.y) : glm::vec2(p.size.x, p.size.x / want);
        min = (p.size - fit) * 0.5f;
        max = min + fit;
    }
    // A sliced image without a border goes on to the single quad below and is simply stretched.
    if (image.type == T::Sliced && glm::length(border) > 0 && spritePixels.x > 0) {
        // Nine pieces: corners keep their size (one sprite pixel per canvas unit), edges
        // stretch one way, the middle both; borders shrink evenly on a rectangle too small.
        float l = border.x, b = border.y, r = border.z, t = border.w;
        // With left and right borders of 20 in a width of 30 the scale is 0.75, so each takes 15
        // and nothing is left for the middle. The small floor avoids dividing by zero when two
        // opposite borders are both 0.
        float sx = std::min(1.0f, p.size.x / std::max(l + r, 1e-3f)),
              sy = std::min(1.0f, p.size.y / std::max(b + t, 1e-3f));
        const float xs[4] = {0, l * sx, p.size.x - r * sx, p.size.x};
        const float ys[4] = {0, b * sy, p.size.y - t * sy, p.size.y};
        // The texture cuts use the unscaled borders, so a shrunken corner still shows its whole
        // part of the sprite.
        const float us[4] = {uv.x, uv.x + l / spritePixels.x * (uv.z - uv.x), uv.z - r / spritePixels.x * (uv.z - uv.x),
                             uv.z};
        const float vs[4] = {uv.y, uv.y + b / spritePixels.y * (uv.w - uv.y), uv.w - t / spritePixels.y * (uv.w - uv.y),
                             uv.w};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // Leaves out pieces without area, such as the column of a zero border or a middle
                // squeezed away.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                batch.Draw(QuadOf(p, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]},
                                  colour, clip),
                           tex);
            }
        return;
    }
    Quad2D q = QuadOf(p, min, max, uv, colour, clip);
    if (image.type == T::Filled) {
        // The fill applies to the quad after any aspect fitting. The origin is passed on as a bare
        // number whose meaning depends on the method, as listed at Fill.
        q.fill.method = ToFill(image.fillMethod);
        q.fill.amount = image.fillAmount;
        q.fill.origin = image.fillOrigin;
        q.fill.clockwise = image.fillClockwise;
    }
    batch.Draw(q, tex);
}

void CanvasRenderer::DrawRawImage(Batch2D& batch, const engine::RawImage& image, const Placement& p, glm::vec4 colour,
                                  const ClipRect& clip) {
    GpuTexture tex = image.texture ? cache_.Texture(image.texture) : cache_.White();
    const engine::Rect& r = image.uvRect;
    // The image stores a corner and a size, the quad wants two corners: x 0.25 with width 0.5
    // gives u from 0.25 to 0.75.
    batch.Draw(QuadOf(p, {0, 0}, p.size, {r.x, r.y, r.x + r.width, r.y + r.height}, colour, clip), tex);
}

TextStyle CanvasTextStyle(const engine::Text& text, float pixelsPerUnit, glm::vec4 colour) {
    TextStyle style;
    style.family = text.font;
    style.bold = text.fontStyle == engine::FontStyle::Bold || text.fontStyle == engine::FontStyle::BoldAndItalic;
    style.italic = text.fontStyle == engine::FontStyle::Italic || text.fontStyle == engine::FontStyle::BoldAndItalic;
    // Glyphs are rendered at the size they show on screen, in whole pixels.
    style.size = std::clamp(std::round(text.fontSize * pixelsPerUnit), 1.0f, 512.0f);
    style.colour = colour;
    style.halign = HOf(text.alignment);
    style.valign = VOf(text.alignment);
    style.lineSpacing = text.lineSpacing;
    style.richText = text.richText;
    style.bestFit = text.bestFit;
    style.minSize = std::max(1.0f, std::round(text.resizeTextMinSize * pixelsPerUnit));
    // Held at or above the minimum, so best fit does not get an inverted range.
    style.maxSize = std::max(style.minSize, std::round(text.resizeTextMaxSize * pixelsPerUnit));
    return style;
}

// Lays the text out in an upright box measured in pixels, then draws it along the placement's
// directions, so tilted text uses the same layout as level text.
void CanvasRenderer::DrawText(Batch2D& batch, const engine::Text& text, const Placement& p, glm::vec4 colour,
                              const ClipRect& clip, bool caret) {
    float ppuX = glm::length(p.xAxis), ppuY = glm::length(p.yAxis);
    // A collapsed box shows nothing, and the divisions below need both lengths above zero.
    if (ppuX <= 1e-4f || ppuY <= 1e-4f) return;
    const TextStyle style = CanvasTextStyle(text, ppuY, colour);
    // The axes' scale goes into the box and the font size, leaving unit directions for drawing;
    // 300 units at 2 pixels each make a box 600 wide.
    glm::vec2 box(p.size.x * ppuX, p.size.y * ppuY);
    glm::vec2 xUnit = p.xAxis / ppuX, yUnit = p.yAxis / ppuY;
    const TextLayout& layout = text_.Layout(text.text, box, style);
    text_.DrawLayout(batch, layout, p.origin, clip, xUnit, yUnit);
    if (caret) {
        float h = layout.caretHeight > 0 ? layout.caretHeight : style.size * 1.2f;
        glm::vec2 at = layout.caret;
        if (text.text.empty()) {
            // An empty field puts its caret where the first letter would go.
            at.x = style.halign == HAlign::Left ? 0 : style.halign == HAlign::Centre ? box.x * 0.5f : box.x;
            // This is the caret's lower end, as y runs up. In a box 40 high with a caret of 20 it
            // is 20 for top, 10 for middle and 0 for bottom.
            at.y = style.valign == VAlign::Top ? box.y - h : style.valign == VAlign::Middle ? (box.y - h) * 0.5f : 0;
        }
        Quad2D q;
        glm::vec2 o = p.origin + xUnit * at.x + yUnit * at.y;
        // Eight percent of the font size, but at least one pixel so that it stays visible in small
        // text; size 25 gives 2.
        float w = std::max(1.0f, style.size * 0.08f);
        q.corners[0] = o;
        q.corners[1] = o + yUnit * h;
        q.corners[2] = o + yUnit * h + xUnit * w;
        q.corners[3] = o + xUnit * w;
        q.colour = colour;
        q.clip = clip;
        batch.Draw(q, cache_.White());
    }
}

}  // namespace render
