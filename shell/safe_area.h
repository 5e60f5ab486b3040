#pragma once
// Fits a panel to the screen's safe area (the part free of notches and rounded corners),
// by anchors, again whenever the panel's size or the safe area changes.
#include "engine/geometry.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace sicbo {

class SafeArea : public engine::Behaviour {
public:
    engine::RectTransform* safeAreaRect = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Rect lastSafeArea{0, 0, 0, 0};

    void Awake() override;
    void Update() override;
    void ApplySafeArea();

private:
    glm::vec2 lastSize_{-1.0f, -1.0f};
};

}  // namespace sicbo
