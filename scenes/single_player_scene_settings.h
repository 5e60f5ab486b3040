#pragma once
// What a designer tunes in the single-player scenes: camera views, colours, speeds, the
// test switches and the animation lengths. The builders copy these onto the scene objects.
#include <array>
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/color.h"

namespace sicbo::scenes {

struct CameraViewSettings {
    glm::vec3 position{0.0f};
    glm::vec3 eulerAngles{0.0f};  // degrees, the engine's yaw/pitch/roll order
};

struct SinglePlayerSceneSettings {
    // The three views: the whole felt, the dice tray, and the felt with the stacks.
    CameraViewSettings betting, dice, animation;
    float cameraFieldOfView = 60.0f;  // before the screen adaptation sets its own

    // Chip flights (speed factors: 1 / seconds of a flight).
    float bettingAnimationSpeed = 3.0f;
    float loseAnimationSpeed = 2.0f;
    float winAnimationSpeed = 2.0f;
    engine::Color WinBlinkLineColor{1.0f, 0.85f, 0.2f, 0.6f};
    float betBoxBlinkDuration = 1.4f;

    // Test switches: forced dice (0 = drawn) and the test panel that types the dice in.
    std::array<int32_t, 3> forcedDice{0, 0, 0};
    bool istesting = false;

    // Animation lengths (seconds).
    float diceAirLength = 0.8f;   // one loop of the dice in the air
    float diceLandLength = 0.6f;  // a die falling onto its face
    float winStackLength = 1.0f;  // the win pile sliding to the player

    // Felt colour of each table, 0..10.
    std::array<engine::Color, 11> feltColors{};

    // The lobby opens the splash (which preloads the 3D table) when on.
    bool InstantiatingTables = true;

    // The table layouts' database; empty: the shipped assets/layouts/database.json.
    std::string layoutDatabase;
};

// The game's own values: views from the tables' default views.
SinglePlayerSceneSettings DefaultSinglePlayerSceneSettings();

}  // namespace sicbo::scenes
