#pragma once
// The single-player scenes' assets, made by code: the eleven table models and floor
// materials (loaded by reference in the splash), chips, dice, labels, markers, pop-ups and
// the history entry, and the pictures of the dice faces.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenes/single_player_scene_settings.h"

namespace engine {
class AnimatorController;
class GameObject;
class Sprite;
}  // namespace engine

namespace sicbo::scenes {

namespace refs {
std::string Table(int index);  // "single/table<i>": a prefab
std::string Floor(int index);  // "single/floor<i>": a material
std::string Chip(int model);   // "single/chip<1..4>": a prefab, the plain chip of the model's colour
// "chips/<value>": the painted chip of that value, a sprite (the desktop front end registers
// it with "mesh/chip", a chip of radius 1 and height 0.1; both are absent headless).
std::string ChipPicture(int64_t value);
inline constexpr const char* kChipMesh = "mesh/chip";
std::string DiceFace(int face);  // "single/dice<1..6>": a sprite
// "avatars/<index>": the built-in avatar of that avatar index, a sprite (painted and
// registered by the desktop front end from 0 up; absent headless).
std::string Avatar(int index);
// "felt/<stem>": the felt painted from the layout file <stem>.json (a texture the desktop
// front end registers; absent headless, where the felt stays a plain cloth).
std::string Felt(const std::string& layoutFile);
inline constexpr const char* kBetLabel = "single/betLabel";
inline constexpr const char* kBetBubble = "single/betBubble";
inline constexpr const char* kUndoMarker = "single/undoMarker";
inline constexpr const char* kProfitPop = "single/profitPop";
inline constexpr const char* kHistoryEntry = "single/historyEntry";
// The shared table's history entry: the single-player one with the round's proof mark ("Proof").
inline constexpr const char* kSharedHistoryEntry = "multi/historyEntry";
inline constexpr const char* kDie = "single/die";
// Button looks: plain, lit (the clear button while clearing), crossed out (sound off), and
// the lobby's open and locked tables.
inline constexpr const char* kButtonPlain = "single/buttonPlain";
inline constexpr const char* kButtonLit = "single/buttonLit";
inline constexpr const char* kButtonCrossed = "single/buttonCrossed";
inline constexpr const char* kTableOpen = "single/tableOpen";
inline constexpr const char* kTableLocked = "single/tableLocked";
}  // namespace refs

// Registers everything (again after an engine reset; a second call in the same run does
// nothing).
void RegisterSinglePlayerAssets(const SinglePlayerSceneSettings& settings);

// The template of the table's chip `model` (1..4) worth `value`: the painted chip of that
// value, which shows it on its top and round its rim, where the front end has registered the
// painted art; the plain chip of the model otherwise. Made once per value and kept.
engine::GameObject* ChipTemplate(int model, int64_t value);

// The built-in avatars by avatar index: every "avatars/<i>" registered, from 0 up to the
// first missing one (none headless).
std::vector<std::shared_ptr<engine::Sprite>> AvatarSprites();

// Animator controllers of the dice and of the win pile.
std::shared_ptr<const engine::AnimatorController> DiceController(const SinglePlayerSceneSettings& settings);
std::shared_ptr<const engine::AnimatorController> WinStackController(const SinglePlayerSceneSettings& settings,
                                                                     glm::vec3 restPosition);

// The local Euler angles that turn a die so that face shows up.
glm::vec3 FaceUpEuler(int face);

}  // namespace sicbo::scenes
