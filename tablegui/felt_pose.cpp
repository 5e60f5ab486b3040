#include "tablegui/felt_pose.h"

#include <cmath>

#include "engine/object.h"
#include "engine/ui.h"

namespace Zarnix::Scripts {

glm::vec3 FeltPose::LocalToWorld(glm::vec2 local) const {
    return centre + rotation * glm::vec3(local.x * worldPerUnit, local.y * worldPerUnit, 0.0f);
}

glm::vec2 FeltPose::WorldToLocal(const glm::vec3& world) const {
    glm::vec3 inFelt = glm::inverse(rotation) * (world - centre);
    return glm::vec2(inFelt.x, inFelt.y) / worldPerUnit;
}

std::optional<glm::vec2> FeltPose::RayToLocal(const engine::Ray& ray) const {
    // A ray grazing the felt (the horizon) meets it nowhere useful; rounding in the pose's
    // rotation must not turn it into a hit thousands of kilometres away.
    if (std::abs(glm::dot(glm::normalize(ray.direction), normal())) < 1e-6f) return std::nullopt;
    const std::optional<float> distance = plane().Raycast(ray);
    if (!distance || !std::isfinite(*distance)) return std::nullopt;
    return WorldToLocal(ray.GetPoint(*distance));
}

glm::quat FeltLyingFlat() {
    // Turning -90 degrees about x takes local y to world -z and local z (the face) to world +y.
    return glm::angleAxis(glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::vec2 FileToLocal(glm::vec2 file, glm::vec2 referenceSize) {
    return glm::vec2(file.x - referenceSize.x * 0.5f, referenceSize.y * 0.5f - file.y);
}

glm::vec2 LocalToFile(glm::vec2 local, glm::vec2 referenceSize) {
    return glm::vec2(local.x + referenceSize.x * 0.5f, referenceSize.y * 0.5f - local.y);
}

void PlaceFelt(engine::Transform& transform, const FeltPose& pose) {
    transform.SetPosition(pose.centre);
    transform.SetRotation(pose.rotation);
    float parentScale = 1.0f;
    if (const engine::Transform* parent = transform.parent()) parentScale = parent->lossyScale().x;
    if (parentScale == 0.0f) parentScale = 1.0f;
    transform.SetLocalScale(glm::vec3(pose.worldPerUnit / parentScale));
}

FeltPose FeltPoseOf(const engine::Transform& transform) {
    FeltPose pose;
    pose.centre = transform.position();
    pose.rotation = transform.rotation();
    pose.worldPerUnit = transform.lossyScale().x;
    return pose;
}

engine::GameObject* CreateFeltReference(const char* name, engine::Transform* parent, const FeltPose& pose,
                                        glm::vec2 referenceSize) {
    engine::GameObject* go = engine::GameObject::CreateUI(name, parent);
    auto* canvas = go->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::WorldSpace;
    // What lies on the felt is drawn with the felt, in the 3D pass (felt_overlays.h), where
    // the chips and dice in front of it hide it; the screen pass, over everything, leaves it.
    go->AddComponent<engine::CanvasGroup>()->alpha = 0.0f;
    engine::RectTransform* rect = go->rectTransform();
    rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = referenceSize;
    PlaceFelt(*go->transform(), pose);
    return go;
}

}  // namespace Zarnix::Scripts
