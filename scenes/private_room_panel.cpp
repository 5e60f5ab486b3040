/*
 * Builds the contents of the private room panel in code and wires them to the logic object and the
 * home scene's gate. The panel holds a balance label and four step nodes laid over the same area:
 * choosing, waiting, showing the code and entering one. Each step starts hidden and is handed to
 * the logic through a pointer, and nothing here activates one, so the build alone shows no step.
 * Clicks go to the logic's methods, except for creating a room, which goes through the gate. The
 * logic's panel must be set before the call, since everything is built under it.
 */
#include "scenes/private_room_panel.h"

#include <functional>
#include <string>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_scene_private_room.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

// Both anchors sit at the parent's middle, so x and y are offsets from there, y growing upwards,
// and the size stays fixed whatever the parent's size.
ui::Place RoomSpot(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

// The fill goes into the sprite, while white is passed for the button itself. The Image must be on
// the button's own object, as it is used without a check.
engine::Button* RoomButton(GameObject* parent, const std::string& name, const ui::Place& place, const std::string& text,
                           Color fill, std::function<void()> onClick) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), 34);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    // Sliced keeps the sprite's corners unstretched across the different button sizes.
    image->type = engine::Image::Type::Sliced;
    button->onClick.Subscribe(std::move(onClick));
    return button;
}

// One step of the panel: a node over the panel's middle, hidden until its step.
GameObject* Step(GameObject* panel, const std::string& name) {
    // Children are placed from the step's middle, 30 below the panel's: a caption at y 200 ends up
    // 170 above the panel's middle.
    GameObject* step = ui::Node(panel, name, RoomSpot(0.0f, -30.0f, 1100.0f, 560.0f));
    step->SetActive(false);
    return step;
}

}  // namespace

void BuildPrivateRoomPanel(PrivateRoomLogic* logic, HomeScenePrivateRoom* gate, LoadingScreenbar* loading) {
    GameObject* v = logic->panel;
    logic->PrivatePanel = v;
    logic->LoadingScreen = loading;
    gate->LoadingScreen = loading;
    gate->logic = logic;
    // The click handlers outlive this function, so they hold references tested at each click
    // instead of bare pointers; an empty one makes the click do nothing.
    engine::ObjectRef<PrivateRoomLogic> ref = logic;
    engine::ObjectRef<HomeScenePrivateRoom> gateRef = gate;
    // Turns a method of the logic into a click handler. The inner lambda copies both the reference
    // and the method, so it doesn't depend on this local helper.
    auto call = [ref](void (PrivateRoomLogic::*method)()) {
        return [ref, method] {
            if (ref) (ref.get()->*method)();
        };
    };
    const Color navy = Color::Bytes(40, 62, 84), red = Color::Bytes(150, 30, 40);

    logic->BalanceText = ui::Label(v, "PrivateBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, -60.0f}, {320.0f, 60.0f}},
                                   "", 38, engine::TextAnchor::MiddleLeft, art::kGold);
    // With the pivot on the left edge, the label runs from x 60 to 380; a centred pivot would
    // start it at -100, outside the panel.
    logic->BalanceText->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};

    // Choose: open a room of your own, or join a friend's by its code.
    GameObject* selection = Step(v, "PrivateSelection");
    ui::Label(selection, "Hint", RoomSpot(0.0f, 170.0f, 1000.0f, 120.0f),
              "Open a table for you and your friends,\nor join a friend's table with its code.", 34,
              engine::TextAnchor::MiddleCenter, Color::Bytes(220, 225, 215));
    RoomButton(selection, "PrivateCreate", RoomSpot(-240.0f, -60.0f, 400.0f, 120.0f), "CREATE ROOM", red, [gateRef] {
        if (gateRef) gateRef->OnUIButtonClick("create");
    });
    RoomButton(selection, "PrivateJoin", RoomSpot(240.0f, -60.0f, 400.0f, 120.0f), "JOIN ROOM", navy,
               call(&PrivateRoomLogic::onJoinRoomBtnClick));
    logic->SelectionPanel = selection;

    // Waiting for the game server to open the room.
    GameObject* create = Step(v, "PrivateCreating");
    ui::Label(create, "Waiting", RoomSpot(0.0f, 160.0f, 1000.0f, 80.0f), "Opening your room...", 40,
              engine::TextAnchor::MiddleCenter, art::kGold);
    logic->CreateRoomPanel = create;

    // The room is open: its code, to share and to play.
    GameObject* code = Step(v, "PrivateCodeShare");
    ui::Label(code, "CodeCaption", RoomSpot(0.0f, 200.0f, 1000.0f, 60.0f), "YOUR ROOM CODE", 34,
              engine::TextAnchor::MiddleCenter, Color::Bytes(220, 225, 215));
    ui::Inset(code, "CodeFrame", RoomSpot(0.0f, 90.0f, 560.0f, 140.0f), Color::Bytes(20, 30, 24));
    // Starts empty; the code is filled in later through this pointer. The label is 20 smaller than
    // its frame each way, leaving a margin of 10 per side.
    logic->CodeSharetext = ui::Label(code, "RoomCode", RoomSpot(0.0f, 90.0f, 540.0f, 120.0f), "", 90,
                                     engine::TextAnchor::MiddleCenter, art::kGold);
    RoomButton(code, "PrivateShare", RoomSpot(-230.0f, -110.0f, 380.0f, 110.0f), "SHARE CODE", navy,
               call(&PrivateRoomLogic::OnCodeShareClick));
    RoomButton(code, "PrivatePlay", RoomSpot(230.0f, -110.0f, 380.0f, 110.0f), "PLAY", red,
               call(&PrivateRoomLogic::onPalyClick));
    logic->RoomCodeSharepanel = code;

    // Join by code: the field takes the code as typed.
    GameObject* join = Step(v, "PrivateJoining");
    ui::Label(join, "JoinCaption", RoomSpot(0.0f, 200.0f, 1000.0f, 60.0f), "ENTER YOUR FRIEND'S ROOM CODE", 34,
              engine::TextAnchor::MiddleCenter, Color::Bytes(220, 225, 215));
    ui::Inset(join, "InputFrame", RoomSpot(0.0f, 90.0f, 560.0f, 130.0f), Color::Bytes(20, 30, 24), true);
    // The join handler takes no argument, so the logic keeps the field itself to reach the typed
    // code.
    logic->RoomIdInput = ui::Input(join, "RoomCodeInput", RoomSpot(0.0f, 90.0f, 520.0f, 110.0f),
                                   engine::InputField::ContentType::Standard, 0);
    RoomButton(join, "PrivateJoinGo", RoomSpot(0.0f, -110.0f, 380.0f, 110.0f), "JOIN", red,
               call(&PrivateRoomLogic::OnJoinClick));
    logic->JoinRoompanel = join;
}

}  // namespace sicbo::scenes
