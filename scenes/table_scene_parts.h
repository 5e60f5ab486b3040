#pragma once
// The steps both table scenes are built with, in the order the builders call them: the
// camera, the light, the room (floor and table anchor), the hit-tested table with its painted
// felt, the dice in the tray, the chip layers (win stack, chips, pop-ups) and the screen
// canvas. Each creates its objects inactive under a root of its own; the builder wakes the
// roots in the order its behaviours need.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/color.h"
#include "scenes/single_player_scene_settings.h"
#include "tablegui/felt_pose.h"
#include "tablegui/layout_loader.h"

namespace engine {
class Animator;
class Button;
class Camera;
class CanvasScaler;
class GameObject;
class Image;
class MeshRenderer;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo::table_core {
class RollHistory;
class TableLookLoader;
class TableScreen;
}  // namespace sicbo::table_core

namespace sicbo::scenes {

// The colours both tables' screens are built in.
namespace table_look {
inline const engine::Color kBar = engine::Color(0.05f, 0.07f, 0.09f, 0.75f);
inline const engine::Color kButton = engine::Color::Bytes(40, 62, 84);
inline const engine::Color kGold = engine::Color::Bytes(212, 170, 60);
inline const engine::Color kRed = engine::Color::Bytes(170, 52, 52);
}  // namespace table_look

// A scene root, inactive until the builder wakes it.
engine::GameObject* Root(const std::string& name);

// "Main Camera" in the betting view of the settings.
engine::Camera* BuildTableCamera(const SinglePlayerSceneSettings& s);
// "Directional Light".
engine::GameObject* BuildTableLight();

struct TableRoom {
    engine::GameObject* root = nullptr;  // "Environment"
    engine::MeshRenderer* floor = nullptr;
    engine::GameObject* anchor = nullptr;  // where the table loader puts the table model
};
TableRoom BuildTableRoom(engine::Color floorColour);

// "SicBoTable3D": the felt reference rectangle, the hit test (`TableGUI`) with the layout
// database at databasePath, and the painted felt of the layout chosen for sceneName.
engine::GameObject* BuildHitTestedTable(const Zarnix::Scripts::FeltPose& felt, const std::string& databasePath,
                                        const char* sceneName);

// The painted felt of the layout the hit test uses for sceneName, laid on the reference
// rectangle itself (so the picture and the touch areas share one pose), a hair above the
// table's cloth. Nothing when the front end has not painted that layout (headless).
void AddFeltCloth(engine::GameObject* reference, const Zarnix::Scripts::DatabaseLoad& database, const char* sceneName);

struct TableDice {
    engine::GameObject* root = nullptr;  // "Dice"
    std::array<engine::Animator*, 3> animators{};
};
// Three dice resting on the dealer's strip (Zarnix::Scripts::DiceRestPoints), where the dice view looks.
TableDice BuildTableDice(const SinglePlayerSceneSettings& s);

struct ChipLayers {
    engine::GameObject* winStack = nullptr;        // the won chips' pile (Animator)
    engine::GameObject* chips = nullptr;           // chips lying on the felt
    engine::GameObject* animationLayer = nullptr;  // flying chips (when asked for)
    engine::GameObject* popUps = nullptr;          // the world-space pop-up canvas
};
ChipLayers BuildChipLayers(engine::GameObject* tableRoot, const SinglePlayerSceneSettings& s,
                           const Zarnix::Scripts::FeltPose& felt, bool withAnimationLayer);

// The screen canvas ("Canvas", 1920 x 1080 reference, matched by height), inactive.
engine::GameObject* BuildScreenCanvas();

// The settings' three camera views on a scene UI, moving `camera`.
void SetTableViews(table_core::TableScreen& ui, const SinglePlayerSceneSettings& s, engine::Camera* camera);

struct TableBanner {
    engine::Text* limit = nullptr;          // "LimitText", gold
    engine::GameObject* back = nullptr;     // "BackButton", top right
    engine::GameObject* netGain = nullptr;  // "NetGain", hidden
    engine::Text* netGainText = nullptr;
};
// The top of the screen: the limit line, the back button and the net-gain banner.
TableBanner BuildTableBanner(engine::GameObject* canvas);
// "ClearHint" over the chip bar, hidden until clear mode.
engine::GameObject* BuildClearHint(engine::GameObject* canvas);
// "ToastPanel", where the toasts of the table show.
engine::GameObject* BuildToastPanel(engine::GameObject* canvas);

struct ChipBar {
    engine::GameObject* bar = nullptr;  // "ChipBar": "selector", the four chips, the actions
    engine::Image* clearImage = nullptr;
    engine::Image* soundImage = nullptr;
    std::shared_ptr<engine::Sprite> clearNormal, clearActive, soundOn, soundOff;
};
// The chip bar: the selector ring, the four chip buttons (painted with the chips' values
// where the pictures exist and `values` are given), the actions (clear, clearAllName, rebet,
// done, sound).
ChipBar BuildChipBar(engine::GameObject* canvas, const char* clearAllName, const std::array<int64_t, 4>* values);
// A table splash's camera and its full-screen "LoadingScreen" panel (with "LoadingText"
// saying `text`); the panel is returned.
engine::GameObject* BuildSplashScreen(const std::string& text);
// The table looks a splash's loader may load: the first `count` table models and floors.
void OfferTableLooks(table_core::TableLookLoader& loader, int count);
// The roll history both tables open at the screen's right edge, under `root` (the history's
// own object), closed: the panel (above the ROLL button's corner, below BACK) with its title,
// the hot and cold numbers each on its label's line, the list of rolls (`history`'s fields
// are set), and the arrows that close it (beside the panel) and open it (`openArrowLift`
// above the screen's middle). The caller binds the arrows.
struct RollHistoryPanel {
    engine::GameObject* panel = nullptr;
    engine::Button* close = nullptr;
    engine::Button* open = nullptr;
};
// `proofMarks`: the shared table's rows, each with its round's proof mark.
RollHistoryPanel BuildRollHistoryPanel(engine::GameObject* root, table_core::RollHistory& history, float openArrowLift,
                                       bool proofMarks = false);
// Hands the chip bar to a table (both tables name these fields alike).
template <class Table>
void TakeChipBar(Table& table, const ChipBar& chips) {
    table.chipBar = chips.bar;
    table.clearButtonImage = chips.clearImage;
    table.soundButtonImage = chips.soundImage;
    table.clearNormalSprite = chips.clearNormal;
    table.clearActiveSprite = chips.clearActive;
    table.soundOnSprite = chips.soundOn;
    table.soundOffSprite = chips.soundOff;
}
// The chip flights' and the win blink's settings on a table's scene variables.
template <class Variables>
void TakeChipSpeeds(Variables& variables, const SinglePlayerSceneSettings& s) {
    variables.WinBlinkLineColor = s.WinBlinkLineColor;
    variables.bettingAnimationSpeed = s.bettingAnimationSpeed;
    variables.loseAnimationSpeed = s.loseAnimationSpeed;
    variables.winAnimationSpeed = s.winAnimationSpeed;
}

}  // namespace sicbo::scenes
