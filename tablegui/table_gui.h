#pragma once
// TableGUI: the hit-testing layer of the 3D table, one per table scene on the table object.
// It picks the scene's layout, resolves each new press to the first interactable spot under
// it, tells its subscribers, flashes a fading highlight over the touched spot and lays a
// "disabled" overlay over every switched-off spot.
//
// Set-up by the scene: give it the database (LoadTableGUIDatabase), the reference rectangle
// (CreateFeltReference) and, if not Camera::main(), a camera; then the table calls
// InitilzeTableGUI() before it reads the layout and subscribes to the click event.
#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "tablegui/felt_overlays.h"
#include "tablegui/felt_pose.h"
#include "tablegui/table_gui_layout.h"

namespace engine {
class Mesh;
}

namespace Zarnix::Scripts {

struct OnButtonClickEventArg {
    VirtualButtonObjectPtr virtualButtonObject;  // the touched spot
};

struct HighlightingBufferStruct {
    VirtualButtonObjectPtr _virtualButtonObject;
    engine::ObjectRef<engine::GameObject> DisabledImage;  // null once the overlay is gone
};

class TableGUI : public engine::Behaviour {
public:
    TableGUI() = default;
    // A copy (Instantiate) keeps the settings and layout, not the subscriptions or overlays.
    TableGUI(const TableGUI& other);
    ~TableGUI() override;

    // Raised with the touched spot; handlers run in subscription order.
    engine::Event<TableGUI*, const OnButtonClickEventArg&> OnLinesButtonLayerButtonClickEvent;

    TableGUIScriptableObjectDatabasePtr tableGUIScriptableObjectDatabase;
    TableGUIScriptableObjectPtr tableGUIScriptableObject;                // the scene's layout (run-time copy)
    engine::ObjectRef<engine::GameObject> canvasRefParentRectTransform;  // reference rectangle
    engine::ObjectRef<engine::Camera> camera;
    float HighlightingFadeSpeed = 1.0f;
    float DefaultHighlightingFadeAlpha = 0.2f;
    std::vector<HighlightingBufferStruct> HighlightingBuffer;  // disabled overlays shown now

    // Picks the layout of the active scene (the last database entry naming it wins), puts its
    // world positions on the felt where the reference rectangle lies, and starts listening.
    // Calling it again re-picks without subscribing twice.
    void InitilzeTableGUI();

    // By name: the first entry of that name, or null. By index: that entry, or null.
    VirtualButtonObjectPtr GetLinesButtonLayerByName(const std::string& name) const;
    VirtualButtonObjectPtr GetBLinesButtonLayerByIndex(int index) const;
    const VirtualRectTransform* GetBetChipsLayerByName(const std::string& name) const;
    const VirtualRectTransform* GetBetChipsLayerByIndex(int index) const;
    VirtualButtonObjectPtr GetBetPosHighlightPanelsByName(const std::string& name) const;
    VirtualButtonObjectPtr GetBetPosHighlightPanelsByIndex(int index) const;

    // An overlay image for a spot under the reference rectangle: named like the spot, at its
    // place, sized like it, showing its picture, tinted with its Disabled colour, touchable
    // only with raycastActive.
    engine::GameObject* InstantiateImage(const VirtualButtonObject& virtualButtonObject, bool raycastActive);

    // The felt's pose as the reference rectangle holds it (the default felt without one).
    FeltPose ReferencePose() const;

    // Where a spot's centre appears on screen through camera, as a player would aim at it;
    // none for an unknown name or a centre behind the camera.
    std::optional<glm::vec2> ScreenPointOfSpot(const std::string& key, const engine::Camera& camera) const;

    // The hit test of one frame: only a press that starts this frame is tested.
    void MouseRaycast();

    // Lays what shows over the spots now (felt_overlays.h) on the felt: one mesh under the
    // reference rectangle, drawn by the 3D pass; switched off while nothing shows.
    void DrawFeltOverlays();
    // The quads of the latest DrawFeltOverlays, bottom first.
    const std::vector<FeltOverlayQuad>& shownFeltOverlays() const { return shownOverlays_; }

    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    void OnInteractableChange(VirtualButtonObject* sender, VirtualButtonObject* button);
    void OnButtonClicked(TableGUI* sender, const OnButtonClickEventArg& arg);
    engine::Routine OnButtonClickFadeAnimationCore(VirtualButtonObjectPtr button);
    void Unsubscribe();

    engine::EventToken interactableToken_{};
    engine::EventToken clickToken_{};
    std::shared_ptr<engine::Mesh> overlayMesh_;  // this table's own, never a copy's
    std::vector<FeltOverlayQuad> shownOverlays_;
};

// Where a spot's centre appears on screen (for scripted players and tests).
std::optional<glm::vec2> ScreenPointOfSpot(const TableGUIScriptableObject& layout, const std::string& key,
                                           const FeltPose& felt, const engine::Camera& camera);

}  // namespace Zarnix::Scripts
