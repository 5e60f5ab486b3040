#pragma once
// Designer values of the single-player round: forced dice, the blink colour of a winning spot
// and the speed factors of the chip flights.
#include <cstdint>

#include "engine/color.h"
#include "engine/object.h"

namespace sicbo {

class OfflineSceneVariables3D : public engine::Behaviour {
public:
    static inline OfflineSceneVariables3D* instance = nullptr;

    // A value other than 0 forces that die (1..6; anything else is ignored with a log line).
    int32_t dice1 = 0;
    int32_t dice2 = 0;
    int32_t dice3 = 0;
    engine::Color WinBlinkLineColor{1.0f, 0.85f, 0.2f, 0.6f};
    float bettingAnimationSpeed = 3.0f;
    float loseAnimationSpeed = 2.0f;
    float winAnimationSpeed = 2.0f;

    void Awake() override { instance = this; }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace sicbo
