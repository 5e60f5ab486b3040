#pragma once
// How the single-player scene fits the camera and the canvas to the screen's shape.
#include <glm/glm.hpp>

namespace engine {
class Camera;
class CanvasScaler;
}  // namespace engine

namespace sicbo {

struct ScreenAdaptation {
    bool adapted = false;  // false for a square screen: camera and canvas stay as built
    float ratio = 1.0f;    // longer side / shorter side
    float fieldOfView = 60.0f;
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 1.0f;
    bool iPadGraphics = false;  // tablet layout
};

// 16:10 phones, 4:3 tablets and the rest (wide phones; 55 degrees above 1080 pixels high).
ScreenAdaptation AdaptToScreen(int width, int height);

// Fits a table's camera and screen canvas to engine::Screen as it is now (either may be null)
// and remembers the size it fitted; a table calls it when it opens and, through
// `FitsScreenStill`, again whenever the window has changed size since.
struct TableScreenFit {
    ScreenAdaptation Fit(engine::Camera* camera, engine::CanvasScaler* canvas);
    bool FitsScreenStill() const;

private:
    int width_ = -1, height_ = -1;
};

}  // namespace sicbo
