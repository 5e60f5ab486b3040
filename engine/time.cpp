/*
 * Returns the shared clocks and settings to the header's initial values; keep the two lists equal.
 */
#include "engine/time.h"

namespace engine {

void Time::Reset() {
    deltaTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    time = 0.0;
    unscaledTime = 0.0;
    realtimeSinceStartup = 0.0;
    timeSinceLevelLoad = 0.0;
    timeScale = 1.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    frameCount = 0;
}

}  // namespace engine
