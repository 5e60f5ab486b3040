#include "tablegui/table_views.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/transform.h"

namespace Zarnix::Scripts {

FeltPose DefaultFeltPose() {
    FeltPose pose;
    pose.centre = glm::vec3(0.0f, kFeltHeight, 0.0f);
    pose.rotation = FeltLyingFlat();
    pose.worldPerUnit = kWorldPerReferenceUnit;
    return pose;
}

glm::quat TableView::rotation() const {
    // Cameras look along their -z; quatLookAt builds exactly that.
    return glm::quatLookAt(glm::normalize(lookAt - position), glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 TableView::eulerAngles() const { return engine::QuatToEuler(rotation()); }

TableView BettingView() { return {"betting", {0.0f, kFeltHeight + 1.45f, 0.62f}, {0.0f, kFeltHeight, 0.04f}, 50.0f}; }

namespace {
// The middle die: the dealer's strip (file y 10 to 90) at its middle, 130 reference units right
// of the dealer's stack (file x 620 to 980); the dice 45 apart.
constexpr glm::vec3 kMiddleDie{0.31f, kFeltHeight, -0.40f};
constexpr float kDiceApart = 0.045f;
}  // namespace

std::array<glm::vec3, 3> DiceRestPoints() {
    return {kMiddleDie - glm::vec3(kDiceApart, 0.0f, 0.0f), kMiddleDie, kMiddleDie + glm::vec3(kDiceApart, 0.0f, 0.0f)};
}

TableView DiceView() { return {"dice", kMiddleDie + glm::vec3(0.0f, 0.55f, 0.38f), kMiddleDie, 45.0f}; }

TableView AnimationView() {
    return {"animation", {0.35f, kFeltHeight + 0.62f, 1.05f}, {0.0f, kFeltHeight, -0.05f}, 55.0f};
}

}  // namespace Zarnix::Scripts
