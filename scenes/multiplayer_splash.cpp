// Builder of "MultiplayerScene3DSplash": a loading screen and the loader that prepares the
// joined room's table look before "MultiplayerScene3D" opens.
#include "engine/scene.h"
#include "multi/multiplayer_3d_table_loader.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/single_player_assets.h"
#include "scenes/table_scene_parts.h"

namespace sicbo::scenes {

// Table looks of the multiplayer rooms: the first six table models and floors.
inline constexpr int kMultiplayerTableLooks = 6;

void BuildMultiplayerSplash(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);
    BuildSplashScreen("Preparing Table....");
    engine::GameObject* loaderRoot = engine::GameObject::Create("TableLoader");
    loaderRoot->SetActive(false);
    auto* loader = loaderRoot->AddComponent<Multiplayer3DTableLoader>();
    OfferTableLooks(*loader, kMultiplayerTableLooks);
    loader->tableSceneName = kMultiplayerScene;
    loaderRoot->SetActive(true);
}

void RegisterMultiplayerScenes(const SinglePlayerSceneSettings& settings) {
    engine::SceneManager::RegisterScene(kMultiplayerSplash, [settings] { BuildMultiplayerSplash(settings); });
    engine::SceneManager::RegisterScene(kMultiplayerScene, [settings] { BuildMultiplayerScene3D(settings); });
}

}  // namespace sicbo::scenes
