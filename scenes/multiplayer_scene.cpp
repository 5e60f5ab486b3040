// Builder of "MultiplayerScene3D": the 3D table with its hit-testing (the four-seat layout),
// the dice, the chip layers, four seats, the screen UI (seat panels, clock, result strip,
// chip bar, history, chat, profile, loading and reconnection panels) and the behaviours of
// the room session, the table, the seats and the scene UI.
#include <array>
#include <string>

#include "engine/animator.h"
#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "multi/multiplayer_panels.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "multi/multiplayer_scene_variables_3d.h"
#include "scenes/multiplayer_scene.h"
#include "scenes/scene_builders.h"
#include "scenes/single_player_assets.h"
#include "scenes/table_scene_parts.h"
#include "scenes/ui_kit.h"
#include "shell/shell_setup.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_gui.h"
#include "tablegui/table_views.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
using glm::vec3;
using ui::Place;

// Indexed by seat number minus one, so seat 1 takes the gold entry. BuildSeat uses the same colour
// for the mark at the panel's edge, the level figure and the text of the bet box, which ties the
// three together on screen.
const Color kSeatColors[4] = {Color::Bytes(212, 170, 60), Color::Bytes(80, 170, 230), Color::Bytes(120, 200, 100),
                              Color::Bytes(220, 110, 200)};

// Where each seat's panel sits: seat 1 top left (the player's own), the others down the
// right edge, clear of the felt in the betting view.
Place SeatPlace(int index) {
    if (index == 1) return {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -20.0f}, {380.0f, 200.0f}};
    // Valid for seats 2 to 4. Each step goes 170 down for a panel 160 tall, which leaves a gap of
    // 10: seat 2 starts at -120, seat 3 at -290 and seat 4 at -460.
    return {{1.0f, 1.0f}, {1.0f, 1.0f}, {-20.0f, -120.0f - 170.0f * static_cast<float>(index - 2)}, {300.0f, 160.0f}};
}

// Makes one seat's panel on the canvas and fills the widget pointers of the seat component placed
// on it. The index runs from 1 to 4, because it picks the colour by index - 1 and the place
// through SeatPlace. The whole panel is a button, so a tap anywhere on it asks for that seat's
// profile. The profile component has to exist before the seats, as the tap handler keeps a handle
// to it.
MultiplayerScenePlayer3D* BuildSeat(GameObject* canvas, GameObject* chipsLayer, int index,
                                    MultiplayerSceneOtherPlayerProfile3D* profile) {
    const Place place = SeatPlace(index);
    engine::Button* button = ui::Button(canvas, "Seat" + std::to_string(index), place, "", table_look::kBar, 20);
    GameObject* panel = button->gameObject();
    // With the pivot on the corner the panel is anchored to, the offsets in SeatPlace measure from
    // corner to corner: seat 1's top left corner lies 20 right of and 20 below the canvas's own.
    panel->rectTransform()->pivot = place.pivot;
    // The handler holds an ObjectRef and tests it on each click instead of keeping the raw
    // pointer, so a tap that comes after the profile object is gone does nothing. The other
    // handlers that call a component in this builder follow the same pattern.
    engine::ObjectRef<MultiplayerSceneOtherPlayerProfile3D> profileRef = profile;
    button->onClick.Subscribe([profileRef, index] {
        if (profileRef) profileRef->PlayerBoxClick(index);
    });
    auto* seat = panel->AddComponent<MultiplayerScenePlayer3D>();
    seat->index = index;
    // Seat 1 is the player's own place on this screen. The scripted client relies on this too when
    // it reads the local seat's bets under keys ending in "1".
    seat->isLocalPlayer = index == 1;
    const Color mark = kSeatColors[index - 1];
    const float w = place.size.x;
    seat->playerImage =
        ui::Panel(panel, "Picture", {{0.0f, 1.0f}, {0.0f, 1.0f}, {10.0f, -10.0f}, {70.0f, 70.0f}}, Color::clear());
    seat->playerImage->gameObject()->rectTransform()->pivot = {0.0f, 1.0f};
    ui::Panel(panel, "SeatMark", {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {8.0f, place.size.y * 2.0f}}, mark);
    seat->playerNameText = ui::Label(panel, "Name", {{0.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, -10.0f}, {w - 100.0f, 34.0f}},
                                     "", 26, engine::TextAnchor::MiddleLeft);
    seat->playerLevelText = ui::Label(panel, "Level", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-10.0f, -10.0f}, {60.0f, 34.0f}},
                                      "", 22, engine::TextAnchor::MiddleRight, mark);
    seat->playerBalanceText =
        ui::Label(panel, "Balance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, -46.0f}, {w - 100.0f, 34.0f}}, "", 28,
                  engine::TextAnchor::MiddleLeft, table_look::kGold);
    // The three texts hang from their top edge. The level is pinned by its right side, since its
    // offset of -10 counts from the panel's right edge, while the name and the balance are pinned
    // by their left side at 90, clear of the picture that ends at 80.
    for (engine::Text* t : {seat->playerNameText, seat->playerLevelText, seat->playerBalanceText})
        t->gameObject()->rectTransform()->pivot = {t == seat->playerLevelText ? 1.0f : 0.0f, 1.0f};
    ui::Label(panel, "BetLabel", {{0.0f, 0.0f}, {0.0f, 0.0f}, {60.0f, 48.0f}, {100.0f, 30.0f}}, "BET", 20);
    ui::Label(panel, "WinLabel", {{0.0f, 0.0f}, {0.0f, 0.0f}, {60.0f, 16.0f}, {100.0f, 30.0f}}, "WIN", 20);
    seat->playerTotalBetsText =
        ui::Label(panel, "Bets", {{0.0f, 0.0f}, {0.0f, 0.0f}, {w * 0.6f, 48.0f}, {w * 0.6f, 30.0f}}, "", 22);
    seat->playerTotalWinsText =
        ui::Label(panel, "Wins", {{0.0f, 0.0f}, {0.0f, 0.0f}, {w * 0.6f, 16.0f}, {w * 0.6f, 30.0f}}, "", 22);
    // The two highlights lie on the BET and WIN rows, at the same heights of 48 and 16 as the
    // figures. Their alpha of 0.35 keeps the numbers under the tint readable. Both start hidden,
    // and the seat switches them through these pointers.
    seat->betBoxHighlight =
        ui::Panel(panel, "BetsHighlight", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 48.0f}, {w - 12.0f, 30.0f}},
                  Color(1.0f, 0.9f, 0.3f, 0.35f))
            ->gameObject();
    seat->winBoxHighlight =
        ui::Panel(panel, "WinsHighlight", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 16.0f}, {w - 12.0f, 30.0f}},
                  Color(0.3f, 1.0f, 0.4f, 0.35f))
            ->gameObject();
    seat->betBoxHighlight->SetActive(false);
    seat->winBoxHighlight->SetActive(false);
    // Other seats show their round total and their win beside the panel.
    if (index != 1) {
        // The local seat skips this block, so its betBox, winBox, winBoxText and playerWinFrame
        // are not assigned here. Code that works on a seat of either kind has to allow for that.
        GameObject* betBox =
            ui::Panel(panel, "BetBox", {{0.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, 20.0f}, {150.0f, 40.0f}}, table_look::kBar)
                ->gameObject();
        // The seat is given the box but no pointer to this text, unlike the win box below. The
        // label can be reached as the box's child named "Text", so the name matters.
        ui::Label(betBox, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {146.0f, 38.0f}}, "BETTING", 20,
                  engine::TextAnchor::MiddleCenter, mark);
        betBox->SetActive(false);
        seat->betBox = betBox;
        GameObject* winBox =
            ui::Panel(panel, "WinBox", {{0.0f, 0.5f}, {1.0f, 0.5f}, {-8.0f, -24.0f}, {150.0f, 40.0f}}, table_look::kBar)
                ->gameObject();
        seat->winBoxText = ui::Label(winBox, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {146.0f, 38.0f}}, "",
                                     22, engine::TextAnchor::MiddleCenter, Color::Bytes(80, 220, 100));
        winBox->SetActive(false);
        seat->winBox = winBox;
        // The frame is 8 units larger than the panel both ways, for example 308 by 168 around 300
        // by 160, so a rim of 4 shows on each side while the translucent fill tints the panel.
        seat->playerWinFrame =
            ui::Panel(panel, "WinFrame", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {w + 8.0f, place.size.y + 8.0f}},
                      Color(0.3f, 1.0f, 0.4f, 0.25f))
                ->gameObject();
        seat->playerWinFrame->SetActive(false);
    }
    seat->Adminbox = ui::Label(panel, "Admin", {{1.0f, 0.0f}, {1.0f, 0.0f}, {-10.0f, 80.0f}, {90.0f, 26.0f}}, "ADMIN",
                               18, engine::TextAnchor::MiddleRight, table_look::kGold)
                         ->gameObject();
    seat->Adminbox->rectTransform()->pivot = {1.0f, 0.0f};
    seat->Adminbox->SetActive(false);
    seat->playerChair =
        ui::Label(panel, "EmptyChair", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {w, 40.0f}}, "EMPTY SEAT", 24)
            ->gameObject();
    seat->playerChair->SetActive(false);
    // Each seat gets a holder of its own inside the shared chip layer, so one seat's chips can be
    // handled without touching the others'. The shared layer itself is passed along as the place
    // for moving chips.
    seat->playerChips = GameObject::Create("SeatChips" + std::to_string(index), chipsLayer);
    seat->chipsAnimationLayer = chipsLayer;
    return seat;
}

// Builds the top strip, the three large dice, the last rolls and the clock, and hands their
// widgets to the UI handler. The strip and the last rolls start visible, while the dice and the
// clock start hidden until something shows them through the stored pointers.
void BuildResultStrip(GameObject* canvas, MultiplayerSceneUIHandler3D& ui3d) {
    GameObject* upper = ui::Panel(canvas, "BetViewUpperBar",
                                  {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -15.0f}, {900.0f, 92.0f}}, table_look::kBar)
                            ->gameObject();
    upper->rectTransform()->pivot = {0.5f, 1.0f};
    for (size_t i = 0; i < 6; ++i) {
        // Six columns 150 apart, centred on the strip: column 0 lies at -375 and column 5 at 375,
        // which fills the width of 900 exactly. The total and the dice text of a column share this
        // x, so they stay one above the other.
        const float x = -375.0f + 150.0f * static_cast<float>(i);
        ui3d.validDiceHistoryTotals[i] = ui::Label(upper, "Total" + std::to_string(i),
                                                   {{0.5f, 1.0f}, {0.5f, 1.0f}, {x, -4.0f}, {140.0f, 44.0f}}, "", 26);
        ui3d.ValidDiceNumberText[i] =
            ui::Label(upper, "Dice" + std::to_string(i), {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, 0.0f}, {140.0f, 40.0f}}, "",
                      i == 0 ? 30 : 24, engine::TextAnchor::MiddleCenter, i == 0 ? table_look::kGold : Color::white());
    }
    ui3d.BetViewUpperBar = upper;
    GameObject* dice =
        ui::Node(canvas, "UpperLeftDice", {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -232.0f}, {300.0f, 96.0f}});
    dice->rectTransform()->pivot = {0.0f, 1.0f};
    // Offsets of 48, 148 and 248 leave 12 units between pictures 88 wide. The objects are named
    // dice1 to dice3 while the array slots run from 0 to 2.
    for (int d = 0; d < 3; ++d)
        ui3d.diceImages[static_cast<size_t>(d)] =
            ui::Panel(dice, "dice" + std::to_string(d + 1),
                      {{0.0f, 0.5f}, {0.0f, 0.5f}, {48.0f + 100.0f * d, 0.0f}, {88.0f, 88.0f}}, Color::white());
    ui3d.UpperLeftDiceParentObject = dice;
    dice->SetActive(false);
    GameObject* history = ui::Panel(canvas, "BetHistoryPanel",
                                    {{0.0f, 0.5f}, {0.0f, 0.5f}, {20.0f, -60.0f}, {280.0f, 190.0f}}, table_look::kBar)
                              ->gameObject();
    history->rectTransform()->pivot = {0.0f, 0.5f};
    ui::Label(history, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -22.0f}, {260.0f, 36.0f}}, "LAST ROLLS", 22);
    // The rows lie at -66, -108 and -150 under the title, which fits the panel's height of 190. A
    // fourth row would need a taller panel as well as a larger array.
    for (size_t i = 0; i < 3; ++i)
        ui3d.BetHistorytext[i] = ui::Label(
            history, "Last" + std::to_string(i),
            {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -66.0f - 42.0f * static_cast<float>(i)}, {260.0f, 40.0f}}, "", 28);
    ui3d.BetHistoryPanel = history;

    GameObject* clock =
        ui::Panel(canvas, "Clock", {{0.5f, 1.0f}, {0.5f, 1.0f}, {520.0f, -15.0f}, {110.0f, 92.0f}}, table_look::kBar)
            ->gameObject();
    clock->rectTransform()->pivot = {0.5f, 1.0f};
    engine::Image* fill =
        ui::Panel(clock, "Fill", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 4.0f}, {100.0f, 8.0f}}, table_look::kGold);
    // A filled image with horizontal fill can show part of the bar by a fraction, so the time left
    // can be drawn without resizing the rectangle.
    fill->type = engine::Image::Type::Filled;
    fill->fillMethod = engine::Image::FillMethod::Horizontal;
    ui3d.clockFill = fill;
    ui3d.clockText =
        ui::Label(clock, "ClockText", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 4.0f}, {106.0f, 60.0f}}, "0s", 40);
    ui3d.clockObject = clock;
    clock->SetActive(false);
}

// The shared builder makes the panel and returns its two buttons, and this function connects them:
// close calls Back and open calls Display. The open button is stored twice, as the panel's own
// arrow and as the UI handler's HistoryButton, so hiding it through one pointer hides it for both.
void BuildHistoryPanel(HistoryPanel3D& history, MultiplayerSceneUIHandler3D& ui3d) {
    const RollHistoryPanel parts = BuildRollHistoryPanel(history.gameObject(), history, 0.0f, true);
    engine::ObjectRef<HistoryPanel3D> ref = &history;
    parts.close->onClick.Subscribe([ref] {
        if (ref) ref->Back();
    });
    parts.open->onClick.Subscribe([ref] {
        if (ref) ref->Display();
    });
    history.histroyArrowCloseBtn = parts.close->gameObject();
    history.histroyArrowOpenBtn = parts.open->gameObject();
    ui3d.HistoryButton = parts.open->gameObject();
}

// Puts one speech bubble on each seat and builds the picker with the ready-made messages. The four
// seats must be built already and stand in seat order, since playerchatbox[i] is the bubble of
// seats[i], which is seat i + 1.
void BuildChat(GameObject* canvas, PlayerChat& chat, const std::array<MultiplayerScenePlayer3D*, 4>& seats) {
    for (size_t i = 0; i < 4; ++i) {
        GameObject* seatPanel = seats[i]->gameObject();
        // Seat 1 stands at the left edge of the screen, so its bubble opens to the right, and the
        // other seats' bubbles open to the left. Their offset of -170 leaves room for the bet and
        // win boxes, 150 wide at -8, that stand on the same side of the panel.
        const bool left = i == 0;
        GameObject* bubble = ui::Panel(seatPanel, "ChatBubble",
                                       {{left ? 1.0f : 0.0f, 0.5f},
                                        {left ? 0.0f : 1.0f, 0.5f},
                                        {left ? 10.0f : -170.0f, 0.0f},
                                        {260.0f, 90.0f}},
                                       Color(1.0f, 1.0f, 1.0f, 0.92f))
                                 ->gameObject();
        ui::Label(bubble, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {250.0f, 86.0f}}, "", 24,
                  engine::TextAnchor::MiddleCenter, Color::black());
        bubble->SetActive(false);
        chat.playerchatbox[i] = bubble;
    }
    engine::Button* chatButton =
        ui::Button(canvas, "ChatButton", {{1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 190.0f}, {160.0f, 90.0f}}, "CHAT",
                   table_look::kButton, 30);
    chatButton->gameObject()->rectTransform()->pivot = {1.0f, 0.0f};
    engine::ObjectRef<PlayerChat> ref = &chat;
    chatButton->onClick.Subscribe([ref] {
        if (ref) ref->OnchatButtonClick();
    });
    GameObject* picker =
        ui::Panel(canvas, "ChatPicker", {{1.0f, 0.0f}, {1.0f, 0.0f}, {-30.0f, 290.0f}, {520.0f, 420.0f}},
                  table_look::kBar, true)
            ->gameObject();
    picker->rectTransform()->pivot = {1.0f, 0.0f};
    // The id is both the index into ChatMsg and the value sent to OnChatMsgClick, so the order of
    // the buttons is the order of the messages, and ChatMsg must hold at least twelve. They fill
    // two columns row by row: id 7 goes to column 1 and row 3, at x 385 and y -239.
    for (int id = 0; id < 12; ++id) {
        std::string text = PlayerChat::ChatMsg[static_cast<size_t>(id)];
        // The search starts over after each replacement and ends because every pass removes one
        // line break. It works on a copy, so the message in ChatMsg keeps its breaks and only the
        // button's caption is flattened to one line.
        for (size_t at; (at = text.find('\n')) != std::string::npos;) text[at] = ' ';
        engine::Button* b =
            ui::Button(picker, "Chat" + std::to_string(id),
                       {{0.0f, 1.0f},
                        {0.0f, 1.0f},
                        {135.0f + 250.0f * static_cast<float>(id % 2), -35.0f - 68.0f * static_cast<float>(id / 2)},
                        {240.0f, 60.0f}},
                       text, table_look::kButton, 16);
        b->onClick.Subscribe([ref, id] {
            if (ref) ref->OnChatMsgClick(id);
        });
    }
    picker->SetActive(false);
    chat.chatbox = picker;
}

// There is one profile card for all four seats, filled for whichever seat was tapped. The
// component sits on a root object of its own, while the box built here belongs to the canvas and
// is reached through OtherPlayerBox, so hiding the box leaves the component awake.
void BuildProfilePanel(GameObject* canvas, MultiplayerSceneOtherPlayerProfile3D& profile) {
    GameObject* box =
        ui::Panel(canvas, "OtherPlayerBox", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1920.0f, 1080.0f}},
                  Color(0.0f, 0.0f, 0.0f, 0.6f), true)
            ->gameObject();
    box->AddComponent<ProfilePanelLayer>();
    GameObject* card = ui::Panel(box, "Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {760.0f, 660.0f}},
                                 Color::Bytes(24, 34, 46), true)
                           ->gameObject();
    profile.OtherPlayerBox = box;
    profile.OtherplayerImage =
        ui::Panel(card, "Picture", {{0.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, -90.0f}, {120.0f, 120.0f}}, Color::clear());
    auto line = [&](const char* name, float y, int size = 28) {
        return ui::Label(card, name, {{0.0f, 1.0f}, {0.0f, 1.0f}, {430.0f, y}, {480.0f, 40.0f}}, "", size,
                         engine::TextAnchor::MiddleLeft);
    };
    profile.OtherPlayerName = line("Name", -50.0f, 34);
    profile.OtherPlayerBalance = line("Balance", -95.0f);
    profile.OtherPlayerlevel = line("Level", -140.0f);
    profile.OtherPlayerrank = line("Rank", -185.0f);
    // Each row pairs a caption with the address of the profile member that will show its figure,
    // and the loop below writes the new label through that address. A new statistic therefore
    // needs one entry here and the array's size raised. The rows are 44 apart, so the eighth lies
    // at -558 on a card 660 tall.
    const std::array<std::pair<const char*, engine::Text**>, 8> rows = {{{"TOURNAMENTS", &profile.TournmentPlayedNo},
                                                                         {"MULTIPLAYER", &profile.MultiplayerPlayedNo},
                                                                         {"ROUNDS", &profile.RoundsPlayedNo},
                                                                         {"TOTAL BETS", &profile.TotalBets},
                                                                         {"TOTAL WINS", &profile.TotalWins},
                                                                         {"WIN RATE", &profile.WinRate},
                                                                         {"REWARDS", &profile.RewardsCompleted},
                                                                         {"BADGES", &profile.BadgesEarned}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const float y = -250.0f - 44.0f * static_cast<float>(i);
        ui::Label(card, std::string(rows[i].first) + "Label",
                  {{0.0f, 1.0f}, {0.0f, 1.0f}, {170.0f, y}, {300.0f, 40.0f}}, rows[i].first, 24,
                  engine::TextAnchor::MiddleLeft);
        *rows[i].second = line((std::string(rows[i].first) + "Value").c_str(), y, 24);
    }
    engine::ObjectRef<MultiplayerSceneOtherPlayerProfile3D> ref = &profile;
    engine::Button* close =
        ui::Button(card, "ProfileClose", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-50.0f, -40.0f}, {70.0f, 60.0f}}, "X",
                   table_look::kRed, 30);
    close->onClick.Subscribe([ref] {
        if (ref) ref->OtherPlayerProfileHide();
    });
    engine::Button* remove =
        ui::Button(card, "RemovePlayer", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 50.0f}, {260.0f, 70.0f}}, "REMOVE",
                   table_look::kRed, 28);
    remove->onClick.Subscribe([ref] {
        if (ref) ref->KickShownPlayer();
    });
    profile.RemovePlayer = remove->gameObject();
    // The remove button is hidden separately from the box. Opening the card therefore does not
    // offer it by itself: it has to be switched on for the players who may remove others.
    remove->gameObject()->SetActive(false);
    box->SetActive(false);
}

// A private room's invitations: the admin's button under the room code, the friend list with
// its rows (made from a template by the session), its refresh and close buttons.
void BuildFriendList(GameObject* canvas, GameObject* roomCode, MultiplayerSceneManager3D& manager) {
    engine::ObjectRef<MultiplayerSceneManager3D> ref = &manager;
    // Makes a handler that passes a button's name on to the manager. The inner lambda copies the
    // name, because the reference parameter is gone by the time of the click.
    auto click = [ref](const std::string& name) {
        return [ref, name] {
            if (ref) ref->OnButtonClick(name);
        };
    };
    // The button is a child of the room code's object, which starts inactive, so it cannot appear
    // before the code itself is shown.
    engine::Button* invite =
        ui::Button(roomCode, "InviteButton", {{0.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -6.0f}, {200.0f, 60.0f}}, "INVITE",
                   table_look::kBar, 24);
    invite->onClick.Subscribe(click("invite"));
    manager.InviteButton = invite->gameObject();

    GameObject* panel =
        ui::Panel(canvas, "FriendListPanel", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, 760.0f}},
                  Color(0.04f, 0.10f, 0.07f, 0.96f), true)
            ->gameObject();
    ui::Label(panel, "Title", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -50.0f}, {600.0f, 60.0f}}, "INVITE FRIENDS", 40,
              engine::TextAnchor::MiddleCenter, table_look::kGold);
    // Closing just hides the panel and does not involve the manager. The raw pointer is enough
    // here, since the button is a child of the panel it hides.
    ui::Button(panel, "FriendsClose", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-50.0f, -50.0f}, {70.0f, 60.0f}}, "X",
               table_look::kBar, 30)
        ->onClick.Subscribe([panel] { panel->SetActive(false); });
    ui::Button(panel, "RefreshFriends", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 60.0f}, {300.0f, 70.0f}}, "REFRESH",
               table_look::kBar, 26)
        ->onClick.Subscribe(click("refresh"));
    GameObject* list = ui::Node(panel, "FriendRows", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -110.0f}, {800.0f, 520.0f}});
    list->rectTransform()->pivot = {0.5f, 1.0f};
    auto* layout = list->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 8.0f;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    // The inactive parent keeps the template row off the screen while the row's own active flag
    // stays on, so a copy placed under the visible list shows without being switched on first.
    GameObject* templates = ui::Node(panel, "Templates", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
    templates->SetActive(false);
    engine::Button* row = ui::Button(
        templates, "FriendRow", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {780.0f, 70.0f}}, "", Color::white(), 30);
    // The label lookup below passes true because the row sits under an inactive parent, where a
    // search of active objects would find nothing.
    manager.FriendRowTemplate = row->gameObject();
    // The name right of the friend's picture (a dim square until the picture comes); names are
    // the players' own text, never markup.
    if (auto* label = row->GetComponentInChildren<engine::Text>(true)) {
        label->richText = false;
        label->font = "DejaVuSans";  // as the players wrote them, not in the capitals of the buttons' face
        label->alignment = engine::TextAnchor::MiddleLeft;
        engine::RectTransform* place = label->gameObject()->rectTransform();
        // The stretch comes first and the insets after it, because they are measured from the
        // parent's edges. In a row 780 wide the name runs from 124, past the picture, to 760.
        place->StretchToParent();
        place->SetOffsetMin({124.0f, 0.0f});
        place->SetOffsetMax({-20.0f, 0.0f});
    }
    ui::Panel(manager.FriendRowTemplate, "Picture", {{0.0f, 0.5f}, {0.0f, 0.5f}, {40.0f, 0.0f}, {60.0f, 60.0f}},
              Color(0.0f, 0.0f, 0.0f, 0.35f));
    // The template's button is white, so the row's look comes from these two colours, which the
    // manager holds for ordinary and for invited friends.
    manager.FriendRowColor = Color::Bytes(40, 110, 70);
    manager.InvitedRowColor = Color::Bytes(90, 90, 90);
    manager.InviteContainer = list;
    manager.FriendListPanel = panel;
    panel->SetActive(false);
}

// The 4000 by 3000 size goes well beyond the 1920 by 1080 of the profile box, so the edges stay
// out of sight on wide and tall screens alike. The panel is returned active, and the caller hides
// it if the scene should not open with it.
GameObject* FullScreenPanel(GameObject* canvas, const std::string& name, const std::string& text, Color color) {
    GameObject* panel =
        ui::Panel(canvas, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 3000.0f}}, color, true)
            ->gameObject();
    ui::Label(panel, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {1200.0f, 80.0f}}, text, 48);
    return panel;
}

}  // namespace

// Builds and connects the whole scene first and wakes it at the end, so that behaviours find their
// pointers filled when they start. A new root object also has to enter the wake list at the
// bottom, at a place that suits what it needs from the others.
void BuildMultiplayerScene3D(const SinglePlayerSceneSettings& s) {
    // The prefabs, sprites and labels fetched below are looked up by reference, so the
    // registration has to come before the first of those lookups.
    RegisterSinglePlayerAssets(s);
    const Zarnix::Scripts::FeltPose felt = Zarnix::Scripts::DefaultFeltPose();

    GameObject* fxRoot = Root("GeneralFX");
    AddGeneralFX(fxRoot);
    engine::Camera* camera = BuildTableCamera(s);
    GameObject* cameraRoot = camera->gameObject();
    GameObject* light = BuildTableLight();
    const TableRoom room = BuildTableRoom(Color::Bytes(44, 50, 62));
    // An empty database path in the settings falls back to database.json in the default layouts
    // folder. The table and the chip layers take the same felt pose, so that chips lie where the
    // hit-testing expects the spots.
    GameObject* tableObject = BuildHitTestedTable(
        felt, s.layoutDatabase.empty() ? Zarnix::Scripts::DefaultLayoutsDir() + "/database.json" : s.layoutDatabase,
        kMultiplayerScene);
    const TableDice dice = BuildTableDice(s);

    auto* table = Root("OnlineTable")->AddComponent<MultiplayerSceneTable3D>();
    GameObject* tableRoot = table->gameObject();
    const ChipLayers layers = BuildChipLayers(tableRoot, s, felt, false);
    table->winStackHolder = layers.winStack;
    table->chipLayer = layers.chips;
    // Every seat's chips lie as the table's four chips.
    for (int model = 1; model <= 4; ++model)
        table->chipModels[static_cast<size_t>(model - 1)] = engine::Assets::PrefabTemplate(refs::Chip(model));
    // One layer serves both the table's pop-ups and the profit pop of the UI handler, so clearing
    // or hiding it affects both.
    GameObject* popUps = layers.popUps;
    table->popUpLayer = popUps;
    table->betDisplayBoxTemplate = engine::Assets::PrefabTemplate(refs::kBetLabel);
    table->plusPopTemplate = engine::Assets::PrefabTemplate(refs::kBetBubble);
    table->undoMarkTemplate = engine::Assets::PrefabTemplate(refs::kUndoMarker);
    table->tableAnchor = room.anchor;
    table->FloorRenderer = room.floor;
    table->diceAnimators = dice.animators;

    // ---- Screen UI ----
    GameObject* canvas = BuildScreenCanvas();
    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    GameObject* uiRoot = Root("SceneUI");
    auto* ui3d = uiRoot->AddComponent<MultiplayerSceneUIHandler3D>();
    SetTableViews(*ui3d, s, camera);
    std::array<std::shared_ptr<engine::Sprite>, 6> faces{};
    // Faces count from 1 and slots from 0, so the sprite of face 6 lands in slot 5. HistoryDice
    // then receives the six as a single set.
    for (int face = 1; face <= 6; ++face)
        faces[static_cast<size_t>(face - 1)] = engine::Assets::Get<engine::Sprite>(refs::DiceFace(face));
    ui3d->HistoryDice = {faces};
    ui3d->validBotNames = {"ava", "ben", "cleo", "dario", "eli", "fay", "gus", "hana", "ivo", "jun"};
    ui3d->profitPop = engine::Assets::PrefabTemplate(refs::kProfitPop);
    ui3d->profitPopLayer = popUps;
    BuildResultStrip(canvas, *ui3d);

    const TableBanner banner = BuildTableBanner(canvas);
    table->limitText = banner.limit;
    ui3d->BackButton = banner.back;
    ui3d->NetGainText = banner.netGainText;
    ui3d->netGain = banner.netGain;
    TakeChipBar(*table, BuildChipBar(canvas, "clearall", nullptr));
    table->clearHintPopup = BuildClearHint(canvas);

    GameObject* profileRoot = Root("OtherPlayerProfile");
    auto* profile = profileRoot->AddComponent<MultiplayerSceneOtherPlayerProfile3D>();

    std::array<MultiplayerScenePlayer3D*, 4> seats{};
    for (int i = 1; i <= 4; ++i) {
        // The chip layer has to be set on the table before this call, since each seat makes its
        // chip holder inside it. The array slot is the seat number minus one, an order that the
        // chat and the manager's roomPlayers take over as it is.
        seats[static_cast<size_t>(i - 1)] = BuildSeat(canvas, table->chipLayer, i, profile);
        MultiplayerScenePlayer3D* seat = seats[static_cast<size_t>(i - 1)];
        seat->betBoxBlinkDuration = s.betBoxBlinkDuration;
    }

    GameObject* historyRoot =
        ui::Node(canvas, "HistoryRoot", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-20.0f, -120.0f}, {0.0f, 0.0f}});
    auto* history = historyRoot->AddComponent<HistoryPanel3D>();
    BuildHistoryPanel(*history, *ui3d);

    GameObject* chatRoot = Root("PlayerChat");
    auto* chat = chatRoot->AddComponent<PlayerChat>();
    BuildChat(canvas, *chat, seats);

    GameObject* privateCode =
        ui::Label(canvas, "RoomCode", {{0.0f, 1.0f}, {0.0f, 1.0f}, {20.0f, -340.0f}, {400.0f, 40.0f}}, "", 26,
                  engine::TextAnchor::MiddleLeft, table_look::kGold)
            ->gameObject();
    privateCode->rectTransform()->pivot = {0.0f, 1.0f};
    privateCode->SetActive(false);
    // The table, the UI handler and the manager share this one toast panel, the manager in three
    // of its fields. A change to its place or visibility by one of them shows for all.
    GameObject* toast = BuildToastPanel(canvas);
    table->toastPanel = toast;
    ui3d->toastPanel = toast;
    BuildProfilePanel(canvas, *profile);
    GameObject* reconnecting =
        FullScreenPanel(canvas, "ReconnectionPanel", "Reconnecting....", Color(0.0f, 0.0f, 0.0f, 0.55f));
    reconnecting->SetActive(false);
    // Left active, unlike the reconnection panel, so the scene opens covered. The manager receives
    // it as loadingScreen, and the scripted client counts itself seated only after LoadingScreenUp
    // turns false.
    GameObject* loading = FullScreenPanel(canvas, "LoadingScreen", "Loading....", Color::Bytes(12, 40, 28));

    // ---- Scene behaviours ----
    GameObject* variablesRoot = Root("SceneVariables");
    auto* variables = variablesRoot->AddComponent<MultiplayerSceneVariables3D>();
    TakeChipSpeeds(*variables, s);

    GameObject* managerRoot = Root("SceneManager");
    auto* manager = managerRoot->AddComponent<MultiplayerSceneManager3D>();
    manager->loadingScreen = loading;
    manager->ReconnectionPanel = reconnecting;
    manager->toastPanel = toast;
    manager->RewardToastParent = toast;
    manager->levleUpParent = toast;
    manager->privateRoomcodetext = privateCode->GetComponent<engine::Text>();
    // Called once the room code's label and the manager both exist: the invite button hangs on the
    // first, and the handlers and stored pointers belong to the second.
    BuildFriendList(canvas, privateCode, *manager);
    manager->MainCanvasUI = scaler;
    manager->mainCamera = camera;
    manager->roomPlayers = seats;
    engine::ObjectRef<MultiplayerSceneManager3D> managerRef = manager;
    // Leaving goes through the same named dispatch as "invite" and "refresh", so OnButtonClick is
    // the place where these buttons get their meaning.
    banner.back->GetComponent<engine::Button>()->onClick.Subscribe([managerRef] {
        if (managerRef) managerRef->OnButtonClick("back");
    });

    // Wake order: effects and camera, the session (the seats enter themselves into it), the
    // table and the UI, then the screen with the seats.
    for (GameObject* go : {fxRoot, cameraRoot, light, room.root, tableObject, dice.root, variablesRoot, managerRoot,
                           uiRoot, profileRoot, chatRoot, tableRoot, canvas})
        go->SetActive(true);
}

}  // namespace sicbo::scenes
