#pragma once
// The frame loop and the test harness.
//
// Engine::Tick(realDeltaSeconds) runs one frame, in this order:
//   1. time: Time::unscaledDeltaTime = min(real, maximumDeltaTime); deltaTime = that × timeScale;
//      time, unscaledTime, realtimeSinceStartup, frameCount advance
//   2. MainThread::Drain(): completions from other threads (web replies, socket messages)
//   3. scene loads asked for earlier (scene.h)
//   4. input: queued events applied (input.h); UI pointer handling (taps on buttons)
//   5. Start of every behaviour that has not started yet (and of those those Starts create)
//   6. Update
//   7. routines waiting for NextFrame, WaitForSeconds(Realtime), WaitUntil, operations
//   8. animators advance
//   9. LateUpdate, then UI layout
//  10. the render callback (render/ draws here)
//  11. routines waiting for EndOfFrame
//  12. timed destroys that are due; Application::Quit's callbacks if asked
// Destroyed objects are torn down after each of the phases 3-11.
#include <functional>

#include <glm/glm.hpp>

#include "engine/clock.h"
#include "engine/input.h"

namespace engine {

class Engine {
public:
    static void Tick(double realDeltaSeconds);
    // Ends everything: all objects destroyed (OnDisable/OnDestroy), routines dropped, scenes,
    // assets, input, time, screen, camera, audio and queued main-thread work reset, the clock
    // back to the system clock. Tests call it between cases (the Harness does).
    static void Reset();
    // The front end's end: OnApplicationQuit (if not yet sent), prefs saved, then Reset.
    static void Shutdown();
    static void SetRenderCallback(std::function<void()> draw);
    static bool inFrame();
    // Tears down objects whose Destroy was asked for (the frame loop does this itself).
    static void FlushDestroys();
    // How many objects / behaviours / running routines exist (tests, benchmarks).
    static size_t objectCount();
    static size_t behaviourCount();
    static size_t routineCount();
};

// Drives frames with a manual wall clock moving along. Resets the engine when made and
// when it ends.
class Harness {
public:
    explicit Harness(DateTime start = MakeDateTime(2024, 5, 1, 10, 0, 0));
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    ManualClock& clock() { return clock_; }
    // One frame of dt real seconds (the wall clock moves by dt too).
    void Frame(double dt = 1.0 / 60.0);
    // Frames of 1/fps until `seconds` of real time have passed (the last frame may be shorter).
    void RunFor(double seconds, double fps = 60.0);
    void RunFrames(int frames, double fps = 60.0);
    // Runs frames until pred() holds; false when maxSeconds passed first.
    bool RunUntil(const std::function<bool()>& pred, double maxSeconds, double fps = 60.0);
    // A tap at a screen point (down and up before the next frame), then one frame.
    void Tap(glm::vec2 screenPoint);
    // Presses a key for one frame.
    void PressKey(KeyCode key);

private:
    ManualClock clock_;
};

}  // namespace engine
