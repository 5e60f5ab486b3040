#pragma once
// The first scene of the game: the general manager (kept across scenes), the shared effects
// and the start-up splash bar. It is replaced by "HomeScene" after the manager's delay.
namespace sicbo::app {

inline constexpr const char* kFirstScene = "FirstScene";

void BuildFirstScene();
// Registers the first scene and every scene the game loads by name.
void RegisterGameScenes();

}  // namespace sicbo::app
