#pragma once
// Default scene settings shared by both table scenes: where the felt lies and the three camera
// views ("betting", "dice", "animation"). Scene builders start from these values; tests use
// them to touch the table the way a player sees it.
//
// Units: one world unit is one metre. The felt is the layout's reference rectangle of
// 1600 x 900 reference units at 0.001 world units each (1.6 m x 0.9 m), lying flat with its
// face up at the table's height, its centre above the world origin; the player sits on the
// +z side, the dealer on the -z side.
#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tablegui/felt_pose.h"

namespace Zarnix::Scripts {

inline constexpr float kFeltHeight = 0.78f;  // world y of the felt
inline constexpr float kWorldPerReferenceUnit = 0.001f;

FeltPose DefaultFeltPose();

struct TableView {
    const char* name;
    glm::vec3 position;
    glm::vec3 lookAt;   // a point the camera looks at
    float fieldOfView;  // vertical, degrees
    // The camera's rotation in the engine's convention (looking at lookAt, world up).
    glm::quat rotation() const;
    // The same as Euler angles (degrees, the engine's yaw / pitch / roll order).
    glm::vec3 eulerAngles() const;
};

// Where the three dice come to rest (world points on the felt, left to right): the dealer's
// strip right of the dealer's stack, on plain cloth, so a die hides none of the felt's words.
std::array<glm::vec3, 3> DiceRestPoints();

// High over the player's edge, looking down at the whole felt.
TableView BettingView();
// Close over the dealer's strip, looking at the dice where they rest.
TableView DiceView();
// Low and angled from the player's side, for chip movements and payouts.
TableView AnimationView();

}  // namespace Zarnix::Scripts
