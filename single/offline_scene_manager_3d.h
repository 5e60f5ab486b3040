#pragma once
// The root of the single-player scene: fits camera and canvas to the screen, animates the
// three dice, and leaves the table through the exit dialog.
#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {
class Animator;
class CanvasScaler;
class Camera;
}  // namespace engine

namespace sicbo {

class OfflineSceneManager3D : public engine::Behaviour {
public:
    static inline OfflineSceneManager3D* instance = nullptr;

    // Dice animators and their trigger names (scene data); hashed when the scene starts.
    std::array<engine::Animator*, 3> diceAnimators{};
    std::string startTrigger = "Start";
    std::string resetTrigger = "Reset";
    std::array<std::string, 6> resultTriggers{"Result1", "Result2", "Result3", "Result4", "Result5", "Result6"};
    float _airFloatDuration = 2.5f;
    bool rolled = false;

    engine::CanvasScaler* MainCanvasUI = nullptr;
    engine::Camera* mainCamera = nullptr;  // nullptr: Camera::main()
    bool iPadGraphics = false;
    bool ExitPanelOpen = false;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Set_Medium_Graphics_Settings();
    void goBack();
    void OnButtonClick(const std::string& btnName);
    engine::Routine DiceRollAnimationRoutine(int32_t dice1, int32_t dice2, int32_t dice3);
    void ResetDice();

private:
    void HashTriggers();
    int startHash_ = 0;
    int resetHash_ = 0;
    std::array<int, 6> resultHashes_{};
};

}  // namespace sicbo
