/*
 * Sets the shared screen values; Reset goes through SetResolution so that size and safe area
 * agree.
 */
#include "engine/screen.h"

namespace engine {

void Screen::SetResolution(int w, int h) {
    width = w;
    height = h;
    safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
}

void Screen::Reset() {
    SetResolution(1920, 1080);
    sleepTimeout = SleepTimeout::SystemSetting;
    dpi = 96.0f;
}

}  // namespace engine
