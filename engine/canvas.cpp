/*
 * Keeps the list of enabled canvases, sizes root screen-space canvases to the screen and works out
 * the tint of the graphics below them. FitToScreen() takes the scale from scaleFactor(), which
 * asks an enabled CanvasScaler on the same object, and writes the result into the canvas's own
 * transform. A canvas is a root when no ancestor holds an enabled canvas; both fitting and
 * EffectiveColor() depend on that test.
 */
#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/live_list.h"
#include "engine/log.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace engine {
namespace {
detail::LiveList<Canvas>& Canvases() {
    static detail::LiveList<Canvas> c;
    return c;
}
}  // namespace

void Canvas::OnAttached() { gameObject()->GetOrAddComponent<RectTransform>(); }

void Canvas::OnEnable() {
    // Fitting waits for the frame (or a hit test): the builder may still change the render mode.
    Canvases().Add(this);
}
void Canvas::OnDisable() { Canvases().Remove(this); }

std::vector<Canvas*> Canvas::all() {
    std::vector<Canvas*> out;
    for (Canvas* c : Canvases().items())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Walks to the top without stopping, so the outermost enabled canvas wins over nearer ones.
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) return 1.0f;
    if (auto* scaler = gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ComputeScaleFactor({static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
    return 1.0f;
}

Rect Canvas::pixelRect() const {
    if (renderMode != RenderMode::WorldSpace)
        return Rect(0, 0, static_cast<float>(Screen::width), static_cast<float>(Screen::height));
    return gameObject()->rectTransform() ? gameObject()->rectTransform()->ScreenRect() : Rect();
}

const Camera* Canvas::eventCamera() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    if (renderMode == RenderMode::ScreenSpaceCamera) return nullptr;  // hit-tested like an overlay
    return worldCamera ? worldCamera : Camera::main();
}

void Canvas::FitToScreen() {
    Transform* t = transform();
    bool screenSpace = renderMode != RenderMode::WorldSpace && isRootCanvas();
    // Written before the early return, so a canvas that became nested or world-space loses the
    // flag.
    t->screenSpaceRoot_ = screenSpace;
    if (!screenSpace) return;
    RectTransform* rt = t->rectTransform();
    float s = scaleFactor();
    // Also catches NaN, which a test for s <= 0 would let through; the size below is divided by s.
    if (!(s > 0.0f)) s = 1.0f;
    glm::vec2 screen{static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    // Size times scale covers the screen: at 1920x1080 with s = 2 the rectangle is 960x540 units,
    // drawn twice as large.
    rt->sizeDelta = screen / s;
    rt->anchoredPosition = screen * 0.5f;  // no parent rectangle: this is the pixel position
    t->localRotation_ = glm::quat(1, 0, 0, 0);
    t->localScale_ = glm::vec3(s, s, 1.0f);
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Without a usable size on either side there is no ratio, so the UI stays unscaled.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    // A 1920x1080 screen with a 960x1080 reference gives sw = 2 and sh = 1: Expand picks 1, Shrink
    // 2, and an even match about 1.41.
    float sw = screen.x / referenceResolution.x, sh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sw, sh);
        case ScreenMatchMode::Shrink: return std::max(sw, sh);
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blend in log space, so that halfway between 2x wide and 0.5x high is 1x.
            float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            float logW = std::log2(sw), logH = std::log2(sh);
            return std::pow(2.0f, logW + (logH - logW) * m);
        }
    }
    return 1.0f;
}

void Graphic::OnAttached() { gameObject()->GetOrAddComponent<RectTransform>(); }

// Multiplies alpha by each enabled CanvasGroup from this object up to and including the root
// canvas's object; groups of 0.5 and 0.8 turn alpha 1 into 0.4.
Color Graphic::EffectiveColor() const {
    Color c = color;
    for (const Transform* t = transform(); t; t = t->parent()) {
        // One look at each component (drawing asks this of every graphic every frame).
        bool rootCanvas = false, seenCanvas = false;
        for (const auto& component : t->gameObject()->components()) {
            if (component->destroying()) continue;
            if (auto* g = dynamic_cast<const CanvasGroup*>(component.get())) {
                if (g->enabled()) c.a *= g->alpha;
            } else if (auto* cv = dynamic_cast<const Canvas*>(component.get()); cv && !seenCanvas) {
                // isRootCanvas() walks the ancestors again, so it is asked once per object.
                seenCanvas = true;
                rootCanvas = cv->isRootCanvas();
            }
        }
        // Tested after the whole component list, so a group placed after the canvas on the same
        // object still counts.
        if (rootCanvas) break;
    }
    return c;
}

void Image::SetSprite(const std::string& reference) {
    // A failed lookup leaves sprite null, replacing the earlier one.
    sprite = Assets::Get<Sprite>(reference);
    if (!sprite) Log("Image: no sprite \"" + reference + "\" for '" + name() + "'");
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (RectTransform* rt = gameObject()->rectTransform()) {
        rt->SetSizeWithCurrentAnchors(Axis::Horizontal, sprite->rect.width);
        rt->SetSizeWithCurrentAnchors(Axis::Vertical, sprite->rect.height);
    }
}

}  // namespace engine
