#pragma once
// A table scene for the hit-testing tests: a camera at one of the table views, the felt's
// reference rectangle, and the TableGUI on the table object, built by a registered scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "tablegui/table_views.h"

namespace Zarnix::Scripts::tabletest {

inline void PointCamera(engine::Camera& cam, const TableView& view) {
    cam.fieldOfView = view.fieldOfView;
    cam.nearClipPlane = 0.05f;
    cam.transform()->SetPositionAndRotation(view.position, view.rotation());
}

class TableScene : public ::testing::Test {
protected:
    // Builds `scene` with the database and the felt at `felt`, loads it and initialises.
    void Open(TableGUIScriptableObjectDatabasePtr db, const std::string& scene = "SinglePlayerScene3D",
              FeltPose felt = DefaultFeltPose(), glm::vec2 referenceSize = {1600, 900}) {
        engine::Screen::SetResolution(1280, 720);
        engine::SceneManager::RegisterScene(scene, [this, db, felt, referenceSize] {
            auto* camObject = engine::GameObject::Create("Main Camera");
            camObject->tag = "MainCamera";
            cam = camObject->AddComponent<engine::Camera>();
            PointCamera(*cam, BettingView());
            auto* table = engine::GameObject::Create("table");
            table->tag = "table";
            reference = CreateFeltReference("TableCanvas", table->transform(), felt, referenceSize);
            gui = table->AddComponent<TableGUI>();
            gui->tableGUIScriptableObjectDatabase = db;
            gui->canvasRefParentRectTransform = reference;
        });
        ASSERT_TRUE(engine::SceneManager::LoadScene(scene));
        harness.Frame();
        ASSERT_NE(gui, nullptr);
        gui->InitilzeTableGUI();
        // The table subscribes after the highlight, as the scenes do.
        gui->OnLinesButtonLayerButtonClickEvent.Subscribe([this](TableGUI*, const OnButtonClickEventArg& arg) {
            clicked.push_back(arg.virtualButtonObject->name());
            overlayShownBeforeTable.push_back(OverlaysNamed(arg.virtualButtonObject->name()) > 0);
        });
    }

    static TableGUIScriptableObjectDatabasePtr Shipped() {
        DatabaseLoad db = LoadTableGUIDatabase(DefaultLayoutsDir() + "/database.json");
        EXPECT_TRUE(db.ok()) << db.error;
        return db.value;
    }

    // Live overlay objects of that name under the reference rectangle.
    int OverlaysNamed(const std::string& name) const {
        int n = 0;
        for (engine::Transform* child : reference->transform()->children())
            if (child->gameObject()->name == name && child->gameObject()->alive()) ++n;
        return n;
    }
    engine::GameObject* Overlay(const std::string& name) const {
        for (engine::Transform* child : reference->transform()->children())
            if (child->gameObject()->name == name && child->gameObject()->alive()) return child->gameObject();
        return nullptr;
    }

    // Screen point of a point of the felt given in file coordinates.
    glm::vec2 ScreenOfFilePoint(glm::vec2 file) const {
        const FeltPose pose = gui->ReferencePose();
        const glm::vec3 s = cam->WorldToScreenPoint(pose.LocalToWorld(FileToLocal(file, {1600, 900})));
        return {s.x, s.y};
    }

    std::vector<std::string> TapAndCollect(glm::vec2 point) {
        clicked.clear();
        harness.Tap(point);
        return clicked;
    }

    engine::Harness harness;
    engine::Camera* cam = nullptr;
    engine::GameObject* reference = nullptr;
    TableGUI* gui = nullptr;
    std::vector<std::string> clicked;
    std::vector<bool> overlayShownBeforeTable;
};

}  // namespace Zarnix::Scripts::tabletest
