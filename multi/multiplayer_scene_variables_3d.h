#pragma once
// The multiplayer scene's tuning values (scene settings): forced dice for a test scene, the
// blink colour and the chip flight speeds the seats use.
#include <cstdint>

#include "engine/color.h"
#include "engine/object.h"

namespace sicbo {

class MultiplayerSceneVariables3D : public engine::Behaviour {
public:
    static inline MultiplayerSceneVariables3D* instance = nullptr;

    int32_t dice1 = 0, dice2 = 0, dice3 = 0;
    engine::Color WinBlinkLineColor{1.0f, 0.85f, 0.2f, 0.6f};
    float bettingAnimationSpeed = 3.0f;  // 1 / seconds of a flight
    float loseAnimationSpeed = 2.0f;
    float winAnimationSpeed = 2.0f;
    float diceRollAnimDuration = 2.5f;
    float diceRollAnimSpeed = 1.0f;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace sicbo
