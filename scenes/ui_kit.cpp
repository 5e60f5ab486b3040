/*
 * Builds UI objects from a parent, a name and a Place, and assembles them into the frame every
 * screen scene starts from. Node is the base: Panel and Label each put one component on a Node,
 * and Button, Input and Inset are built on Panel. ScreenCanvas makes the root such trees hang
 * from, and SceneFrame calls it last, after the effects and the camera. Nothing is kept here
 * between calls; callers get plain pointers to the new parts.
 */
#include "scenes/ui_kit.h"

#include "engine/camera.h"
#include "scenes/home_assets.h"
#include "shell/canvas_scale_mode.h"
#include "shell/shell_setup.h"

namespace sicbo::scenes::ui {

engine::GameObject* Node(engine::GameObject* parent, const std::string& name, const Place& place) {
    engine::GameObject* go = engine::GameObject::CreateUI(name, parent);
    engine::RectTransform* rect = go->rectTransform();
    // With both anchors on one point the rectangle never stretches with its parent, so sizeDelta
    // below is its real size: {100, 100} stays 100 by 100 canvas units under a parent of any
    // width.
    rect->anchorMin = rect->anchorMax = place.anchor;
    rect->pivot = place.pivot;
    rect->anchoredPosition = place.offset;
    rect->sizeDelta = place.size;
    return go;
}

engine::Image* Panel(engine::GameObject* parent, const std::string& name, const Place& place, engine::Color color,
                     bool raycast) {
    auto* image = Node(parent, name, place)->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = raycast;
    return image;
}

engine::Text* Label(engine::GameObject* parent, const std::string& name, const Place& place, const std::string& text,
                    int fontSize, engine::TextAnchor alignment, engine::Color color) {
    auto* label = Node(parent, name, place)->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = alignment;
    label->color = color;
    // The name alone picks the face, by exact match; a label called "Title2" keeps the default
    // font.
    if (name == "Title") label->font = kDisplayFace;
    return label;
}

engine::Button* Button(engine::GameObject* parent, const std::string& name, const Place& place, const std::string& text,
                       engine::Color color, int fontSize) {
    // The background catches the touches for the whole button, so raycast must be true here.
    engine::Image* background = Panel(parent, name, place, color, true);
    auto* button = background->gameObject()->AddComponent<engine::Button>();
    button->targetGraphic = background;
    // The label is as large as the button and centred on it. It is named "Text", so Label does not
    // set the display face and it is set here.
    Label(background->gameObject(), "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, place.size}, text, fontSize)
        ->font = kDisplayFace;
    return button;
}

engine::InputField* Input(engine::GameObject* parent, const std::string& name, const Place& place,
                          engine::InputField::ContentType type, int characterLimit) {
    engine::Image* background = Panel(parent, name, place, engine::Color::Bytes(240, 240, 240), true);
    engine::Text* text = Label(background->gameObject(), "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, place.size},
                               "", 34, engine::TextAnchor::MiddleCenter, engine::Color::black());
    auto* field = background->gameObject()->AddComponent<engine::InputField>();
    field->targetGraphic = background;
    field->textComponent = text;
    field->contentType = type;
    field->characterLimit = characterLimit;
    return field;
}

engine::GameObject* ScreenCanvas(const std::string& name, glm::vec2 referenceResolution, float match, bool aspectRule) {
    engine::GameObject* go = engine::GameObject::CreateUI(name);
    go->tag = "canvas";
    go->AddComponent<engine::Canvas>();
    auto* scaler = go->AddComponent<engine::CanvasScaler>();
    scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = referenceResolution;
    scaler->matchWidthOrHeight = match;
    // Matches the width or the height as the screen's shape asks, again after each resize.
    if (aspectRule) go->AddComponent<CanvasScaleMode>();
    return go;
}

engine::GameObject* SceneFrame(engine::Color background, float match) {
    // The effects root is off while AddGeneralFX fills it and on again once it is complete.
    engine::GameObject* fxRoot = engine::GameObject::Create("GeneralFX");
    fxRoot->SetActive(false);
    AddGeneralFX(fxRoot);
    fxRoot->SetActive(true);

    engine::GameObject* cameraRoot = engine::GameObject::Create("Main Camera");
    cameraRoot->tag = "MainCamera";
    cameraRoot->AddComponent<engine::Camera>()->backgroundColor = background;

    engine::GameObject* canvas = ScreenCanvas("Canvas", {1920.0f, 1080.0f}, match);
    canvas->SetActive(false);
    return canvas;
}

engine::Image* Inset(engine::GameObject* parent, const std::string& name, const Place& place, engine::Color fill,
                     bool raycast) {
    // The fill is painted into the sprite, so the image's own colour stays white and does not tint
    // the gold frame.
    engine::Image* image = Panel(parent, name, place, engine::Color::white(), raycast);
    image->sprite = home_art::FramedPanel(fill, home_art::kGold);
    image->type = engine::Image::Type::Sliced;
    return image;
}

}  // namespace sicbo::scenes::ui
