#pragma once
// The steps both table scenes are built with, in the order the builders call them: the
// camera, the light, the room (floor and table anchor), the hit-tested table with its painted
// felt, the dice in the tray, the chip layers (win stack, chips, pop-ups) and the screen
// canvas. Each creates its objects inactive under a root of its own; the builder wakes the
// roots in the order its behaviours need.
#include <array>
#include <string>

#include "engine/color.h"
#include "scenes/single_player_scene_settings.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"

namespace engine {
class Animator;
class Camera;
class CanvasScaler;
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace sicbo::scenes {

// A scene root, inactive until the builder wakes it.
engine::GameObject* Root(const std::string& name);

// "Main Camera" in the betting view of the settings.
engine::Camera* BuildTableCamera(const SinglePlayerSceneSettings& s);
// "Directional Light".
engine::GameObject* BuildTableLight();

struct TableRoom {
    engine::GameObject* root = nullptr;  // "Environment"
    engine::MeshRenderer* floor = nullptr;
    engine::GameObject* anchor = nullptr;  // where the table loader puts the table model
};
TableRoom BuildTableRoom(engine::Color floorColour);

// "SicBoTable3D": the felt reference rectangle, the hit test (`TableGUI`) with the layout
// database at databasePath, and the painted felt of the layout chosen for sceneName.
engine::GameObject* BuildHitTestedTable(const Zarnix::Scripts::FeltPose& felt, const std::string& databasePath,
                                        const char* sceneName);

// The painted felt of the layout the hit test uses for sceneName, laid on the reference
// rectangle itself (so the picture and the touch areas share one pose), a hair above the
// table's cloth. Nothing when the front end has not painted that layout (headless).
void AddFeltCloth(engine::GameObject* reference, const Zarnix::Scripts::DatabaseLoad& database, const char* sceneName);

struct TableDice {
    engine::GameObject* root = nullptr;  // "Dice"
    std::array<engine::Animator*, 3> animators{};
};
// Three dice resting in the tray on the dealer's side, where the dice view looks.
TableDice BuildTableDice(const SinglePlayerSceneSettings& s);

struct ChipLayers {
    engine::GameObject* winStack = nullptr;        // the won chips' pile (Animator)
    engine::GameObject* chips = nullptr;           // chips lying on the felt
    engine::GameObject* animationLayer = nullptr;  // flying chips (when asked for)
    engine::GameObject* popUps = nullptr;          // the world-space pop-up canvas
};
ChipLayers BuildChipLayers(engine::GameObject* tableRoot, const SinglePlayerSceneSettings& s,
                           const Zarnix::Scripts::FeltPose& felt, bool withAnimationLayer);

// The screen canvas ("Canvas", 1920 x 1080 reference, matched by height), inactive.
engine::GameObject* BuildScreenCanvas();

}  // namespace sicbo::scenes
