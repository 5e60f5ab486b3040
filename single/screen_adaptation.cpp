#include "single/screen_adaptation.h"

#include <algorithm>

namespace sicbo {

ScreenAdaptation AdaptToScreen(int width, int height) {
    ScreenAdaptation a;
    if (width == height || width <= 0 || height <= 0) return a;
    a.adapted = true;
    a.ratio = static_cast<float>(std::max(width, height)) / static_cast<float>(std::min(width, height));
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

}  // namespace sicbo
