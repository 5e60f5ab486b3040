#pragma once
// The canvas's aspect rule: wide screens (width at least twice the height) match the height,
// others the width. Also clears the main camera to opaque black.
#include "engine/object.h"

namespace sicbo {

class CanvasScaleMode : public engine::Behaviour {
public:
    void Awake() override { Apply(); }
    void Start() override { Apply(); }
    void Apply();
};

}  // namespace sicbo
