#pragma once
// The UI model: canvases of rectangles with images, texts and controls, laid out by anchors.
//
// Units: an overlay canvas spans the screen; its units are screen pixels divided by the
// canvas scaler's factor. A RectTransform places its rectangle inside the parent's by anchors
// (normalised corners in the parent), pivot, anchored position and size delta, as a designer
// would lay out a phone screen. Panels are shown and hidden with their active flag.
//
// Hit testing (UI::Raycast) finds the top-most raycast target under a screen point, in draw
// order (later canvases by sortingOrder and later siblings are on top). The nearest control
// at or above it (Button, Toggle, Slider, InputField) takes the touch; a target with no
// control above it (a dialog's backdrop) just swallows it, and so does a non-interactable
// control. UI::Click(point) is the one path for taps: the frame loop's pointer handling and
// headless scripted players both end there.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/color.h"
#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/object.h"

namespace engine {

class Camera;
class Sprite;
class Texture2D;
class Canvas;
class Selectable;

enum class Axis { Horizontal, Vertical };

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // The rectangle in local space, relative to the pivot (x, y = lower left corner).
    Rect rect() const;
    glm::vec2 size() const { return rect().size(); }
    glm::vec2 offsetMin() const;  // lower left corner relative to the lower left anchor
    glm::vec2 offsetMax() const;  // upper right corner relative to the upper right anchor
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Stretches to the parent's rectangle (anchors 0..1, offsets 0).
    void StretchToParent();

    // The pivot's position relative to the parent's pivot (what localPosition x/y reads).
    glm::vec2 LocalPivotPosition() const;
    void SetLocalPivotPosition(glm::vec2 p);
    RectTransform* parentRect() const;
    // World corners: lower left, upper left, upper right, lower right. For an overlay canvas
    // world space is screen pixels.
    void GetWorldCorners(glm::vec3 corners[4]) const;
    // Screen-aligned bounds in screen pixels (overlay canvases; world canvases through the camera).
    Rect ScreenRect() const;
    glm::vec2 ScreenCenter() const;
    Canvas* canvas() const;  // the root canvas above (or on) this object

private:
    void OnAttached() override;
    glm::vec2 ParentSize() const;
    Rect ParentRect() const;
};

// Keeps a group of UI objects together: alpha, touchability.
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Clips raycasts (and drawing) of its descendants to its rectangle (scroll viewports).
class RectMask2D : public Behaviour {};

class Canvas : public Behaviour {
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Camera* worldCamera = nullptr;  // ScreenSpaceCamera / WorldSpace (nullptr: Camera::main())
    int sortingOrder = 0;

    // Screen pixels per canvas unit (from the CanvasScaler, else 1).
    float scaleFactor() const;
    // The canvas's area in screen pixels (the whole screen for overlay and camera canvases).
    Rect pixelRect() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // For overlay and camera canvases: fits the root rectangle to the screen (run every frame
    // and before hit tests).
    void FitToScreen();
    const Camera* eventCamera() const;

    static std::vector<Canvas*> all();
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnAttached() override;
};

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 = match width, 1 = match height
    float scaleFactor = 1.0f;         // ConstantPixelSize

    float ComputeScaleFactor(glm::vec2 screenSize) const;
};

// Something drawn on a canvas (and, with raycastTarget, touchable).
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Colour with the alphas of the canvas groups above.
    Color EffectiveColor() const;

protected:
    void OnAttached() override;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Looks the sprite up in the asset store by reference (null sprite when unknown, logged).
    void SetSprite(const std::string& reference);
    void SetNativeSize();
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    std::string font = "DejaVuSans";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool bestFit = false;
    int resizeTextMinSize = 10, resizeTextMaxSize = 40;
    float lineSpacing = 1.0f;
};

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

// Base of the controls: interactable, pressed state, a target graphic tinted by state.
class Selectable : public Behaviour {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;
    ColorBlock colors;
    // interactable, and no canvas group above forbids it.
    bool IsInteractable() const;
    bool pressed() const { return pressed_; }
    // The tint the renderer applies to targetGraphic now.
    Color StateColor() const;

    // Pointer handling (UI's event code calls these).
    virtual void OnPointerDown(glm::vec2 screenPoint);
    virtual void OnPointerUp(glm::vec2 screenPoint, bool stillOver);
    virtual void OnDrag(glm::vec2 screenPoint) { (void)screenPoint; }
    void OnCloned(const CloneMap& map) override;

protected:
    void OnAttached() override;
    void OnDisable() override;
    bool pressed_ = false;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // Runs onClick when active, enabled and interactable. Returns whether it clicked.
    bool Click();
    void OnPointerUp(glm::vec2 screenPoint, bool stillOver) override;
};

class Toggle : public Selectable {
public:
    Graphic* graphic = nullptr;  // the check mark, shown while on
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerUp(glm::vec2 screenPoint, bool stillOver) override;
    void OnCloned(const CloneMap& map) override;

private:
    bool isOn_ = true;
};

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;
    Event<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); notifies when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(glm::vec2 screenPoint) override;
    void OnDrag(glm::vec2 screenPoint) override;
    void OnCloned(const CloneMap& map) override;

private:
    float Clamped(float v) const;
    void SetFromScreenPoint(glm::vec2 screenPoint);
    float value_ = 0.0f;
};

class InputField : public Selectable {
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress, Password };
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;  // 0 = none; counted in characters, not bytes
    Text* textComponent = nullptr;
    Graphic* placeholder = nullptr;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Applies the content type and character limit; notifies when the text changed.
    void SetText(const std::string& t);
    void SetTextWithoutNotify(const std::string& t);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    // Ends editing: onEndEdit(text) when it was focused.
    void DeactivateInputField();

    void OnPointerUp(glm::vec2 screenPoint, bool stillOver) override;
    void OnCloned(const CloneMap& map) override;
    void Update() override;  // typed text and Return/Backspace while focused
    void OnDisable() override;

private:
    std::string Filter(const std::string& t) const;
    void SyncText();
    std::string text_;
    bool focused_ = false;
};

// A scrolled list: the content rectangle moves inside the viewport when dragged.
class ScrollRect : public Behaviour {
public:
    RectTransform* content = nullptr;
    RectTransform* viewport = nullptr;  // nullptr: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 20.0f;
    Event<glm::vec2> onValueChanged;

    // 0 = bottom/left end, 1 = top/right end (as the toolkit counts).
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    // Moves the content by a delta in canvas units, kept inside its limits.
    void ScrollBy(glm::vec2 delta);
    void OnCloned(const CloneMap& map) override;

private:
    RectTransform* View() const;
};

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// Lines up its active children (by their size) top to bottom or left to right; with
// fitContent it also resizes itself to hold them (a growing list's content).
class LayoutGroup : public Behaviour {
public:
    RectOffset padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool fitContent = false;
    // Run by the frame loop after LateUpdate (UI::UpdateLayout) and before hit tests.
    virtual void Arrange() = 0;
    void OnEnable() override;
    void OnDisable() override;
    static std::vector<LayoutGroup*> all();
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    bool childControlWidth = false;  // stretch children to the width
    void Arrange() override;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    bool childControlHeight = false;
    void Arrange() override;
};

class GridLayoutGroup : public LayoutGroup {
public:
    glm::vec2 cellSize{100.0f, 100.0f};
    glm::vec2 cellSpacing{0.0f, 0.0f};
    int columns = 0;  // 0 = as many as fit the width
    void Arrange() override;
};

// A modal layer (a dialog). While one is open, a press reaches only the controls inside the
// front-most one (the one opened last); the rest of the screen and the 3D world behind it take
// nothing, and the keys of the frame go to nobody behind it: the back key (Escape) calls the
// front-most layer's OnBackKey and every key is then swallowed for the frame. It is open while
// its object is active and the behaviour enabled.
class Modal : public Behaviour {
public:
    // The back key while this layer is in front; nothing by default.
    virtual void OnBackKey() {}
    ~Modal() override;
    void OnEnable() override;
    void OnDisable() override;
    // The front-most open layer, or nullptr.
    static Modal* front();
};

// What a screen point meets.
struct UIHit {
    Graphic* graphic = nullptr;        // top-most raycast target
    Selectable* selectable = nullptr;  // the control that takes the touch (may be non-interactable)
    Canvas* canvas = nullptr;
};

class UI {
public:
    static UIHit Raycast(glm::vec2 screenPoint);
    // True when the point is over any raycast target of a canvas (the table ignores such touches).
    static bool IsPointerOverUI(glm::vec2 screenPoint);
    static bool IsPointerOverUI();  // at the current pointer position
    // True in the frame of a press that the screen UI took: the press met a graphic of a
    // screen canvas, or a modal layer was open. Decided when the press is handled, before any
    // Update, so a dialog closed by that very press still keeps it from the world behind.
    static bool PressTakenByScreenUI();
    // A whole tap at the point: the button there is clicked when interactable. Returns it.
    static Button* Click(glm::vec2 screenPoint);
    // Finds an active button by object name and taps its centre (scripted players).
    static Button* ClickButtonNamed(const std::string& name);
    // For the renderer: active root canvases, first drawn first (world-space and camera
    // canvases, then overlays by sortingOrder), and a canvas's graphics in draw order.
    static std::vector<Canvas*> CanvasesInDrawOrder();
    static std::vector<Graphic*> DrawOrder(const Canvas* canvas);
    static InputField* focusedInputField();

    // Engine internals: pointer events of this frame; layout of all groups.
    static void ProcessInput();
    static void UpdateLayout();
    static void Reset();
    static void SetFocus(InputField* field);
};

}  // namespace engine
