#pragma once
// Parts both table scenes are built with.
#include "tablegui/layout_loader.h"

namespace engine {
class GameObject;
}

namespace sicbo::scenes {

// The painted felt of the layout the hit test uses for sceneName, laid on the reference
// rectangle itself (so the picture and the touch areas share one pose), a hair above the
// table's cloth. Nothing when the front end has not painted that layout (headless).
void AddFeltCloth(engine::GameObject* reference, const Zarnix::Scripts::DatabaseLoad& database, const char* sceneName);

}  // namespace sicbo::scenes
