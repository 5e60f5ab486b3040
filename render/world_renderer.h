#pragma once
// Draws the engine's 3D objects: every enabled MeshRenderer on an active object, seen by the
// engine's cameras (in rising depth; Camera::main() among them) with their position, rotation
// and field of view, lit by the scene's Light components (the first directional light and up
// to four point lights; built-in light where the scene has none).
#include "render/renderer3d.h"

namespace render {

class WorldRenderer {
public:
    explicit WorldRenderer(Renderer3D& renderer);

    // Shadows fall on y = lighting.shadowPlaneY (set it to the felt's height); ambient and
    // defaults come from here, directions and colours from the scene's lights.
    Lighting lighting;

    // False when no camera is enabled (nothing drawn but the clear).
    bool Draw(int width, int height);
    int meshesDrawn() const { return drawn_; }

private:
    Renderer3D& r3d_;
    int drawn_ = 0;
};

}  // namespace render
