#pragma once
// Camera: looks along -z of its object's transform (position and rotation come from there).
// Camera::main() is the first enabled camera on an active object tagged "MainCamera".
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/object.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    int depth = 0;          // cameras draw in rising depth
    Rect rect{0, 0, 1, 1};  // viewport, normalised to the screen

    static Camera* main();
    static std::vector<Camera*> allCameras();

    Rect pixelRect() const;
    float aspect() const;
    glm::mat4 viewMatrix() const;        // world to camera
    glm::mat4 projectionMatrix() const;  // OpenGL clip space

    // Screen point (pixels, origin lower left) to a ray from the near plane into the scene.
    Ray ScreenPointToRay(glm::vec2 screenPoint) const;
    // World point to screen: x, y in pixels; z the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // Screen point with z = distance in front of the camera back to the world.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
