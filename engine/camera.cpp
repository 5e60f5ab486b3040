/*
 * Turns a camera's transform and lens settings into matrices, and uses them to convert points
 * between world, screen pixels and viewport. Enabled cameras sit in one shared list, from which
 * main() and allCameras() choose. The screen conversions all go through pixelRect(), so they
 * follow the viewport and the current screen size.
 */
#include "engine/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/live_list.h"
#include "engine/screen.h"
#include "engine/world.h"

namespace engine {
namespace {
detail::LiveList<Camera>& Cameras() {
    static detail::LiveList<Camera> c;
    return c;
}
}  // namespace

void detail::ResetCameras() { Cameras().Clear(); }

void Camera::OnEnable() { Cameras().Add(this); }
void Camera::OnDisable() { Cameras().Remove(this); }

Camera* Camera::main() {
    for (Camera* c : Cameras().items())
        if (c->isActiveAndEnabled() && c->gameObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Cameras().items())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep their list order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A viewport without height gives 1 instead of a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

glm::mat4 Camera::viewMatrix() const {
    // The camera's world matrix without scale, inverted.
    const Transform* t = transform();
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    return glm::inverse(m);
}

glm::mat4 Camera::projectionMatrix() const {
    if (orthographic) {
        float h = orthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 p) const {
    Rect r = pixelRect();
    // Maps the viewport to -1..1: x = 600 in an 800 pixel wide viewport starting at 0 gives 0.5.
    glm::vec2 ndc{(p.x - r.x) / r.width * 2.0f - 1.0f, (p.y - r.y) / r.height * 2.0f - 1.0f};
    glm::mat4 inv = glm::inverse(projectionMatrix() * viewMatrix());
    // Unprojects the same point on the near and far planes; the division by w undoes the
    // perspective.
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    return {a, glm::normalize(b - a)};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
    Rect r = pixelRect();
    glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix() * view;
    // A point level with the camera has w = 0 in perspective; a tiny divisor stands in for it.
    glm::vec3 ndc = glm::vec3(clip) / (clip.w != 0.0f ? clip.w : 1e-6f);
    return {r.x + (ndc.x + 1.0f) * 0.5f * r.width, r.y + (ndc.y + 1.0f) * 0.5f * r.height, -view.z};
}

glm::vec3 Camera::WorldToViewportPoint(glm::vec3 world) const {
    Rect r = pixelRect();
    glm::vec3 s = WorldToScreenPoint(world);
    return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 s) const {
    Ray ray = ScreenPointToRay({s.x, s.y});
    // The ray starts on the near plane; walk to the requested distance along the view axis.
    glm::vec3 fwd = transform()->forward();
    float along = glm::dot(ray.direction, fwd);
    glm::vec3 camPos = transform()->position();
    float startDepth = glm::dot(ray.origin - camPos, fwd);
    if (along <= 1e-6f) return ray.origin;
    // Depth is measured along the view axis, not the ray: from depth 0.3 to 10 with along = 0.5
    // the ray is walked 19.4 units.
    return ray.origin + ray.direction * ((s.z - startDepth) / along);
}

}  // namespace engine
