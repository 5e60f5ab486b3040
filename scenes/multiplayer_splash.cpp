// Builder of "MultiplayerScene3DSplash": a loading screen and the loader that prepares the
// joined room's table look before "MultiplayerScene3D" opens.
#include "engine/camera.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "multi/multiplayer_3d_table_loader.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/single_player_assets.h"
#include "scenes/ui_kit.h"

namespace sicbo::scenes {

// Table looks of the multiplayer rooms: the first six table models and floors.
inline constexpr int kMultiplayerTableLooks = 6;

void BuildMultiplayerSplash(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);
    using engine::Color;
    engine::GameObject* cameraRoot = engine::GameObject::Create("Main Camera");
    cameraRoot->tag = "MainCamera";
    cameraRoot->AddComponent<engine::Camera>()->backgroundColor = Color::Bytes(10, 12, 16);
    engine::GameObject* canvas = ui::ScreenCanvas("Canvas", {1920.0f, 1080.0f}, 1.0f);
    engine::GameObject* screen =
        ui::Panel(canvas, "LoadingScreen", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}},
                  Color::Bytes(12, 40, 28))
            ->gameObject();
    ui::Label(screen, "LoadingText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -140.0f}, {600.0f, 50.0f}},
              "Preparing Table....", 34);
    engine::GameObject* loaderRoot = engine::GameObject::Create("TableLoader");
    loaderRoot->SetActive(false);
    auto* loader = loaderRoot->AddComponent<Multiplayer3DTableLoader>();
    for (int i = 0; i < kMultiplayerTableLooks; ++i) {
        loader->tableReferences.push_back(refs::Table(i));
        loader->materialReferences.push_back(refs::Floor(i));
    }
    loader->tableSceneName = kMultiplayerScene;
    loaderRoot->SetActive(true);
}

void RegisterMultiplayerScenes(const SinglePlayerSceneSettings& settings) {
    engine::SceneManager::RegisterScene(kMultiplayerSplash, [settings] { BuildMultiplayerSplash(settings); });
    engine::SceneManager::RegisterScene(kMultiplayerScene, [settings] { BuildMultiplayerScene3D(settings); });
}

}  // namespace sicbo::scenes
