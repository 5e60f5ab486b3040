/*
 * Turns presses on the felt into clicks on bet spots and draws the state of the spots over the
 * cloth. InitilzeTableGUI picks the layout for the active scene, places it on the felt and
 * subscribes the handlers; without a layout the lookups return null and a press finds nothing.
 * Update casts a press onto the felt and raises the click event, whose handler starts a fading
 * overlay, while LateUpdate refreshes the overlay mesh when its quads change. Changes of
 * interactability arrive through an event of their own and add or remove the overlay images
 * recorded in HighlightingBuffer.
 */
#include "tablegui/table_gui.h"

#include <algorithm>

#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "tablegui/table_views.h"

namespace Zarnix::Scripts {

namespace {

// An index outside the list gives a default T, which for the button pointers used here is null, so
// callers test the result instead of the range.
template <class T>
T AtIndex(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return T{};
    return list[static_cast<size_t>(index)];
}

// Entries may be null and are skipped; with duplicate names the first in layout order wins.
VirtualButtonObjectPtr FirstNamed(const std::vector<VirtualButtonObjectPtr>& list, const std::string& name) {
    for (const auto& b : list)
        if (b && b->virtualRectTransform.name == name) return b;
    return nullptr;
}

}  // namespace

// Only the settings and references are taken over. The subscription tokens stay behind, since a
// copy holding them would cancel the original's handlers in its destructor; the overlay mesh and
// the highlight records also start empty. The copy reacts to events only after its own
// InitilzeTableGUI.
TableGUI::TableGUI(const TableGUI& other)
    : engine::Behaviour(other),
      tableGUIScriptableObjectDatabase(other.tableGUIScriptableObjectDatabase),
      tableGUIScriptableObject(other.tableGUIScriptableObject),
      canvasRefParentRectTransform(other.canvasRefParentRectTransform),
      camera(other.camera),
      HighlightingFadeSpeed(other.HighlightingFadeSpeed),
      DefaultHighlightingFadeAlpha(other.DefaultHighlightingFadeAlpha) {}

TableGUI::~TableGUI() { Unsubscribe(); }

// Swaps the felt reference for its counterpart in the cloned objects, so that the copy draws on
// and measures against its own felt.
void TableGUI::OnCloned(const engine::CloneMap& map) {
    engine::GameObject* reference = canvasRefParentRectTransform.get();
    map.Remap(reference);
    canvasRefParentRectTransform = reference;
}

void TableGUI::InitilzeTableGUI() {
    if (tableGUIScriptableObjectDatabase) tableGUIScriptableObjectDatabase = tableGUIScriptableObjectDatabase->Clone();
    const std::string sceneName = engine::SceneManager::GetActiveScene().name;
    sicbo::GameVar::LogString("TableGUI: scene " + sceneName);

    TableGUIScriptableObjectPtr chosen;
    if (tableGUIScriptableObjectDatabase) chosen = tableGUIScriptableObjectDatabase->ChooseFor(sceneName);
    if (chosen) {
        // The placement below writes world positions into the layout, so it works on a clone and
        // not on the database's entry.
        tableGUIScriptableObject = chosen->Clone();
    } else {
        engine::LogError("TableGUI: no table layout serves the scene \"" + sceneName + "\"");
        tableGUIScriptableObject.reset();
    }

    // The layout's world places follow the felt as this scene placed it.
    if (tableGUIScriptableObject) {
        const FeltPose pose = ReferencePose();
        // World places are derived from localPosition each time, so running this again after the
        // felt has moved does not add up offsets.
        auto seat = [&](VirtualRectTransform& r) {
            r.position = pose.LocalToWorld(glm::vec2(r.localPosition));
            r.Rotation = pose.rotation;
        };
        for (auto& b : tableGUIScriptableObject->LinesButtonLayer)
            if (b) seat(b->virtualRectTransform);
        for (auto& b : tableGUIScriptableObject->BetPosHighlightPanels)
            if (b) seat(b->virtualRectTransform);
        for (auto& r : tableGUIScriptableObject->BetChipsLayer) seat(r);
    }

    // The token checks make a repeated call harmless: a second click subscription would start two
    // fades for one press.
    if (!interactableToken_) {
        interactableToken_ = VirtualButtonObject::OnInteractableChanged.Subscribe(
            [this](VirtualButtonObject* sender, VirtualButtonObject* button) { OnInteractableChange(sender, button); });
    }
    if (!clickToken_) {
        clickToken_ = OnLinesButtonLayerButtonClickEvent.Subscribe(
            [this](TableGUI* sender, const OnButtonClickEventArg& arg) { OnButtonClicked(sender, arg); });
    }
    // With no main camera in the scene, the camera set earlier is kept.
    if (engine::Camera* main = engine::Camera::main()) camera = main;
}

// The handlers capture this, so they must be gone before the table is. Both OnDestroy and the
// destructor come here; resetting the tokens makes the second call do nothing.
void TableGUI::Unsubscribe() {
    if (interactableToken_) VirtualButtonObject::OnInteractableChanged.Unsubscribe(interactableToken_);
    if (clickToken_) OnLinesButtonLayerButtonClickEvent.Unsubscribe(clickToken_);
    interactableToken_ = {};
    clickToken_ = {};
}

void TableGUI::OnDestroy() {
    Unsubscribe();
    // A felt that outlives its table shows nothing of the table's state any more.
    if (engine::GameObject* reference = canvasRefParentRectTransform.get())
        if (engine::Transform* layer = reference->transform()->Find(kFeltOverlayLayerName))
            if (auto* renderer = layer->gameObject()->GetComponent<engine::MeshRenderer>();
                renderer && renderer->mesh == overlayMesh_)
                renderer->SetEnabled(false);
}

// Worked out afresh on each call, so hit tests follow a felt that has moved since the layout was
// placed. Without a reference object the default felt is used.
FeltPose TableGUI::ReferencePose() const {
    if (engine::GameObject* reference = canvasRefParentRectTransform.get()) return FeltPoseOf(*reference->transform());
    return DefaultFeltPose();
}

void TableGUI::Update() {
    MouseRaycast();
    if (engine::Input::GetKeyDown(engine::KeyCode::L)) {
        // The lookup gives null when there is no layout or no panel, and the key then does
        // nothing.
        if (auto panel = GetBetPosHighlightPanelsByIndex(0)) panel->Interactable(true);
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::K)) {
        if (auto panel = GetBetPosHighlightPanelsByIndex(0)) panel->Interactable(false);
    }
}

void TableGUI::LateUpdate() { DrawFeltOverlays(); }

void TableGUI::DrawFeltOverlays() {
    engine::GameObject* reference = canvasRefParentRectTransform.get();
    if (!reference) return;
    std::vector<FeltOverlayQuad> quads = ComposeFeltOverlays(tableGUIScriptableObject.get(), reference);

    engine::Transform* found = reference->transform()->Find(kFeltOverlayLayerName);
    engine::GameObject* layer = found ? found->gameObject() : nullptr;
    if (!layer) {
        // Nothing to show and no layer yet: leave the felt without an extra child. Once a layer
        // exists, an empty list goes on to the end, where the renderer is switched off.
        if (quads.empty()) return;
        layer = engine::GameObject::Create(kFeltOverlayLayerName, reference->transform());
        // Sets the layer apart from the cloth along the felt's local z, as two surfaces in one
        // plane would compete for the same depth.
        layer->transform()->SetLocalPosition({0.0f, 0.0f, kFeltOverlayLift});
    }
    auto* renderer = layer->GetComponent<engine::MeshRenderer>();
    if (!renderer) renderer = layer->AddComponent<engine::MeshRenderer>();
    if (!overlayMesh_) overlayMesh_ = std::make_shared<engine::Mesh>();
    if (renderer->mesh != overlayMesh_ || !renderer->material) {
        // A copied table brings its original's layer along: it gets a mesh of its own.
        renderer->mesh = overlayMesh_;
        renderer->material = std::make_shared<engine::Material>();
        renderer->material->shader = "transparent";  // lit like the cloth it lies on
        renderer->material->smoothness = 0.0f;
        renderer->castShadows = false;
        // The record of what is shown must match the mesh: clearing both here lets the comparison
        // below see any quads as new and fill the mesh.
        shownOverlays_.clear();
        FillFeltOverlayMesh(*overlayMesh_, shownOverlays_);
    }
    // The mesh is rebuilt only when the quads differ from the last ones. The fill comes before the
    // move, which empties quads.
    if (quads != shownOverlays_) {
        FillFeltOverlayMesh(*overlayMesh_, quads);
        shownOverlays_ = std::move(quads);
    }
    renderer->SetEnabled(!shownOverlays_.empty());
}

void TableGUI::MouseRaycast() {
    if (!engine::Input::GetMouseButtonDown(0)) return;
    engine::Camera* cam = camera.get();
    if (!cam || !tableGUIScriptableObject) return;
    const glm::vec2 point = engine::Input::mousePosition();
    // A press on a screen control (chip bar, buttons, panels) or made while a dialog is open
    // belongs to the screen, not to the felt under it; the felt's own world-space overlays do
    // not count. Decided when the press came, so a dialog that press closed still covers it.
    if (engine::UI::PressTakenByScreenUI()) return;

    // One ray for the whole layer; the spots are then tested in layout order.
    const auto local = ReferencePose().RayToLocal(cam->ScreenPointToRay(point));
    // No point on the felt for this ray, so nothing can be hit.
    if (!local) return;
    VirtualButtonObjectPtr hit;
    // The first match wins. A spot that is not interactable is passed over rather than blocking
    // the search, so a later spot covering the same point can still take the press.
    for (const auto& b : tableGUIScriptableObject->LinesButtonLayer) {
        if (b && b->Interactable() && b->virtualRectTransform.ContainsLocalPoint(*local)) {
            hit = b;
            break;
        }
    }
    if (!hit) return;
    if (!OnLinesButtonLayerButtonClickEvent.empty())
        OnLinesButtonLayerButtonClickEvent.Invoke(this, OnButtonClickEventArg{hit});
}

void TableGUI::OnButtonClicked(TableGUI*, const OnButtonClickEventArg& arg) {
    if (arg.virtualButtonObject) StartCoroutine(OnButtonClickFadeAnimationCore(arg.virtualButtonObject));
}

// The button pointer is taken by value, so the coroutine's frame keeps it valid across the waits.
// The overlay may be destroyed during a wait, so it is tested again before the image pointer is
// used.
engine::Routine TableGUI::OnButtonClickFadeAnimationCore(VirtualButtonObjectPtr button) {
    engine::ObjectRef<engine::GameObject> overlay = InstantiateImage(*button, false);
    if (!overlay) co_return;
    auto* image = overlay->GetComponent<engine::Image>();
    float alpha = DefaultHighlightingFadeAlpha;
    if (image) image->color = engine::Color(1, 1, 1, alpha);

    // The overlay stays at its starting alpha for as long as the button is held; the fade begins
    // on release.
    co_await engine::WaitWhile{[] { return engine::Input::GetMouseButton(0); }};

    while (alpha > 0.0f && overlay) {
        // The speed is alpha per second. Starting at 0.5 with speed 2 and frames of 0.1 s, alpha
        // goes 0.3, 0.1, then -0.1, which is shown as 0 and ends the loop.
        alpha -= engine::Time::deltaTime * HighlightingFadeSpeed;
        if (image) image->color.a = std::max(alpha, 0.0f);
        if (alpha <= 0.0f) break;
        co_await engine::NextFrame{};
    }
    engine::Destroy(overlay.get());
}

// Builds the overlay image for both the click fade and the disabled mark. It starts in the
// button's Disabled colour, which the fade then replaces with white at its own alpha.
engine::GameObject* TableGUI::InstantiateImage(const VirtualButtonObject& virtualButtonObject, bool raycastActive) {
    const VirtualRectTransform& r = virtualButtonObject.virtualRectTransform;
    engine::GameObject* parent = canvasRefParentRectTransform.get();
    engine::GameObject* go = engine::GameObject::CreateUI(r.name, parent ? parent->transform() : nullptr);
    engine::RectTransform* rect = go->rectTransform();
    // With the anchors together at the centre, sizeDelta is the full size of the image, and the
    // pivot puts the spot's position at its middle.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {r.rect.width, r.rect.height};
    engine::Transform* t = go->transform();
    // Under the felt the local position is enough and follows the parent. Without a parent, the
    // world position stored by InitilzeTableGUI is used.
    if (parent) {
        t->SetLocalPosition(r.localPosition);
    } else {
        t->SetPosition(r.position);
    }
    // The identity rotation, w first: the image lies in its parent's plane.
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->SetLocalScale(r.localScale);

    auto* image = go->AddComponent<engine::Image>();
    if (!virtualButtonObject.virtualImage.sprite.empty()) image->SetSprite(virtualButtonObject.virtualImage.sprite);
    image->color = virtualButtonObject.VirtualButton.Disabled;
    image->raycastTarget = raycastActive;
    return go;
}

// Keeps at most one overlay per disabled button: switching off adds it, switching on destroys it
// together with its record.
void TableGUI::OnInteractableChange(VirtualButtonObject*, VirtualButtonObject* button) {
    if (!button) return;
    const bool on = button->Interactable();
    sicbo::GameVar::LogString("OnInteractableChanged: " + button->name() + " " + (on ? "True" : "False"));
    // Overlays destroyed from outside (scene teardown) leave no record behind.
    std::erase_if(HighlightingBuffer, [](const HighlightingBufferStruct& h) { return !h.DisabledImage; });

    // Records are matched by object and not by name, since a line and a highlight panel can share
    // a name.
    auto mine = [button](const HighlightingBufferStruct& h) { return h._virtualButtonObject.get() == button; };
    if (on) {
        auto it = std::find_if(HighlightingBuffer.begin(), HighlightingBuffer.end(), mine);
        if (it != HighlightingBuffer.end()) {
            engine::Destroy(it->DisabledImage.get());
            HighlightingBuffer.erase(it);
        }
        return;
    }
    // A repeated "off" for the same button must not stack a second overlay.
    if (std::any_of(HighlightingBuffer.begin(), HighlightingBuffer.end(), mine)) return;

    // The record keeps the button alive as long as its overlay shows.
    VirtualButtonObjectPtr owner = button->weak_from_this().lock();
    // A button not owned by a shared pointer gets one that owns nothing: it still compares equal
    // to the button, but does not extend its life.
    if (!owner) owner = VirtualButtonObjectPtr(VirtualButtonObjectPtr{}, button);
    HighlightingBuffer.push_back({owner, InstantiateImage(*button, false)});
}

VirtualButtonObjectPtr TableGUI::GetLinesButtonLayerByName(const std::string& name) const {
    return tableGUIScriptableObject ? FirstNamed(tableGUIScriptableObject->LinesButtonLayer, name) : nullptr;
}

VirtualButtonObjectPtr TableGUI::GetBLinesButtonLayerByIndex(int index) const {
    return tableGUIScriptableObject ? AtIndex(tableGUIScriptableObject->LinesButtonLayer, index) : nullptr;
}

// The pointer leads into the layout's own list, so it must not be kept past a call of
// InitilzeTableGUI, which replaces the layout.
const VirtualRectTransform* TableGUI::GetBetChipsLayerByName(const std::string& name) const {
    if (!tableGUIScriptableObject) return nullptr;
    for (const auto& r : tableGUIScriptableObject->BetChipsLayer)
        if (r.name == name) return &r;
    return nullptr;
}

const VirtualRectTransform* TableGUI::GetBetChipsLayerByIndex(int index) const {
    if (!tableGUIScriptableObject) return nullptr;
    const auto& list = tableGUIScriptableObject->BetChipsLayer;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

VirtualButtonObjectPtr TableGUI::GetBetPosHighlightPanelsByName(const std::string& name) const {
    return tableGUIScriptableObject ? FirstNamed(tableGUIScriptableObject->BetPosHighlightPanels, name) : nullptr;
}

VirtualButtonObjectPtr TableGUI::GetBetPosHighlightPanelsByIndex(int index) const {
    return tableGUIScriptableObject ? AtIndex(tableGUIScriptableObject->BetPosHighlightPanels, index) : nullptr;
}

std::optional<glm::vec2> TableGUI::ScreenPointOfSpot(const std::string& key, const engine::Camera& cam) const {
    if (!tableGUIScriptableObject) return std::nullopt;
    return Scripts::ScreenPointOfSpot(*tableGUIScriptableObject, key, ReferencePose(), cam);
}

// Looks among the lines first and then the chip places, so a name found in both gives the line's
// position. The point is computed from the local position and the given felt, not from the stored
// world position.
std::optional<glm::vec2> ScreenPointOfSpot(const TableGUIScriptableObject& layout, const std::string& key,
                                           const FeltPose& felt, const engine::Camera& camera) {
    const VirtualRectTransform* spot = nullptr;
    if (auto b = FirstNamed(layout.LinesButtonLayer, key)) spot = &b->virtualRectTransform;
    if (!spot) {
        for (const auto& r : layout.BetChipsLayer)
            if (r.name == key) {
                spot = &r;
                break;
            }
    }
    if (!spot) return std::nullopt;
    const glm::vec3 screen = camera.WorldToScreenPoint(felt.LocalToWorld(glm::vec2(spot->localPosition)));
    // A depth of zero or less means the spot is not in front of the camera. Written as a negation,
    // the test also rejects a NaN depth.
    if (!(screen.z > 0.0f)) return std::nullopt;
    return glm::vec2(screen.x, screen.y);
}

}  // namespace Zarnix::Scripts
