#pragma once
// The root of the single-player scene: fits camera and canvas to the screen, carries the
// three dice (the table core's dice animation), and leaves the table through the exit dialog.
#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"
#include "single/screen_adaptation.h"
#include "table/dice_animation.h"

namespace engine {
class Animator;
class CanvasScaler;
class Camera;
}  // namespace engine

namespace sicbo {

class OfflineSceneManager3D : public engine::Behaviour, public table_core::DiceAnimation {
public:
    static inline OfflineSceneManager3D* instance = nullptr;

    bool rolled = false;  // the dice lie thrown

    engine::CanvasScaler* MainCanvasUI = nullptr;
    engine::Camera* mainCamera = nullptr;  // nullptr: Camera::main()
    bool iPadGraphics = false;
    bool ExitPanelOpen = false;
    // Camera and canvas fitted to the screen's shape, again after the window is resized.
    TableScreenFit screenFit;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Set_Medium_Graphics_Settings();
    void goBack();
    void OnButtonClick(const std::string& btnName);

protected:
    bool& ThrownFlag() override { return rolled; }
};

}  // namespace sicbo
