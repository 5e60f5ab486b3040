/*
 * Advances the engine one frame at a time and offers a harness that does so against a manual
 * clock. Tick updates the times, then runs each phase over the shared world from W(), flushing
 * destroyed objects between phases so that later ones do not meet them. Reset returns the world
 * and the subsystems to their starting state, and both Shutdown and Harness rely on it.
 */
#include "engine/engine_loop.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/main_thread.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine {
namespace {
using detail::W;

std::function<void()>& RenderCallback() {
    static std::function<void()> cb;
    return cb;
}

void DueTimedDestroys() {
    auto& w = W();
    if (w.timed.empty()) return;
    std::vector<detail::TimedDestroy> due;
    std::erase_if(w.timed, [&](detail::TimedDestroy& t) {
        if (!t.target) return true;
        // The small slack absorbs rounding in the summed time, which could otherwise delay a
        // destroy by a frame.
        if (Time::time + 1e-9 >= t.due) {
            due.push_back(t);
            return true;
        }
        return false;
    });
    // Requests are made after the erase, so they cannot disturb the list while it is being walked.
    // The target is looked up again and skipped if already being destroyed.
    for (auto& t : due)
        if (Object* o = t.target.get(); o && !o->destroying()) w.RequestDestroy(o);
}
}  // namespace

void Engine::Tick(double realDelta) {
    auto& w = W();
    if (w.inFrame) {
        LogError("Engine::Tick called from inside a frame; ignored");
        return;
    }
    detail::SetApplicationPlaying(true);
    w.inFrame = true;
    // Written this way round so that NaN becomes 0 as well as negative values.
    if (!(realDelta >= 0.0)) realDelta = 0.0;

    // With a real delta of 0.5, a maximum of 0.1 and timeScale 2, deltaTime is 0.2, unscaledTime
    // gains 0.1 and realtimeSinceStartup gains the full 0.5.
    const double capped = std::min(realDelta, static_cast<double>(Time::maximumDeltaTime));
    const double scale = std::max(0.0f, Time::timeScale);
    Time::unscaledDeltaTime = static_cast<float>(capped);
    Time::deltaTime = static_cast<float>(capped * scale);
    Time::time += capped * scale;
    Time::timeSinceLevelLoad += capped * scale;
    Time::unscaledTime += capped;
    Time::realtimeSinceStartup += realDelta;
    ++Time::frameCount;

    w.Flush();  // destroys asked for between frames
    MainThread::Drain();
    w.Flush();
    SceneManager::ProcessPendingLoads();
    w.Flush();
    Input::BeginFrame();
    UI::ProcessInput();
    w.Flush();
    w.RunStarts();
    w.Flush();
    // false runs Update; the later call with true runs LateUpdate, after routines and animators.
    w.RunUpdates(false);
    w.Flush();
    w.RoutinePass(false);
    w.Flush();
    detail::AdvanceAnimators();
    w.Flush();
    w.RunUpdates(true);
    UI::UpdateLayout();
    w.Flush();
    if (RenderCallback()) RenderCallback()();
    w.Flush();
    w.RoutinePass(true);
    w.Flush();
    DueTimedDestroys();
    w.Flush();
    // Cleared before the quit step, so quit callbacks see inFrame() as false.
    w.inFrame = false;
    Application::RunPendingQuit();
    w.Flush();
}

void Engine::Reset() {
    auto& w = W();
    // Goes first, so OnDisable and OnDestroy run before the other subsystems are reset.
    w.ResetAll();
    SceneManager::Reset();
    detail::ResetAnimators();
    detail::ResetCameras();
    UI::Reset();
    Input::Reset();
    Time::Reset();
    Screen::Reset();
    Application::Reset();
    Audio::Reset();
    Assets::Clear();
    MainThread::Clear();
    Clock::ResetSource();
    RenderCallback() = nullptr;
}

void Engine::Shutdown() {
    Application::Quit();
    // Quit is only a request that Tick serves at the end of a frame; no further frame is coming,
    // so it is served here.
    Application::RunPendingQuit();
    Reset();
}

void Engine::SetRenderCallback(std::function<void()> draw) { RenderCallback() = std::move(draw); }
bool Engine::inFrame() { return W().inFrame; }
void Engine::FlushDestroys() { W().Flush(); }
size_t Engine::objectCount() {
    size_t n = 0;
    for (auto& go : W().objects)
        if (!go->destroying()) ++n;
    return n;
}
size_t Engine::behaviourCount() { return W().behaviours.size(); }
size_t Engine::routineCount() {
    size_t n = 0;
    // Ended routines can still be in the list, so they are left out.
    for (auto& t : W().tasks)
        if (!t->finished && !t->stopped) ++n;
    return n;
}

Harness::Harness(DateTime start) : clock_(start) {
    Engine::Reset();
    clock_.Install();
}

Harness::~Harness() { Engine::Reset(); }

void Harness::Frame(double dt) {
    // The clock moves first, so code in the frame already sees the new wall time.
    clock_.Advance(dt);
    Engine::Tick(dt);
}

void Harness::RunFor(double seconds, double fps) {
    const double step = 1.0 / fps;
    double left = seconds;
    // RunFor(0.04) at 60 fps runs two frames of 1/60 and one of about 0.0067; the tolerance avoids
    // an extra frame for rounding residue.
    while (left > 1e-12) {
        double dt = std::min(step, left);
        Frame(dt);
        left -= dt;
    }
}

void Harness::RunFrames(int frames, double fps) {
    for (int i = 0; i < frames; ++i) Frame(1.0 / fps);
}

bool Harness::RunUntil(const std::function<bool()>& pred, double maxSeconds, double fps) {
    double elapsed = 0.0;
    // Tested before the first frame and after each one, so a condition that already holds runs no
    // frame.
    while (!pred()) {
        if (elapsed >= maxSeconds) return false;
        Frame(1.0 / fps);
        elapsed += 1.0 / fps;
    }
    return true;
}

void Harness::Tap(glm::vec2 p) {
    Input::InjectPointerDown(p);
    Input::InjectPointerUp(p);
    Frame();
}

void Harness::PressKey(KeyCode key) {
    Input::InjectKeyDown(key);
    Frame();
    // Queued after the frame, so the release is applied in the next one.
    Input::InjectKeyUp(key);
}

}  // namespace engine
