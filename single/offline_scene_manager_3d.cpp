/*
 * Sets up the single-player scene and controls the way out of it. Awake fits the view to the
 * screen and notes whether the tablet layout applies, Start passes that on to the table and opens
 * the betting view, and Update refits when the screen no longer matches. The back key and the back
 * button both end in goBack, whose dialog settles the table before the home scene loads.
 */
#include "single/offline_scene_manager_3d.h"

#include <string>

#include "engine/application.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/offline_scene_ui_3d.h"
#include "single/offline_sicbo_table_3d.h"
#include "single/screen_adaptation.h"
#include "single/session_upload.h"
#include "single/single_player_history_3d.h"
#include "single/table_fx.h"
#include "single/table_messages.h"
#include "table/win_stack.h"

namespace sicbo {

void OfflineSceneManager3D::Awake() {
    instance = this;
    Set_Medium_Graphics_Settings();
}

void OfflineSceneManager3D::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Called from Awake so that iPadGraphics is decided before Start picks the win pile's animation
// parameter from it.
void OfflineSceneManager3D::Set_Medium_Graphics_Settings() {
    engine::Application::targetFrameRate = 40;
    const ScreenAdaptation a = screenFit.Fit(mainCamera ? mainCamera : engine::Camera::main(), MainCanvasUI);
    if (a.adapted) {
        GameVar::LogString("Screen " + std::to_string(engine::Screen::width) + " x " +
                           std::to_string(engine::Screen::height) + ", ratio " + std::to_string(a.ratio));
        // Taken over only when the fit adapted something; otherwise the value already set on the
        // object stands.
        iPadGraphics = a.iPadGraphics;
    }
    engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
}

void OfflineSceneManager3D::Start() {
    LocalPlayer::gameplayedoffline += 1;
    if (iPadGraphics && OfflineSicBoTable3D::instance)
        OfflineSicBoTable3D::instance->winStackHash = table_core::WinStackParameter(true);
    // Started on the UI object, which therefore owns the routine, not this manager.
    if (OfflineSceneUI3D* ui = OfflineSceneUI3D::instance) ui->StartCoroutine(ui->SwitchViewTo("betting", 0.5f));
}

void OfflineSceneManager3D::Update() {
    if (!screenFit.FitsScreenStill()) screenFit.Fit(mainCamera ? mainCamera : engine::Camera::main(), MainCanvasUI);
    // The back key closes the front-most panel; with none open it asks to leave. An open
    // dialog takes the key before this sees it (engine::Modal).
    if (!engine::Input::GetKeyDown(engine::KeyCode::Escape)) return;
    // The history panel uses up the key press, so one press never both steps back in the history
    // and opens the exit dialog.
    if (SinglePlayerHistory3D* history = SinglePlayerHistory3D::Instance; history && history->IsShown()) {
        history->Back();
        return;
    }
    goBack();
}

void OfflineSceneManager3D::OnButtonClick(const std::string& btnName) {
    if (btnName == "back") goBack();
}

// ExitPanelOpen keeps a second press from stacking another dialog. It is cleared by the declining
// answer alone; after the confirming one the scene is being left, so it stays set.
void OfflineSceneManager3D::goBack() {
    if (ExitPanelOpen) return;
    ExitPanelOpen = true;
    // The answer can come after this object is destroyed, so the callback holds a reference it can
    // test instead of a bare this.
    engine::ObjectRef<OfflineSceneManager3D> self = this;
    table_fx::ShowQuestionDialog(
        messages::kExitQuestion,
        [] {
            // The session that goes up already holds what the table owes the player.
            if (OfflineSicBoTable3D::instance) OfflineSicBoTable3D::instance->SettleOnLeave();
            UploadUserSession();
            table_fx::StopDealerVoice();
            // Comes last, because the steps above still need the table of this scene.
            engine::SceneManager::LoadScene("HomeScene");
        },
        [self] {
            if (self) self->ExitPanelOpen = false;
        });
}

}  // namespace sicbo
