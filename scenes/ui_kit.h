#pragma once
// Small helpers the scene builders lay screens out with: anchored panels, labels, buttons,
// input fields. Plain construction, no behaviour.
#include <string>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace sicbo::scenes::ui {

// Where a rectangle sits in its parent: one anchor point (0..1 in the parent), the pivot of
// the rectangle at that point, an offset from it and a size, in canvas units.
struct Place {
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 offset{0.0f, 0.0f};
    glm::vec2 size{100.0f, 100.0f};
};

// The display face of titles and button labels (the front end's family "Display"); labels
// named "Title" and every button's label wear it.
inline constexpr const char* kDisplayFace = "Display";

engine::GameObject* Node(engine::GameObject* parent, const std::string& name, const Place& place);
// A coloured rectangle; raycast marks whether it catches touches (backgrounds do not).
engine::Image* Panel(engine::GameObject* parent, const std::string& name, const Place& place, engine::Color color,
                     bool raycast = false);
// A panel of the home look: `fill` in a gold frame (sliced, so any size keeps its rim).
engine::Image* Inset(engine::GameObject* parent, const std::string& name, const Place& place, engine::Color fill,
                     bool raycast = false);
engine::Text* Label(engine::GameObject* parent, const std::string& name, const Place& place, const std::string& text,
                    int fontSize, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                    engine::Color color = engine::Color::white());
// A button with a background and a centred label child named "Text".
engine::Button* Button(engine::GameObject* parent, const std::string& name, const Place& place, const std::string& text,
                       engine::Color color, int fontSize = 30);
engine::InputField* Input(engine::GameObject* parent, const std::string& name, const Place& place,
                          engine::InputField::ContentType type, int characterLimit);

// The screen canvas of a scene (tagged "canvas", scaled to the reference resolution),
// matching the width or the height by the screen's shape through CanvasScaleMode, again after
// each resize. Without aspectRule the scene fits the canvas itself (the tables, by their
// adaptation to the screen's shape: single/screen_adaptation.h).
engine::GameObject* ScreenCanvas(const std::string& name, glm::vec2 referenceResolution, float match,
                                 bool aspectRule = true);

// What every screen scene starts with, in this order: the shared effects ("GeneralFX"), the
// main camera ("Main Camera", clearing to background) and the screen canvas ("Canvas",
// 1920 x 1080 scaled with `match`). The canvas comes back inactive, to be filled and then
// switched on.
engine::GameObject* SceneFrame(engine::Color background, float match);

}  // namespace sicbo::scenes::ui
