#pragma once
// The four progress bars shown while scenes load. Each creeps up by 1 % every 0.3 s and stops
// by itself just above 90 %, so a bar left open never claims to be done; only CloseLoading
// shows 100 % (or simply hides the bar). Progress crosses a scene change through GameVar:
//   SplashLoadingCoreScene (first scene)  writes Splashfill/SplashText
//   SplashLoadingHome      ("HomeScene")  continues from them
//   LoadingScreenbar       ("HomeScene", entering a room) writes LoadingFill/LoadingText
//   LoadingScreenGameScene (table scenes) continues from them
#include <functional>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace sicbo {

class LoadingBar : public engine::Behaviour {
public:
    engine::Image* Progressbar = nullptr;     // fill amount 0..1 is the progress
    engine::Text* ProgressPercent = nullptr;  // "37 %"
    engine::Slider* Chip = nullptr;           // travels along the bar

    float progress() const { return progress_; }
    // Stops the animation and starts the closing sequence.
    virtual void CloseLoading() = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    static constexpr double kStepSeconds = 0.3;
    static constexpr float kStep = 0.01f;
    static constexpr float kStopAbove = 0.9f;

    // Where a bar starts when shown (fill, percentage); the base starts at zero.
    virtual void Begin();
    // After each step (write shared values, switch labels).
    virtual void AfterStep() {}

    void Show(float fill, int percent);
    // Whole percent, truncated; the small allowance keeps 0.43 (held as 0.4299999) at 43.
    int Percent() const { return static_cast<int>(progress_ * 100.0f + 1e-3f); }
    void StopAnimation();
    // The end of the splash in "HomeScene" and of the table bars: stop and show 100 %.
    void ShowDone();
    // Runs a closing sequence (once at a time).
    void StartClosing(engine::Routine closing);
    engine::Routine HideAfter(double seconds, bool realtime, std::function<void()> beforeHide = {});

    float progress_ = 0.0f;

private:
    engine::Routine Animate();
    engine::Coroutine animation_;
    engine::Coroutine closing_;
};

class SplashLoadingCoreScene : public LoadingBar {
public:
    void CloseLoading() override;

protected:
    void AfterStep() override;
};

class SplashLoadingHome : public LoadingBar {
public:
    // The home scene's after-splash step (from the second start on); set by the home scene.
    std::function<void()> afterSplash;
    void CloseLoading() override;

protected:
    void Begin() override;
};

class LoadingScreenbar : public LoadingBar {
public:
    void CloseLoading() override;

protected:
    void AfterStep() override;
};

class LoadingScreenGameScene : public LoadingBar {
public:
    engine::Text* LoadingText = nullptr;  // "Loading...." / "Preparing Table...."
    void CloseLoading() override;

    static constexpr const char* kLoading = "Loading....";
    static constexpr const char* kPreparing = "Preparing Table....";

protected:
    void Begin() override;
    void AfterStep() override;

private:
    void SetStatus(const char* status);
};

}  // namespace sicbo
