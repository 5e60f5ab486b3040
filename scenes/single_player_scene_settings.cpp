/*
 * Starts from the member defaults in the header and replaces only the three camera views and the
 * felt colours, so a setting not assigned here keeps its declared value. Each view comes from the
 * table's own default views, with the rotation converted on the way.
 */
#include "scenes/single_player_scene_settings.h"

#include "engine/transform.h"
#include "tablegui/table_views.h"

namespace sicbo::scenes {
namespace {

// CameraViewSettings stores Euler angles, so the view's quaternion is converted here once.
CameraViewSettings FromView(const Zarnix::Scripts::TableView& view) {
    return {view.position, engine::QuatToEuler(view.rotation())};
}

}  // namespace

SinglePlayerSceneSettings DefaultSinglePlayerSceneSettings() {
    SinglePlayerSceneSettings s;
    s.betting = FromView(Zarnix::Scripts::BettingView());
    s.dice = FromView(Zarnix::Scripts::DiceView());
    s.animation = FromView(Zarnix::Scripts::AnimationView());
    // Greens for the low tables, then blues, reds and a black felt for the top one.
    s.feltColors = {
        engine::Color::Bytes(22, 110, 60), engine::Color::Bytes(18, 100, 70), engine::Color::Bytes(16, 92, 84),
        engine::Color::Bytes(18, 80, 110), engine::Color::Bytes(24, 64, 128), engine::Color::Bytes(52, 48, 130),
        engine::Color::Bytes(96, 36, 110), engine::Color::Bytes(120, 30, 60), engine::Color::Bytes(128, 40, 30),
        engine::Color::Bytes(110, 84, 24), engine::Color::Bytes(28, 28, 32)};
    return s;
}

}  // namespace sicbo::scenes
