#pragma once
// The canvas's aspect rule: wide screens (width at least twice the height) match the height,
// others the width. Also clears the main camera to opaque black. Applied when made, on the
// first frame, and again whenever the screen changes size (a window resized on the desktop,
// a phone turned), so a canvas built for one shape keeps every element on the new one.
#include "engine/object.h"

namespace sicbo {

class CanvasScaleMode : public engine::Behaviour {
public:
    void Awake() override { Apply(); }
    void Start() override { Apply(); }
    void Update() override;
    void Apply();

private:
    int appliedWidth_ = -1, appliedHeight_ = -1;
};

}  // namespace sicbo
