/*
 * Picks field of view, canvas reference size and tablet flag from the ratio of the longer to the
 * shorter side, and applies the first two to a table's camera and canvas. Fit stores the screen
 * size it read, and FitsScreenStill compares against it.
 */
#include "single/screen_adaptation.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace sicbo {

ScreenAdaptation AdaptToScreen(int width, int height) {
    ScreenAdaptation a;
    if (width == height || width <= 0 || height <= 0) return a;
    a.adapted = true;
    a.ratio = static_cast<float>(std::max(width, height)) / static_cast<float>(std::min(width, height));
    // 2560x1600 gives 1.6 and lands here, 2048x1536 gives 1.333 and takes the next branch, and
    // 1920x1080 (1.78) falls to the last, as does 1280x1024 (1.25).
    if (a.ratio >= 1.6f && a.ratio < 1.7f) {
        a.fieldOfView = 65.0f;
        a.referenceResolution = {1920.0f, 1200.0f};
    } else if (a.ratio >= 1.33f && a.ratio < 1.6f) {
        a.fieldOfView = 75.0f;
        a.referenceResolution = {2048.0f, 1536.0f};
        a.iPadGraphics = true;
    } else {
        a.fieldOfView = height > 1080 ? 55.0f : 60.0f;
        a.referenceResolution = {1920.0f, 1080.0f};
    }
    a.matchWidthOrHeight = 1.0f;
    return a;
}

ScreenAdaptation TableScreenFit::Fit(engine::Camera* camera, engine::CanvasScaler* canvas) {
    // Stored before the square check, so a square screen also counts as fitted until its size
    // changes.
    width_ = engine::Screen::width;
    height_ = engine::Screen::height;
    const ScreenAdaptation a = AdaptToScreen(width_, height_);
    if (!a.adapted) return a;
    if (camera) camera->fieldOfView = a.fieldOfView;
    if (canvas) {
        canvas->referenceResolution = a.referenceResolution;
        canvas->matchWidthOrHeight = a.matchWidthOrHeight;
    }
    return a;
}

bool TableScreenFit::FitsScreenStill() const {
    return engine::Screen::width == width_ && engine::Screen::height == height_;
}

}  // namespace sicbo
