/*
 * Ties scene names to their builder functions. Each lambda copies the settings, so it can run long
 * after the caller's object is gone; the rewards register before the home scene does.
 */
#include "engine/scene.h"
#include "rewards/game_rewards.h"
#include "scenes/scene_builders.h"

namespace sicbo::scenes {

void RegisterSinglePlayerScenes(const SinglePlayerSceneSettings& settings) {
    engine::SceneManager::RegisterScene(kSinglePlayerSplash, [settings] { BuildSinglePlayerSplash(settings); });
    engine::SceneManager::RegisterScene(kSinglePlayerScene, [settings] { BuildSinglePlayerScene3D(settings); });
}

void RegisterHomeScene(const SinglePlayerSceneSettings& settings) {
    GameRewards::Register();
    engine::SceneManager::RegisterScene(kHomeScene, [settings] { BuildHomeScene(settings); });
}

}  // namespace sicbo::scenes
