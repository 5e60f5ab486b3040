#include "shell/safe_area.h"

#include "engine/screen.h"

namespace sicbo {

void SafeArea::Awake() {
    safeAreaRect = GetComponent<engine::RectTransform>();
    canvas = GetComponentInParent<engine::Canvas>();
    ApplySafeArea();
}

void SafeArea::Update() {
    // The toolkit tells a panel when its dimensions change; here the panel looks each frame.
    if (!safeAreaRect) return;
    const glm::vec2 size = safeAreaRect->size();
    if (size != lastSize_) {
        lastSize_ = size;
        ApplySafeArea();
    }
}

void SafeArea::ApplySafeArea() {
    const engine::Rect area = engine::Screen::safeArea;
    if (area == lastSafeArea || !canvas || !safeAreaRect) return;
    // An overlay canvas spans the screen, so its size in pixels is the screen's.
    const glm::vec2 pixels(static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height));
    if (pixels.x <= 0.0f || pixels.y <= 0.0f) return;
    lastSafeArea = area;
    safeAreaRect->anchorMin = area.position() / pixels;
    safeAreaRect->anchorMax = (area.position() + area.size()) / pixels;
    safeAreaRect->SetOffsetMin({0.0f, 0.0f});
    safeAreaRect->SetOffsetMax({0.0f, 0.0f});
    lastSize_ = safeAreaRect->size();
}

}  // namespace sicbo
