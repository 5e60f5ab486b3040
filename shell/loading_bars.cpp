/*
 * Drives the loading bars: enabling one calls Begin for its starting value and starts Animate,
 * which advances progress_ and lets the subclass react in AfterStep. CloseLoading ends that loop
 * and starts a delayed hide. The bars that come first copy each step into GameVar; their
 * successors read it in Begin and reset it when they close.
 */
#include "shell/loading_bars.h"

#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo {

// ---- the shared bar ----

void LoadingBar::OnEnable() {
    // Begin comes first because Animate counts on from the progress_ it sets.
    Begin();
    StopAnimation();
    animation_ = StartCoroutine(Animate());
}

void LoadingBar::OnDisable() {
    // Deactivation ends the routines; forget them so a new showing starts clean.
    animation_ = {};
    closing_ = {};
}

void LoadingBar::Begin() {
    progress_ = 0.0f;
    Show(0.0f, 0);
}

void LoadingBar::Show(float fill, int percent) {
    if (Progressbar) Progressbar->fillAmount = fill;
    if (Chip) Chip->SetValueWithoutNotify(fill);
    if (ProgressPercent) ProgressPercent->text = std::to_string(percent) + " %";
}

engine::Routine LoadingBar::Animate() {
    // The limit is tested before each step, so the last one may pass 0.9 slightly. From zero that
    // takes about 27 seconds; a bar resumed at 0.5 needs about 12, and one resumed above 0.9 does
    // not move.
    while (progress_ <= kStopAbove) {
        co_await engine::WaitForSeconds{kStepSeconds};
        progress_ += kStep;
        Show(progress_, Percent());
        AfterStep();
    }
}

void LoadingBar::StopAnimation() {
    if (animation_) StopCoroutine(animation_);
    animation_ = {};
}

void LoadingBar::ShowDone() {
    GameVar::LogString("loading stop called");
    StopAnimation();
    progress_ = 1.0f;
    Show(1.0f, 100);
}

// A repeated CloseLoading stops the pending hide and starts its delay afresh.
void LoadingBar::StartClosing(engine::Routine closing) {
    if (closing_) StopCoroutine(closing_);
    closing_ = StartCoroutine(std::move(closing));
}

engine::Routine LoadingBar::HideAfter(double seconds, bool realtime, std::function<void()> beforeHide) {
    if (realtime) {
        co_await engine::WaitForSecondsRealtime{seconds};
    } else {
        co_await engine::WaitForSeconds{seconds};
    }
    // The callback must run before the hide, since deactivating the object ends its routines, this
    // one included.
    if (beforeHide) beforeHide();
    gameObject()->SetActive(false);
}

// ---- first scene ----

void SplashLoadingCoreScene::AfterStep() {
    GameVar::Splashfill = progress_;
    GameVar::SplashText = Percent();
}

// Does not jump to 100 %: Splashfill keeps the last step, so the home splash continues without a
// leap.
void SplashLoadingCoreScene::CloseLoading() {
    StopAnimation();
    StartClosing(HideAfter(2.0, false));
}

// ---- home scene splash ----

void SplashLoadingHome::Begin() {
    // Carry on where the first scene's bar stopped.
    progress_ = GameVar::Splashfill;
    Show(GameVar::Splashfill, GameVar::SplashText);
}

void SplashLoadingHome::CloseLoading() {
    ShowDone();
    GameVar::Splashfill = 0.0f;
    GameVar::SplashText = 0;
    StartClosing(HideAfter(1.5, false, [this] {
        if (LocalPlayer::logincount > 1 && afterSplash) afterSplash();
    }));
}

// ---- entering a room from the home scene ----

void LoadingScreenbar::AfterStep() {
    GameVar::LoadingFill = progress_;
    GameVar::LoadingText = Percent();
}

void LoadingScreenbar::CloseLoading() {
    StopAnimation();
    StartClosing(HideAfter(2.0, false));
}

// ---- table scenes ----

void LoadingScreenGameScene::Begin() {
    progress_ = GameVar::LoadingFill;
    Show(GameVar::LoadingFill, GameVar::LoadingText);
    // Uses the same threshold as AfterStep, so a bar resumed at 0.35 shows the preparing label at
    // once instead of after its first step.
    SetStatus(GameVar::LoadingFill > 0.2f ? kPreparing : kLoading);
}

void LoadingScreenGameScene::AfterStep() {
    if (progress_ > 0.2f) SetStatus(kPreparing);
}

void LoadingScreenGameScene::SetStatus(const char* status) {
    if (LoadingText) LoadingText->text = status;
}

void LoadingScreenGameScene::CloseLoading() {
    ShowDone();
    GameVar::LoadingFill = 0.0f;
    GameVar::LoadingText = 0;
    SetStatus(kLoading);
    // Waits in real time, so the game's time scale does not stretch this delay.
    StartClosing(HideAfter(0.9, true));
}

}  // namespace sicbo
