#pragma once
// What a scene builder calls to give its scene the shared effects object.
#include "engine/object.h"
#include "shell/general_fx.h"

namespace sicbo {

// Adds GeneralFX to host with the built-in pop-up templates and the synthesised clips.
GeneralFX* AddGeneralFX(engine::GameObject* host);

}  // namespace sicbo
