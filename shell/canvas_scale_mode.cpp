/*
 * Picks which screen side the canvas scaler matches, and does so again when Update finds a size
 * other than the last one applied.
 */
#include "shell/canvas_scale_mode.h"

#include "engine/camera.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace sicbo {

void CanvasScaleMode::Update() {
    if (engine::Screen::width != appliedWidth_ || engine::Screen::height != appliedHeight_) Apply();
}

void CanvasScaleMode::Apply() {
    appliedWidth_ = engine::Screen::width;
    appliedHeight_ = engine::Screen::height;
    if (engine::Camera* camera = engine::Camera::main()) {
        camera->clearFlags = engine::CameraClearFlags::SolidColor;
        camera->backgroundColor = engine::Color(0, 0, 0, 1);
    }
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) scaler = GetComponentInParent<engine::CanvasScaler>();
    if (!scaler) return;
    scaler->screenMatchMode = engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight;
    // Whole-number division: 1920x1080 gives 1 and matches the width, 2400x1080 gives 2 and
    // matches the height. A height of 0 skips the division and matches the width.
    const int quotient = engine::Screen::height > 0 ? engine::Screen::width / engine::Screen::height : 0;
    scaler->matchWidthOrHeight = quotient >= 2 ? 1.0f : 0.0f;
}

}  // namespace sicbo
