#pragma once
// The multiplayer scenes this folder builds.
#include "scenes/single_player_scene_settings.h"

namespace sicbo::scenes {

inline constexpr const char* kMultiplayerSplash = "MultiplayerScene3DSplash";
inline constexpr const char* kMultiplayerScene = "MultiplayerScene3D";

// The table scene and its loading variant; the table views and speeds are those of the
// single-player table.
void BuildMultiplayerScene3D(const SinglePlayerSceneSettings& settings);
void BuildMultiplayerSplash(const SinglePlayerSceneSettings& settings);
// Registers "MultiplayerScene3DSplash" and "MultiplayerScene3D" with these settings.
void RegisterMultiplayerScenes(const SinglePlayerSceneSettings& settings = DefaultSinglePlayerSceneSettings());

}  // namespace sicbo::scenes
