// Builder of "HomeScene": the felt room with its header, the game-mode tiles, the bottom bar
// of panels, the single-player lobby, the multiplayer lobby, the tournaments, the named panels
// of the home scene, the splash and room-loading bars, and the controller.
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_panel.h"
#include "home/home_scene_controller.h"
#include "home/home_messages.h"
#include "home/home_scene_gifts.h"
#include "home/home_scene_invitation.h"
#include "home/home_scene_lobby.h"
#include "home/home_scene_ranking.h"
#include "home/home_scene_private_room.h"
#include "home/home_scene_rules.h"
#include "home/home_scene_settings.h"
#include "home/home_screen_feedback.h"
#include "home/home_screen_statistcs.h"
#include "home/home_scene_tournment.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/local_player.h"
#include "rewards/daily_task.h"
#include "rewards/gifts_panel.h"
#include "rewards/home_screen_bouns.h"
#include "rewards/spin_wheel.h"
#include "scenes/friend_gifts_panel.h"
#include "scenes/home_assets.h"
#include "scenes/private_room_panel.h"
#include "scenes/profile_panels.h"
#include "scenes/ranking_panel.h"
#include "scenes/reward_panels.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/ui_kit.h"
#include "shell/loading_bars.h"
#include "shell/screen_panel.h"
#include "shell/shell_setup.h"
#include "single/single_player_lobby.h"
#include "single/table_catalogue.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

// A framed felt panel (gold rim) that catches taps, marked as a screen panel.
engine::Image* Frame(GameObject* parent, const std::string& name, const ui::Place& place, Color fill = art::kDarkFelt) {
    // White is the tint, so the painted colours show unchanged; the gold rim and the fill both
    // come from the sprite. Sliced keeps the corners at their painted size however wide the frame
    // is.
    engine::Image* image = ui::Panel(parent, name, place, Color::white(), true);
    image->sprite = art::FramedPanel(fill, art::kGold);
    image->type = engine::Image::Type::Sliced;
    return image;
}

engine::Button* GoldButton(GameObject* parent, const std::string& name, const ui::Place& place, const std::string& text,
                           Color fill, int fontSize = 30) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), fontSize);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    image->type = engine::Image::Type::Sliced;
    return button;
}

engine::Text* ButtonLabel(engine::Button* button) {
    // Relies on ui::Button putting the caption in as the first child. Chips and other extras are
    // added afterwards and so come later; with anything moved in front of the caption, this would
    // look for the Text on the wrong object. A button without children must not be passed, since
    // front() needs one.
    return button->gameObject()->transform()->children().front()->gameObject()->GetComponent<engine::Text>();
}

void Decorate(GameObject* parent, const std::string& name, ui::Place place, Color colour) {
    engine::Image* chip = ui::Panel(parent, name, place, Color::white());
    chip->sprite = art::Chip(colour);
}

// A game-mode tile: a felt tile with a gold rim, a stack of chips of the mode's colour over its
// name.
engine::Button* ModeTile(GameObject* parent, const std::string& name, float x, const std::string& text, Color felt,
                         Color chip) {
    // The label comes with the button, so the chips added below follow it in the child order and
    // ButtonLabel still finds it. The chips sit at x -60, 0 and 60, each 96 wide, so neighbours
    // overlap by 36; the middle one is gold and 10 higher.
    engine::Button* button =
        ui::Button(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0.0f}, {460.0f, 300.0f}}, text, Color::white(), 38);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::FramedPanel(felt, art::kGold);
    image->type = engine::Image::Type::Sliced;
    GameObject* tile = button->gameObject();
    for (int i = 0; i < 3; ++i)
        Decorate(tile, "Chip" + std::to_string(i),
                 {{0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {-60.0f + 60.0f * static_cast<float>(i), 70.0f + (i == 1 ? 10.0f : 0.0f)},
                  {96.0f, 96.0f}},
                 i == 1 ? art::kGold : chip);
    engine::RectTransform* label = ButtonLabel(button)->gameObject()->rectTransform();
    // The caption moves to the lower half, out of the way of the chips. It is 120 high, so it
    // covers -130 to -10, while the lowest chip edge is at 70 - 48 = 22.
    label->anchoredPosition = {0.0f, -70.0f};
    label->sizeDelta = {440.0f, 120.0f};
    ButtonLabel(button)->color = art::kGold;
    return button;
}

// The look of an online tile while the device is offline: dark felt, a grey rim.
ButtonLook OfflineTileLook() {
    return ButtonLook{art::FramedPanel(Color::Bytes(34, 40, 36), Color::Bytes(110, 110, 110)),
                      Color(0.8f, 0.8f, 0.8f, 1.0f)};
}

// A bar of LoadingBar kind T: back, fill, percentage, chip slider. A compact bar (the splash, at
// the foot of the felt) keeps clear of the buttons around it.
template <class T>
T* LoadingBarNode(GameObject* parent, const std::string& name, const ui::Place& place, const std::string& caption,
                  bool compact = false) {
    GameObject* root = ui::Node(parent, name, place);
    // Off from the start, so building the scene does not flash the bar. Everything below is added
    // to the hidden root and shows only once something turns the root on.
    root->SetActive(false);
    const float captionY = compact ? 30.0f : 40.0f, percentY = compact ? -34.0f : -50.0f;
    const float track = compact ? 20.0f : 30.0f, trackY = compact ? -4.0f : -10.0f;
    // The frame goes in first and so lies under the caption, track and fill. It is larger than the
    // bar by a margin: the splash of 700 by 24 gets 760 by 120, the room bar of 900 by 30 gets 940
    // by 150.
    Frame(root, "Back",
          {{0.5f, 0.5f},
           {0.5f, 0.5f},
           {0.0f, 0.0f},
           place.size + (compact ? glm::vec2(60.0f, 96.0f) : glm::vec2(40.0f, 120.0f))});
    ui::Label(root, "Caption", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, captionY}, {place.size.x, 40.0f}}, caption,
              compact ? 28 : 34, engine::TextAnchor::MiddleCenter, art::kGold);
    ui::Panel(root, "Track", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, trackY}, {place.size.x, track}}, Color(0, 0, 0, 0.6f));
    // The fill has the track's full size from the beginning; progress is shown by fillAmount,
    // which runs from 0 to 1, and not by changing the width. Keep the two places equal, or the bar
    // ends beside its track.
    engine::Image* fill =
        ui::Panel(root, "Fill", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, trackY}, {place.size.x, track}}, art::kGold);
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    fill->fillAmount = 0.0f;
    engine::Text* percent = ui::Label(root, "Percent", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, percentY}, {300.0f, 30.0f}},
                                      "0 %", compact ? 22 : 28);
    auto* chip = ui::Node(root, "Chip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, trackY}, {place.size.x, track}})
                     ->AddComponent<engine::Slider>();
    root->AddComponent<ScreenPanel>();
    auto* bar = root->AddComponent<T>();
    bar->Progressbar = fill;
    bar->ProgressPercent = percent;
    bar->Chip = chip;
    return bar;
}

// A named panel of the home scene: framed, a title, a close button; filled by later parts.
template <class P = HomePanel>
P* NamedPanel(GameObject* canvas, const std::string& name, const std::string& title,
              glm::vec2 size = {1300.0f, 760.0f}) {
    // Two objects make one panel: the holder of size 0 carries the behaviour and stays active,
    // while the framed child is what is shown and hidden. So the component remains on an active
    // object when its panel is closed.
    GameObject* holder = ui::Node(canvas, name + "Holder", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
    auto* panel = holder->AddComponent<P>();
    GameObject* visual = Frame(holder, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -40.0f}, size})->gameObject();
    visual->AddComponent<ScreenPanel>();
    ui::Label(visual, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -60.0f}, {size.x - 300.0f, 70.0f}}, title, 50,
              engine::TextAnchor::MiddleCenter, art::kGold);
    engine::Button* close = GoldButton(visual, "Close", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-80.0f, -60.0f}, {90.0f, 80.0f}},
                                       "X", art::kDeepRed, 40);
    // The handler holds an ObjectRef, so a click after the component is gone is ignored.
    engine::ObjectRef<P> ref = panel;
    close->onClick.Subscribe([ref] {
        if (ref) ref->Hide();
    });
    // Code that fills the panel later reads it from here, so it must be set before NamedPanel
    // returns. The panel comes back hidden, and what is added to it afterwards stays hidden with
    // it.
    panel->panel = visual;
    visual->SetActive(false);
    return panel;
}

// A friend's invitation to a private room: a shade over the whole screen (the dialog is modal),
// the framed box with who invites and the code, JOIN and NO.
void BuildInvitationDialog(GameObject* canvas, PrivateRoomLogic* privateRoom, HomeSceneUIHandler* home) {
    // Must run after the room-loading bar is built, because home->loadingscreen is copied into the
    // dialog's behaviour at the end. The behaviour sits on the holder, which stays active while
    // the shade and the box are off.
    GameObject* holder = ui::Node(canvas, "InvitationHolder", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
    auto* invitation = holder->AddComponent<HomeSceneInvitation>();
    // The shade catches taps, and at 4000 by 3000 it reaches past the edges of a usual canvas, so
    // nothing under it can be tapped while the dialog is up. The box is its child, so one switch
    // shows or hides both.
    GameObject* shade =
        ui::Panel(holder, "InvitationDialog", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 3000.0f}},
                  Color(0.0f, 0.0f, 0.0f, 0.55f), true)
            ->gameObject();
    auto* modal = shade->AddComponent<InvitationDialog>();
    GameObject* box =
        Frame(shade, "InvitationBox", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 560.0f}})->gameObject();
    ui::Label(box, "Title", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 200.0f}, {900.0f, 70.0f}},
              home_messages::kInvitationTitle, 46, engine::TextAnchor::MiddleCenter, art::kGold);
    // The name and the code are the other player's and the server's text: never read as markup.
    invitation->SenderText =
        ui::Label(box, "InvitationSender", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 90.0f}, {920.0f, 70.0f}}, "", 38,
                  engine::TextAnchor::MiddleCenter, Color::Bytes(230, 232, 225));
    invitation->SenderText->richText = false;
    ui::Inset(box, "CodeFrame", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -10.0f}, {640.0f, 100.0f}},
              Color::Bytes(20, 30, 24));
    invitation->CodeText =
        ui::Label(box, "InvitationCode", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -10.0f}, {620.0f, 90.0f}}, "", 48,
                  engine::TextAnchor::MiddleCenter, art::kGold);
    invitation->CodeText->richText = false;
    engine::ObjectRef<HomeSceneInvitation> ref = invitation;
    GoldButton(box, "InvitationJoin", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-200.0f, -170.0f}, {320.0f, 110.0f}}, "JOIN",
               art::kDeepRed, 38)
        ->onClick.Subscribe([ref] {
            if (ref) ref->OnJoin();
        });
    GoldButton(box, "InvitationNo", {{0.5f, 0.5f}, {0.5f, 0.5f}, {200.0f, -170.0f}, {320.0f, 110.0f}}, "NO",
               Color::Bytes(40, 62, 84), 38)
        ->onClick.Subscribe([ref] {
            if (ref) ref->OnNo();
        });
    // Going back counts as NO, so leaving the dialog this way still answers the invitation.
    modal->onBack = [ref] {
        if (ref) ref->OnNo();
    };
    shade->SetActive(false);
    invitation->Dialog = shade;
    invitation->privateRoom = privateRoom;
    invitation->loading = home->loadingscreen;
    if (home->SplashLoadingscreen) invitation->splash = home->SplashLoadingscreen->gameObject();
}

}  // namespace

// Builds back to front: children of the canvas made later lie over earlier ones unless they are
// moved, as the rankings are. Moving a block therefore changes what covers what. The order also
// follows need: a field such as home->loadingscreen must be filled before the lines that hand it
// on. The settings s serve the single-player assets, and their InstantiatingTables goes to both
// lobbies and the private rooms.
void BuildHomeScene(const SinglePlayerSceneSettings& s) {
    RegisterSinglePlayerAssets(s);

    GameObject* canvas = ui::SceneFrame(art::kDarkFelt, 1.0f);
    GameObject* controllerRoot = GameObject::Create("HomeSceneController");
    auto* controller = controllerRoot->AddComponent<HomeSceneController>();
    auto* home = canvas->AddComponent<HomeSceneUIHandler>();

    // The room: felt with a wooden rail and gold trim, chips scattered at the edges.
    {
        engine::Image* wood =
            ui::Panel(canvas, "Rail", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {2600.0f, 1080.0f}}, art::kWood);
        engine::Image* felt =
            ui::Panel(canvas, "Felt", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -10.0f}, {2500.0f, 1000.0f}}, Color::white());
        // Both run the canvas's whole height, however tall the screen's shape makes it (a
        // 4:3 window matches the width, and its canvas is taller than 1080).
        for (engine::Image* room : {wood, felt}) {
            engine::RectTransform* rect = room->gameObject()->rectTransform();
            rect->anchorMin = {0.5f, 0.0f};
            rect->anchorMax = {0.5f, 1.0f};
            // With the anchors at the bottom and top edges sizeDelta.y is added to the canvas
            // height, so 1080 comes off each: the wood gets 0 and fills the height, the felt gets
            // 1000 - 1080 = -80. On a canvas 1440 high the felt is 1360.
            rect->sizeDelta.y -= 1080.0f;
        }
        felt->sprite = art::FramedPanel(art::kFelt, art::kGold);
        felt->type = engine::Image::Type::Sliced;
        ui::Label(canvas, "Logo", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 300.0f}, {1000.0f, 110.0f}}, "SIC BO CASINO", 86,
                  engine::TextAnchor::MiddleCenter, art::kGold);
        const Color chips[] = {art::kDeepRed, Color::Bytes(30, 60, 160), Color::Bytes(20, 20, 20),
                               Color::Bytes(120, 40, 150)};
        const glm::vec2 spots[] = {{-880, -310}, {-800, -340}, {800, 290}, {880, 240}};
        for (int i = 0; i < 4; ++i)
            Decorate(canvas, "DecorChip" + std::to_string(i), {{0.5f, 0.5f}, {0.5f, 0.5f}, spots[i], {96.0f, 96.0f}},
                     chips[i]);
    }

    // Header: picture, name, level with progress, balance.
    GameObject* header =
        Frame(canvas, "Header", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 6.0f}, {1960.0f, 130.0f}}, Color::Bytes(20, 16, 12))
            ->gameObject();
    // The header hangs from its top edge, which is lifted 6 above the screen. Of its 130 in height
    // 124 remain visible, and the upper rim is out of sight.
    header->rectTransform()->pivot = {0.5f, 1.0f};
    auto* headerMark = header->AddComponent<ScreenHeader>();
    engine::Image* avatarRing =
        ui::Panel(header, "AvatarRing", {{0.0f, 0.5f}, {0.0f, 0.5f}, {40.0f, -4.0f}, {104.0f, 104.0f}}, Color::white());
    avatarRing->sprite = art::Chip(art::kGold);
    home->playerImage =
        ui::Panel(header, "PlayerImage", {{0.0f, 0.5f}, {0.0f, 0.5f}, {50.0f, -4.0f}, {84.0f, 84.0f}}, Color::white());
    // Filled this early because the statistics panel takes over the same pictures further down.
    home->AvtarSprite = AvatarSprites();
    home->playerNameText =
        ui::Label(header, "PlayerName", {{0.0f, 0.5f}, {0.0f, 0.5f}, {166.0f, 16.0f}, {460.0f, 50.0f}}, "", 36,
                  engine::TextAnchor::MiddleLeft);
    home->playerNameText->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
    ui::Label(header, "LevelCaption", {{0.0f, 0.5f}, {0.0f, 0.5f}, {166.0f, -30.0f}, {100.0f, 36.0f}}, "LEVEL", 24,
              engine::TextAnchor::MiddleLeft, art::kGold)
        ->gameObject()
        ->rectTransform()
        ->pivot = {0.0f, 0.5f};
    home->playerLevelText =
        ui::Label(header, "PlayerLevel", {{0.0f, 0.5f}, {0.0f, 0.5f}, {256.0f, -30.0f}, {70.0f, 36.0f}}, "", 28,
                  engine::TextAnchor::MiddleLeft);
    home->playerLevelText->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
    ui::Panel(header, "LevelTrack", {{0.0f, 0.5f}, {0.0f, 0.5f}, {330.0f, -30.0f}, {300.0f, 18.0f}},
              Color(0, 0, 0, 0.7f));
    // Same place as the track under it, so the green part grows over the dark one; the width stays
    // at 300 and only the filled share changes.
    home->playerLvlPrg =
        ui::Panel(header, "LevelProgress", {{0.0f, 0.5f}, {0.0f, 0.5f}, {330.0f, -30.0f}, {300.0f, 18.0f}},
                  Color::Bytes(60, 200, 90));
    home->playerLvlPrg->type = engine::Image::Type::Filled;
    home->playerLvlPrg->fillMethod = engine::Image::FillMethod::Horizontal;
    Decorate(header, "BalanceChip", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-700.0f, -4.0f}, {80.0f, 80.0f}}, art::kDeepRed);
    home->playerMoneyText =
        ui::Label(header, "PlayerBalance", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-640.0f, -4.0f}, {280.0f, 70.0f}}, "", 52,
                  engine::TextAnchor::MiddleLeft, art::kGold);
    home->playerMoneyText->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
    headerMark->nameText = home->playerNameText;
    headerMark->balanceText = home->playerMoneyText;
    headerMark->levelText = home->playerLevelText;

    // Makes a handler for one action key. The key is copied into a string, so the caller's text
    // need not outlive the call, and the button does nothing once home is gone. OnUIButtonClick
    // gets the key exactly as spelled here, including "bouns" and "tournmentmode"; a changed
    // spelling must be changed on both sides.
    auto click = [home](const std::string& name) {
        engine::ObjectRef<HomeSceneUIHandler> ref = home;
        return [ref, name] {
            if (ref) ref->OnUIButtonClick(name);
        };
    };
    GoldButton(header, "SettingsButton", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-200.0f, -4.0f}, {150.0f, 80.0f}}, "SETTINGS",
               Color::Bytes(40, 62, 84), 24)
        ->onClick.Subscribe(click("settings"));
    GoldButton(header, "RulesButton", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-60.0f, -4.0f}, {110.0f, 80.0f}}, "RULES",
               Color::Bytes(40, 62, 84), 24)
        ->onClick.Subscribe(click("rules"));

    // The three game modes; the middle tile stays at the centre of the screen.
    const Color kOnline = Color::Bytes(150, 30, 40), kOffline = Color::Bytes(20, 120, 60);
    engine::Button* multi = ModeTile(canvas, "MultiplayerButton", -520.0f, "PLAY ONLINE\n4 seats, live dealer",
                                     Color::Bytes(110, 20, 30), art::kDeepRed);
    multi->onClick.Subscribe(click("multiplayermode"));
    engine::Button* offline = ModeTile(canvas, "OfflineButton", 0.0f, "OFFLINE MODE\nagainst the dealer",
                                       Color::Bytes(16, 110, 60), Color::Bytes(30, 60, 160));
    offline->onClick.Subscribe(click("offlinemode"));
    engine::Button* tour = ModeTile(canvas, "TournmentButton", 520.0f, "TOURNAMENTS\nthree tables",
                                    Color::Bytes(96, 60, 16), Color::Bytes(20, 20, 20));
    tour->onClick.Subscribe(click("tournmentmode"));
    home->MultiplayerButton = multi->GetComponent<engine::Image>();
    home->SinglePlayerButton = offline->GetComponent<engine::Image>();
    home->TournmentButton = tour->GetComponent<engine::Image>();
    const Color kGreyed = Color::Bytes(120, 120, 120);
    // Entry 0 is the normal look, entry 1 the one for a device that is offline. Entry 0 takes the
    // sprite that ModeTile has just set, so this must come after the tiles are made. The offline
    // tile gets no such pair.
    home->MultiplayerBtnSprite = {ButtonLook{home->MultiplayerButton->sprite, Color::white()}, OfflineTileLook()};
    home->TournamentBtnSprite = {ButtonLook{home->TournmentButton->sprite, Color::white()}, OfflineTileLook()};

    engine::Button* quick =
        GoldButton(canvas, "QuickPlayButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-520.0f, -220.0f}, {360.0f, 100.0f}},
                   "QUICK PLAY", art::kGold, 36);
    ButtonLabel(quick)->color = Color::Bytes(40, 20, 10);
    auto* quickPlay = quick->gameObject()->AddComponent<HomeSceneQuickPlay>();
    engine::ObjectRef<HomeSceneQuickPlay> quickRef = quickPlay;
    quick->onClick.Subscribe([quickRef] {
        if (quickRef) quickRef->Load();
    });
    engine::Button* privateRoomButton =
        GoldButton(canvas, "PrivateButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {520.0f, -220.0f}, {360.0f, 100.0f}},
                   "PRIVATE ROOM", kOnline, 32);
    // The button's click is not connected here, since the private room panel it opens is made only
    // near the end of this function.
    home->PrivateButton = privateRoomButton->GetComponent<engine::Image>();
    home->PrivateBtnSprite = {ButtonLook{home->PrivateButton->sprite, Color::white()},
                              ButtonLook{art::GlossButton(Color::Bytes(54, 58, 56)), Color(0.8f, 0.8f, 0.8f, 1.0f)}};

    // The bottom bar: one button per panel.
    GameObject* bottom = Frame(canvas, "BottomBar", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, -6.0f}, {1960.0f, 150.0f}},
                               Color::Bytes(20, 16, 12))
                             ->gameObject();
    // Mirrors the header: the bar stands on its lower edge, 6 below the screen, so 144 of its 150
    // show.
    bottom->rectTransform()->pivot = {0.5f, 0.0f};
    struct Entry {
        const char* object;
        const char* text;
        const char* action;
    };
    // Each row holds the object's name, the caption and the action key. The names are also tested
    // in the loop below, so renaming BonusButton or GiftsButton here alone would leave home
    // without that button's image and looks.
    const Entry entries[] = {
        {"BonusButton", "BONUS", "bouns"},           {"GiftsButton", "GIFTS", "gifts"},
        {"RewardsButton", "TASKS", "rewards"},       {"RankingButton", "RANKING", "ranking"},
        {"StatisticsButton", "STATS", "statistics"}, {"FriendsButton", "FRIENDS", "friendlist"},
        {"InviteButton", "INVITE", "invite"},        {"WatchVideoButton", "FREE CHIPS", "watchvideopanel"},
        {"FeedbackButton", "FEEDBACK", "feedback"},  {"MoreGamesButton", "MORE", "moregames"}};
    const int count = static_cast<int>(std::size(entries));
    for (int i = 0; i < count; ++i) {
        // Centres the buttons for whatever count: with ten the first is at (0 - 4.5) * 176 = -792
        // and the last at 792. Buttons of 166 leave 10 between them. An eleventh would push the
        // outer edges to 880 + 83 = 963, past half of a 1920-wide canvas.
        const float x = (static_cast<float>(i) - (count - 1) / 2.0f) * 176.0f;
        engine::Button* b =
            GoldButton(bottom, entries[i].object, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 8.0f}, {166.0f, 96.0f}},
                       entries[i].text, Color::Bytes(40, 62, 84), 24);
        b->onClick.Subscribe(click(entries[i].action));
        if (std::string(entries[i].object) == "BonusButton") {
            home->bounsButtonImage = b->GetComponent<engine::Image>();
            home->bounstext = ui::Label(b->gameObject(), "BonusCountdown",
                                        {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 14.0f}, {160.0f, 26.0f}}, " ", 20,
                                        engine::TextAnchor::MiddleCenter, art::kGold);
            // Entry 0 is the gold look and entry 1 the navy one that the button has now. The
            // sprite is read back from the button, so this must come after GoldButton has painted
            // it.
            home->BounsSprite = {ButtonLook{art::GlossButton(art::kGold), Color::white()},
                                 ButtonLook{b->GetComponent<engine::Image>()->sprite, Color::white()}};
        }
        if (std::string(entries[i].object) == "GiftsButton") {
            home->giftBtnImage = b->GetComponent<engine::Image>();
            home->GiftImageSprite = {ButtonLook{art::GlossButton(Color::Bytes(40, 80, 170)), Color::white()},
                                     ButtonLook{home->giftBtnImage->sprite, Color::white()}};
        }
    }
    engine::Button* fbLogin =
        GoldButton(canvas, "FacebookLoginButton", {{0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, -200.0f}, {300.0f, 80.0f}},
                   "CONNECT", Color::Bytes(40, 80, 170), 28);
    fbLogin->onClick.Subscribe(click("loginfacebook"));
    home->fbLoginBtn = fbLogin->gameObject();
    home->fbBounsText =
        ui::Label(fbLogin->gameObject(), "FacebookReward", {{0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {300.0f, 30.0f}},
                  "", 22, engine::TextAnchor::MiddleCenter, art::kGold);

    // The home splash: at the foot of the felt, under every panel of the scene.
    home->SplashLoadingscreen = LoadingBarNode<SplashLoadingHome>(
        canvas, "HomeSplash", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 207.0f}, {700.0f, 24.0f}},
        "Connecting to the casino...", true);
    // The splash only informs: the home screen stays usable under it.
    for (engine::Transform* child : home->SplashLoadingscreen->gameObject()->transform()->children())
        if (auto* g = child->gameObject()->GetComponent<engine::Image>()) g->raycastTarget = false;
    // The controller and home hold the same splash. The loop above turns off taps only for images
    // that are direct children of its root, which is where LoadingBarNode puts the frame, the
    // track and the fill.
    controller->splash = home->SplashLoadingscreen;

    // The single-player lobby (its table entries keep their places on the screen).
    {
        // Built by hand and not with NamedPanel, but with the same split: the behaviour on a
        // holder of size 0 that stays active, the framed panel as its child.
        GameObject* lobbyRoot =
            ui::Node(canvas, "SinglePlayerLobby", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
        auto* lobby = lobbyRoot->AddComponent<SinglePlayerLobby>();
        lobby->InstantiatingTables = s.InstantiatingTables;
        GameObject* panel =
            Frame(lobbyRoot, "LobbyPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -40.0f}, {1500.0f, 820.0f}})
                ->gameObject();
        panel->AddComponent<ScreenPanel>();
        ui::Label(panel, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {800.0f, 60.0f}}, "SINGLE PLAYER", 44,
                  engine::TextAnchor::MiddleCenter, art::kGold);
        lobby->balanceText =
            ui::Label(panel, "LobbyBalance", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-200.0f, -50.0f}, {300.0f, 60.0f}}, "", 34,
                      engine::TextAnchor::MiddleRight, art::kGold);
        // Open tables are felt rimmed in gold; locked ones dark, rimmed in grey.
        lobby->onSprite = art::FramedPanel(art::kFelt, art::kGold);
        lobby->offSprite = art::FramedPanel(Color::Bytes(30, 38, 34), Color::Bytes(100, 100, 100));
        const Color chipColours[] = {art::kDeepRed, Color::Bytes(30, 60, 160), Color::Bytes(20, 20, 20),
                                     Color::Bytes(120, 40, 150)};
        engine::ObjectRef<SinglePlayerLobby> lobbyRef = lobby;
        for (int i = 0; i < SinglePlayerTables::kCount; ++i) {
            // Six entries to a row: table 0 is at (-600, 150), table 5 at (600, 150), and table 6
            // starts the second row at (-600, -150). Entries of 220 in steps of 240 leave 20
            // between. A third row would be at -450, outside the panel, whose lower edge is 410
            // below its middle.
            const float x = -600.0f + 240.0f * static_cast<float>(i % 6);
            const float y = 150.0f - 300.0f * static_cast<float>(i / 6);
            // The name doubles as the argument of OnButtonClick, so it counts from 0 while the
            // caption counts from 1: "table0" shows TABLE 1.
            const std::string name = "table" + std::to_string(i);
            const auto idx = static_cast<size_t>(i);
            engine::Button* entry = ui::Button(panel, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {220.0f, 260.0f}},
                                               "TABLE " + std::to_string(i + 1) + "\nLIMIT " +
                                                   CSharpExtensions::ToKMB(SinglePlayerTables::roomMaxlimit[idx]) +
                                                   "\nLEVEL " + std::to_string(SinglePlayerTables::UnlocAt[idx]),
                                               Color::white(), 26);
            // Only the image's type is set here. The open and the locked picture were handed over
            // above as onSprite and offSprite, and each entry's image is kept at its table's index
            // to receive one of them.
            lobby->tableImages[idx] = entry->GetComponent<engine::Image>();
            lobby->tableImages[idx]->type = engine::Image::Type::Sliced;
            Decorate(entry->gameObject(), "TableChip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 70.0f}, {90.0f, 90.0f}},
                     chipColours[idx % std::size(chipColours)]);
            engine::RectTransform* label = ButtonLabel(entry)->gameObject()->rectTransform();
            label->anchoredPosition = {0.0f, -50.0f};
            label->sizeDelta = {200.0f, 120.0f};
            entry->onClick.Subscribe([lobbyRef, name] {
                if (lobbyRef) lobbyRef->OnButtonClick(name);
            });
        }
        GoldButton(panel, "LobbyBack", {{0.0f, 1.0f}, {0.0f, 1.0f}, {110.0f, -50.0f}, {160.0f, 80.0f}}, "BACK",
                   Color::Bytes(40, 62, 84), 30)
            ->onClick.Subscribe([lobbyRef] {
                if (lobbyRef) lobbyRef->OnButtonClick("back");
            });
        lobby->panel = panel;
        panel->SetActive(false);
        home->singleplayerpanel = lobby;
    }

    // The multiplayer lobby: a list of room bars made from a template.
    auto* lobby = NamedPanel<HomeSceneLobby>(canvas, "MultiplayerLobby", "LIVE TABLES", {1400.0f, 800.0f});
    {
        lobby->InstantiatingTables = s.InstantiatingTables;
        GameObject* visual = lobby->panel;
        lobby->Balance =
            ui::Label(visual, "LobbyBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, -60.0f}, {360.0f, 60.0f}}, "", 40,
                      engine::TextAnchor::MiddleLeft, art::kGold);
        lobby->Balance->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
        // The columns' captions over the bars.
        const struct {
            const char* text;
            glm::vec2 anchor;
            float x;
        } captions[] = {
            {"TABLE", {0.0f, 1.0f}, 220.0f}, {"LIMIT", {0.5f, 1.0f}, 80.0f}, {"PLAYERS", {0.5f, 1.0f}, 260.0f}};
        // LIMIT and PLAYERS use the offsets 80 and 260 from the middle, the same as TableLimit and
        // TablePlayers in the bar below. The bars share the panel's middle, so each caption stands
        // over its column; move one and the other must follow.
        for (const auto& c : captions)
            ui::Label(visual, std::string("Caption") + c.text, {c.anchor, c.anchor, {c.x, -132.0f}, {200.0f, 36.0f}},
                      c.text, 26, engine::TextAnchor::MiddleCenter, Color::Bytes(200, 170, 90));
        GameObject* list =
            ui::Node(visual, "RoomContainer", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -160.0f}, {1300.0f, 560.0f}});
        // The list hangs from its top edge, so bars fill it downwards. It is 560 high and a bar
        // takes 80 plus 10 of spacing: six need 530 and fit, seven need 620 and run over the end.
        list->rectTransform()->pivot = {0.5f, 1.0f};
        auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
        layout->spacing = 10.0f;
        layout->childAlignment = engine::TextAnchor::UpperCenter;
        lobby->RoomContainer = list;

        GameObject* templates = ui::Node(visual, "Templates", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
        templates->SetActive(false);
        engine::Image* barImage =
            Frame(templates, "RoomBar", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {1300.0f, 80.0f}}, art::kFelt);
        auto* bar = barImage->gameObject()->AddComponent<MultiplayerLobbyBar>();
        bar->roombar = barImage;
        // Three looks in a fixed order: felt with gold, grey, and dark red. The place in the list
        // is all that tells them apart, so keep the order.
        bar->RoomBarSprites = {
            ButtonLook{art::FramedPanel(art::kFelt, art::kGold), Color::white()},
            ButtonLook{art::FramedPanel(Color::Bytes(40, 44, 40), Color::Bytes(120, 120, 120)), Color::white()},
            ButtonLook{art::FramedPanel(Color::Bytes(70, 20, 20), Color::Bytes(120, 120, 120)), Color::white()}};
        GameObject* b = barImage->gameObject();
        Decorate(b, "BarChip", {{0.0f, 0.5f}, {0.0f, 0.5f}, {36.0f, 0.0f}, {66.0f, 66.0f}}, art::kDeepRed);
        bar->tableNo = ui::Label(b, "TableNo", {{0.0f, 0.5f}, {0.0f, 0.5f}, {36.0f, 0.0f}, {66.0f, 50.0f}}, "", 30);
        bar->TableName = ui::Label(b, "TableName", {{0.0f, 0.5f}, {0.0f, 0.5f}, {130.0f, 0.0f}, {420.0f, 50.0f}}, "",
                                   34, engine::TextAnchor::MiddleLeft);
        bar->TableName->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
        bar->tablelimit =
            ui::Label(b, "TableLimit", {{0.5f, 0.5f}, {0.5f, 0.5f}, {80.0f, 0.0f}, {200.0f, 50.0f}}, "", 34);
        bar->TablePlayers =
            ui::Label(b, "TablePlayers", {{0.5f, 0.5f}, {0.5f, 0.5f}, {260.0f, 0.0f}, {140.0f, 50.0f}}, "", 34);
        engine::Button* join = GoldButton(
            b, "JoinButton", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-30.0f, 0.0f}, {180.0f, 62.0f}}, "JOIN", art::kGold, 30);
        ButtonLabel(join)->color = Color::Bytes(40, 20, 10);
        bar->JoinButton = join;
        bar->joindummy = join->GetComponent<engine::Image>();
        bar->JoinSprites = {ButtonLook{bar->joindummy->sprite, Color::white()},
                            ButtonLook{art::GlossButton(kGreyed), Color::white()}};
        // The status text has the place of the JOIN button and is made after it, so it lies over
        // the button. It starts empty, and text written here needs the button out of the way to be
        // readable.
        bar->ButtonText = ui::Label(b, "BarStatus", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-30.0f, 0.0f}, {180.0f, 60.0f}}, "",
                                    30, engine::TextAnchor::MiddleCenter, Color::Bytes(230, 230, 230));
        lobby->roomBlock = b;

        // Made after the list, so the warning lies over the bars. It is a screen panel in its own
        // right but a child of the lobby panel, so it disappears with the lobby.
        GameObject* pop = Frame(visual, "NotEnoughCoinsPop",
                                {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 420.0f}}, Color::Bytes(60, 14, 18))
                              ->gameObject();
        pop->AddComponent<ScreenPanel>();
        ui::Label(pop, "Message", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 60.0f}, {800.0f, 160.0f}},
                  "NOT ENOUGH COINS\nYour balance is below this table's limit.", 38, engine::TextAnchor::MiddleCenter,
                  art::kGold);
        engine::Button* ok =
            GoldButton(pop, "Ok", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -120.0f}, {220.0f, 90.0f}}, "OK", art::kGold, 34);
        // The plain pointer will do here, as the button that owns the handler is a child of pop.
        ok->onClick.Subscribe([pop] { pop->SetActive(false); });
        pop->SetActive(false);
        lobby->NotEnoughCoinsPop = pop;
    }
    home->multiplayerpanel = lobby;

    // The tournaments: three tables.
    auto* tournaments = NamedPanel<HomeSceneTournment>(canvas, "TournamentPanel", "TOURNAMENTS", {1400.0f, 800.0f});
    {
        GameObject* visual = tournaments->panel;
        tournaments->Balance =
            ui::Label(visual, "TournamentBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, -60.0f}, {360.0f, 60.0f}}, "",
                      40, engine::TextAnchor::MiddleLeft, art::kGold);
        tournaments->Balance->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};
        GameObject* grid = ui::Node(visual, "Grid", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1300.0f, 420.0f}});
        const char* names[] = {"BRONZE", "SILVER", "GOLD"};
        const Color tints[] = {Color::Bytes(150, 90, 40), Color::Bytes(150, 150, 160), art::kGold};
        const Color labelTints[] = {Color::Bytes(232, 160, 96), Color::Bytes(220, 220, 230), art::kGold};
        // names, tints and labelTints have three entries each and are read with k, so raising
        // kTables needs one more entry in all three.
        for (size_t k = 0; k < HomeSceneTournment::kTables; ++k) {
            // Gives -420, 0 and 420. Tables of 380 leave gaps of 40, and the outer edges at 610
            // stay inside the grid's 650.
            const float x = (static_cast<float>(k) - 1.0f) * 420.0f;
            // A felt table rimmed in its tier's metal, a chip of the tier over its name and entry.
            engine::Button* table = ui::Button(
                grid, "TournamentTable" + std::to_string(k + 1),
                {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0.0f}, {380.0f, 400.0f}},
                std::string(names[k]) + " TABLE\nENTRY $" + CSharpExtensions::ToKMB(HomeSceneTournment::kLevels[k]),
                Color::white(), 36);
            auto* image = table->GetComponent<engine::Image>();
            image->sprite = art::FramedPanel(art::kFelt, tints[k]);
            image->type = engine::Image::Type::Sliced;
            Decorate(table->gameObject(), "TierChip", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 70.0f}, {170.0f, 170.0f}},
                     tints[k]);
            engine::RectTransform* label = ButtonLabel(table)->gameObject()->rectTransform();
            label->anchoredPosition = {0.0f, -110.0f};
            label->sizeDelta = {360.0f, 110.0f};
            ButtonLabel(table)->color = labelTints[k];
            // Reads the sprite set a few lines above, so the open look of each tier keeps its own
            // metal; the locked look is the same grey for all tiers and also dims the tint to
            // 0.75.
            tournaments->UnlockTournament[k] = ButtonLook{image->sprite, Color::white()};
            tournaments->LockTournament[k] =
                ButtonLook{art::FramedPanel(Color::Bytes(30, 38, 34), Color::Bytes(100, 100, 100)),
                           Color(0.75f, 0.75f, 0.75f, 1.0f)};
        }
        tournaments->GridParent = grid;
        engine::Button* standings =
            GoldButton(visual, "StandingsButton", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 90.0f}, {420.0f, 90.0f}},
                       "STANDINGS", Color::Bytes(40, 62, 84), 32);
        tournaments->StandingsText = ButtonLabel(standings);
        engine::ObjectRef<HomeSceneTournment> ref = tournaments;
        standings->onClick.Subscribe([ref] {
            if (ref) ref->ShowStandings();
        });
    }
    home->tournmentPanel = tournaments;

    // The panels whose contents come with their own parts.
    // The settings open the rules and the feedback chat: those lie in front of it.
    auto* settings = NamedPanel<HomeSceneSettings>(canvas, "SettingsPanel", "SETTINGS");
    // The pattern for most panels from here on: NamedPanel makes the frame, a Build function fills
    // it, then home gets the result. The settings are made before the rules and the feedback,
    // which is what puts those two in front.
    BuildSettingsPanel(settings);
    home->settingsPanel = settings;
    // At 900 high and 40 below the middle its top is at 410. The header's lower edge is at 540 -
    // 124 = 416 on a canvas of 1080, so only 6 are left between them; a taller panel would overlap
    // the header.
    auto* rules = NamedPanel<HomeSceneRules>(canvas, "RulesPanel", "RULES", {1300.0f, 900.0f});
    BuildRulesPanel(rules);
    home->rulesPanel = rules;
    auto* secondWheel = NamedPanel<SpiningWheel>(canvas, "SpinWheelPanel", "DAILY SPIN");
    BuildSecondWheelPanel(secondWheel);
    home->SpinwheelPanel = secondWheel;
    auto* friends = NamedPanel<HomeSceneGifts>(canvas, "FriendsPanel", "FRIENDS");
    BuildFriendGiftsPanel(friends);
    home->FriendlistPanel = friends;
    auto* bonus = NamedPanel<HomeScreenBouns>(canvas, "BonusPanel", "BONUS");
    BuildBonusPanel(bonus);
    home->bounsPanel = bonus;
    auto* ranking = NamedPanel<HomeSceneRanking>(canvas, "RankingPanel", "RANKING", {1700.0f, 880.0f});
    BuildRankingPanel(ranking);
    home->rankingPanel = ranking;
    auto* feedback = NamedPanel<HomeScreenFeedback>(canvas, "FeedbackPanel", "FEEDBACK");
    BuildFeedbackPanel(feedback);
    home->feedbackPanel = feedback;
    auto* statistics = NamedPanel<HomeScreenStatistcs>(canvas, "StatisticsPanel", "STATISTICS", {1300.0f, 800.0f});
    statistics->AvtarSprite = home->AvtarSprite;
    BuildStatisticsPanel(statistics);
    home->statisticsPanel = statistics;
    auto* dailyTasks = NamedPanel<HomeSceneDailyTask>(canvas, "DailyTaskPanel", "DAILY TASKS");
    BuildDailyTaskPanel(dailyTasks);
    home->DailytskPanel = dailyTasks;
    // No type is given, so this panel gets the plain HomePanel: a frame with a title and a close
    // button, and no contents added here.
    home->RewardsPanel = NamedPanel(canvas, "RewardsPanel", "REWARDS");
    auto* gifts = NamedPanel<GiftsPanel>(canvas, "GiftsPanel", "GIFTS");
    BuildGiftsPanel(gifts);
    home->GiftPanel = gifts;
    BuildPopOutChest(canvas, home);
    // The rankings are wider than the other panels: they lie in front of the pop-out chest.
    ranking->transform()->SetAsLastSibling();

    // Watch video: the offer, the thanks and the "no ad" panel.
    {
        GameObject* parent =
            ui::Node(canvas, "WatchVideoPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}});
        // First child of the group, so it lies under the three boxes and takes the taps that miss
        // them.
        ui::Panel(parent, "Shade", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {3000.0f, 1200.0f}}, Color(0, 0, 0, 0.5f),
                  true);
        parent->AddComponent<ScreenPanel>();
        // Makes one of the three boxes. Its X calls CloseWatchVideo and does not hide the box
        // itself, so closing goes through home whichever box is open.
        auto sub = [&](const std::string& name, const std::string& text) {
            GameObject* p =
                Frame(parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 460.0f}})->gameObject();
            ui::Label(p, "Message", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 70.0f}, {800.0f, 160.0f}}, text, 40,
                      engine::TextAnchor::MiddleCenter, art::kGold);
            engine::ObjectRef<HomeSceneUIHandler> ref = home;
            GoldButton(p, "CloseVideo", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-70.0f, -60.0f}, {80.0f, 70.0f}}, "X",
                       art::kDeepRed, 36)
                ->onClick.Subscribe([ref] {
                    if (ref) ref->CloseWatchVideo();
                });
            return p;
        };
        home->earnChipsPanel = sub("EarnChipsPanel", "WATCH A VIDEO");
        home->WatchVideotext = ui::Label(home->earnChipsPanel, "Offer",
                                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -10.0f}, {800.0f, 60.0f}}, "", 40);
        GoldButton(home->earnChipsPanel, "WatchVideo", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -130.0f}, {300.0f, 90.0f}},
                   "WATCH", art::kGold, 34)
            ->onClick.Subscribe(click("watchvideo"));
        home->congratsPanel = sub("CongratsPanel", "CONGRATULATIONS");
        home->RewardAmountDisplay[0] = ui::Label(home->congratsPanel, "Prize",
                                                 {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -30.0f}, {800.0f, 60.0f}}, "", 40);
        home->RewardAmountDisplay[1] =
            ui::Label(home->congratsPanel, "PrizeShort", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -100.0f}, {800.0f, 50.0f}},
                      "", 30, engine::TextAnchor::MiddleCenter, art::kGold);
        home->failedPanel = sub("NoVideoPanel", "No video available right now,\nplease try again later.");
        // The offer alone stays active under the hidden parent, so turning on the parent shows the
        // offer first. The other two need to be switched on by themselves.
        home->congratsPanel->SetActive(false);
        home->failedPanel->SetActive(false);
        parent->SetActive(false);
        home->watchVideoPanelParent = parent;
    }

    // The first-play coaching panel.
    {
        GameObject* coach =
            Frame(canvas, "CoachingPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1000.0f, 480.0f}})->gameObject();
        coach->AddComponent<ScreenPanel>();
        ui::Label(coach, "Message", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 90.0f}, {900.0f, 160.0f}},
                  "WELCOME TO THE TABLE\nPick a game mode to play your first round.", 38,
                  engine::TextAnchor::MiddleCenter, art::kGold);
        engine::ObjectRef<HomeSceneUIHandler> ref = home;
        // START and the OFFLINE MODE button made below share one place and size, so only one of
        // the two may show at a time. The second starts hidden and is kept as case1button.
        GoldButton(coach, "casestartbutton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-170.0f, -120.0f}, {280.0f, 90.0f}}, "START",
                   kOffline, 34)
            ->onClick.Subscribe([ref] {
                if (ref) ref->Case1update("start");
            });
        GoldButton(coach, "SkipButton", {{0.5f, 0.5f}, {0.5f, 0.5f}, {170.0f, -120.0f}, {280.0f, 90.0f}}, "SKIP",
                   Color::Bytes(40, 62, 84), 34)
            ->onClick.Subscribe([ref] {
                if (ref) ref->Case1update("skip");
            });
        engine::Button* step =
            GoldButton(coach, "case1button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-170.0f, -120.0f}, {280.0f, 90.0f}},
                       "OFFLINE MODE", kOffline, 30);
        step->onClick.Subscribe([ref] {
            if (!ref) return;
            // Takes the same step as the SKIP button first, and only then opens the offline mode,
            // so the coaching is dealt with before the click on the mode is handled.
            ref->Case1update("skip");
            ref->OnUIButtonClick("offlinemode");
        });
        step->gameObject()->SetActive(false);
        home->case1button = step->gameObject();
        // Read once, while the scene is built; a later change of the flag does not show or hide
        // the panel by itself.
        coach->SetActive(LocalPlayer::firstcouchcase);
        home->couchcasepanel = coach;
    }

    // The rating pop-up: a banner over the logo, so the game modes stay in reach.
    {
        // At y = 290 and 170 high it covers 205 to 375. The mode tiles end at 150, so 55 remain
        // free above them.
        GameObject* rating =
            Frame(canvas, "RatingPopup", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 290.0f}, {1100.0f, 170.0f}})->gameObject();
        rating->AddComponent<ScreenPanel>();
        ui::Label(rating, "Message", {{0.5f, 0.5f}, {0.5f, 0.5f}, {-150.0f, 0.0f}, {760.0f, 140.0f}},
                  "ENJOYING THE TABLES?\nRate us!", 38, engine::TextAnchor::MiddleCenter, art::kGold);
        GoldButton(rating, "Later", {{0.5f, 0.5f}, {0.5f, 0.5f}, {390.0f, 0.0f}, {240.0f, 90.0f}}, "LATER",
                   Color::Bytes(40, 62, 84), 32)
            ->onClick.Subscribe([rating] { rating->SetActive(false); });
        rating->SetActive(false);
        home->Ratingpopup = rating;
    }

    // The private rooms: the panel opened by the home's button, its create behind the gate.
    auto* privateRoom = NamedPanel<PrivateRoomLogic>(canvas, "PrivateRoomPanel", "PRIVATE ROOM", {1300.0f, 760.0f});
    privateRoom->InstantiatingTables = s.InstantiatingTables;
    // The gate sits on the panel's holder beside PrivateRoomLogic and not on the framed child, so
    // it stays on an active object while the panel is closed.
    auto* privateGate = privateRoom->gameObject()->AddComponent<HomeScenePrivateRoom>();
    home->privateRoomPanel = privateRoom;

    // Made after the panels so that it covers them. The lobby, the private rooms and the
    // invitation all take this pointer, so it must exist before the lines below.
    home->loadingscreen = LoadingBarNode<LoadingScreenbar>(
        canvas, "RoomLoading", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 30.0f}}, "Taking your seat...");
    // The lobby was built long before the bar, so this link can be set only now. The name lobby
    // means the multiplayer one here, as the single-player variable ended with its block.
    lobby->LoadingScreen = home->loadingscreen;
    BuildPrivateRoomPanel(privateRoom, privateGate, home->loadingscreen);
    {
        engine::ObjectRef<PrivateRoomLogic> ref = privateRoom;
        // Connects the button made with the mode tiles, now that there is a panel to open. It
        // calls the private room directly and not through an action key of home.
        privateRoomButton->onClick.Subscribe([ref] {
            if (ref) ref->OnDisplayPrivatePanel();
        });
    }
    // Comes after the loading bar for two reasons: it copies home->loadingscreen, and as a later
    // child of the canvas its shade covers the bar as well.
    BuildInvitationDialog(canvas, privateRoom, home);
    // An empty point 300 below the top edge for the toasts. As the last child added here it keeps
    // them in front of the panels and of the invitation.
    home->ToastPanel = ui::Node(canvas, "ToastPanel", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -300.0f}, {0.0f, 0.0f}});
    // The single-player lobby needs the node too but was built before it existed.
    // home->singleplayerpanel must be set by now, as it is used without a test.
    home->singleplayerpanel->toastPanel = home->ToastPanel;

    // Comes last, when the links between the parts are set, so that whatever starts as the canvas
    // turns on finds them filled.
    canvas->SetActive(true);
}

}  // namespace sicbo::scenes
