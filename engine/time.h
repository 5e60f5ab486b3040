#pragma once
// Frame time, as the frame loop (engine_loop.h) sets it at the start of every frame.
// Game code reads these; only timeScale (and maximumDeltaTime) are meant to be written.
namespace engine {

struct Time {
    // Game time of this frame's step: real step (capped at maximumDeltaTime) × timeScale.
    static inline float deltaTime = 0.0f;
    // Real step of this frame, capped at maximumDeltaTime, not scaled.
    static inline float unscaledDeltaTime = 0.0f;
    // Game seconds since start (sum of deltaTime).
    static inline double time = 0.0;
    // Real seconds since start as the frame loop counted them (sum of capped real steps).
    static inline double unscaledTime = 0.0;
    // Real seconds since start, uncapped.
    static inline double realtimeSinceStartup = 0.0;
    // Game seconds since the active scene was loaded.
    static inline double timeSinceLevelLoad = 0.0;
    // 1 = normal speed, 0 = game time stands still (routines on real time keep going).
    static inline float timeScale = 1.0f;
    // A hitch longer than this counts as this much (keeps animations from jumping).
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    static inline long long frameCount = 0;

    static void Reset();
};

}  // namespace engine
