#pragma once
// The scenes this folder builds, and their registration with the scene manager.
#include "scenes/single_player_scene_settings.h"

namespace sicbo::scenes {

inline constexpr const char* kHomeScene = "HomeScene";
inline constexpr const char* kSinglePlayerSplash = "SinglePlayerScene3DSplash";
inline constexpr const char* kSinglePlayerScene = "SinglePlayerScene3D";

void BuildSinglePlayerScene3D(const SinglePlayerSceneSettings& settings);
void BuildSinglePlayerSplash(const SinglePlayerSceneSettings& settings);
// "HomeScene": the header, the game modes, the lobbies, the tournaments and the home panels.
void BuildHomeScene(const SinglePlayerSceneSettings& settings);

// Registers "SinglePlayerScene3DSplash" and "SinglePlayerScene3D" with these settings.
void RegisterSinglePlayerScenes(const SinglePlayerSceneSettings& settings = DefaultSinglePlayerSceneSettings());
// Registers "HomeScene".
void RegisterHomeScene(const SinglePlayerSceneSettings& settings = DefaultSinglePlayerSceneSettings());

}  // namespace sicbo::scenes
