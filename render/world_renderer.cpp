/*
 * Draws the scene's meshes once for each enabled camera, in rising camera depth so later views
 * land on top of earlier ones. Draw first merges the scene's lights into a copy of the lighting
 * defaults, then for each camera sets the viewport, clears, and submits the meshes between the
 * renderer's Begin and End. The Renderer3D is held by reference and must outlive this object.
 */
#include "render/world_renderer.h"

#include <algorithm>

#include "engine/camera.h"
#include "engine/graphics.h"

namespace render {

WorldRenderer::WorldRenderer(Renderer3D& renderer) : r3d_(renderer) {}

bool WorldRenderer::Draw(int width, int height) {
    drawn_ = 0;
    std::vector<engine::Camera*> cameras;
    for (engine::Camera* c : engine::Camera::allCameras())
        if (c->isActiveAndEnabled()) cameras.push_back(c);
    // The stable sort keeps cameras of equal depth in their listed order, so the picture does not
    // flicker between frames.
    std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
    if (cameras.empty()) {
        r3d_.Clear({0, 0, 0, 1});
        return false;
    }
    // Works on a copy so the defaults survive the frame. Without a directional light, its
    // direction and colour stay in force.
    Lighting light = lighting;
    bool haveSun = false;
    light.points.clear();
    for (engine::Light* l : engine::FindObjectsOfType<engine::Light>()) {
        if (!l->isActiveAndEnabled()) continue;
        glm::vec3 colour = glm::vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
        if (l->type == engine::Light::Type::Directional && !haveSun) {
            haveSun = true;
            light.direction = l->transform()->forward();
            light.colour = colour;
        } else if (l->type == engine::Light::Type::Point && light.points.size() < 4) {
            light.points.push_back({l->transform()->position(), colour, l->range});
        }
    }
    if (!haveSun) light.points.insert(light.points.end(), lighting.points.begin(), lighting.points.end());
    auto renderers = engine::FindObjectsOfType<engine::MeshRenderer>();
    std::vector<std::pair<float, engine::MeshRenderer*>> order;
    order.reserve(renderers.size());
    for (engine::Camera* cam : cameras) {
        engine::Rect r = cam->rect;
        // The camera's rect is a fraction of the target: x 0.5 and width 0.5 at 1280 pixels give a
        // view 640 wide starting at 640. The lower bound of 1 avoids an empty viewport.
        int vx = static_cast<int>(r.x * width), vy = static_cast<int>(r.y * height);
        int vw = std::max(1, static_cast<int>(r.width * width)), vh = std::max(1, static_cast<int>(r.height * height));
        r3d_.Viewport(vx, vy, vw, vh);
        const engine::Color& bg = cam->backgroundColor;
        switch (cam->clearFlags) {
            case engine::CameraClearFlags::Skybox:
            case engine::CameraClearFlags::SolidColor: r3d_.Clear({bg.r, bg.g, bg.b, 1.0f}); break;
            case engine::CameraClearFlags::Depth: r3d_.Clear({0, 0, 0, -1}); break;
            case engine::CameraClearFlags::Nothing: break;
        }
        r3d_.Begin(cam->viewMatrix(), cam->projectionMatrix(), cam->transform()->position(), light);
        // Nearest first: what lies under a nearer surface (the table's top under the painted
        // felt, the floor under the table) then fails the depth test before it is shaded,
        // which a software rasteriser feels. Transparent meshes are sorted by the pass itself.
        const glm::vec3 eye = cam->transform()->position();
        // Rebuilt for each camera, since the distances depend on its position.
        order.clear();
        for (engine::MeshRenderer* mr : renderers) {
            if (!mr->isActiveAndEnabled() || !mr->mesh) continue;
            order.emplace_back(glm::distance(mr->transform()->position(), eye), mr);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [distance, mr] : order) {
            r3d_.Draw(mr->mesh, mr->material.get(), mr->transform()->localToWorldMatrix(), mr->castShadows);
            // Counts submissions: a mesh drawn for two cameras counts twice.
            ++drawn_;
        }
        r3d_.End();
    }
    // Back to the full target, so later drawing is not confined to the last camera's rectangle.
    r3d_.Viewport(0, 0, width, height);
    return true;
}

}  // namespace render
