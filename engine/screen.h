#pragma once
// The screen the game draws on: size in pixels, the safe area (the part not covered by
// notches or rounded corners) and the sleep setting. Screen points have their origin at the
// lower left corner, y up (render/ converts the window's top-left events).
#include "engine/geometry.h"

namespace engine {

struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

struct Screen {
    static inline int width = 1920;
    static inline int height = 1080;
    static inline Rect safeArea{0, 0, 1920, 1080};
    static inline int sleepTimeout = SleepTimeout::SystemSetting;
    static inline float dpi = 96.0f;

    // Sets the size and makes the whole screen safe.
    static void SetResolution(int w, int h);
    static void Reset();
};

}  // namespace engine
