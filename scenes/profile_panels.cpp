/*
 * Fills four panels of the home screen with their widgets. A builder takes the panel from the
 * object that owns it, creates the widgets under it and, except on the rules page, writes pointers
 * to those needed later into that object's public fields. Clicks travel the other way: Call wraps
 * a method of the object in a guarded callback and Gloss subscribes it to a button. The panel
 * pointer must be set before a builder runs, and for the statistics the avatar sprites too, as
 * both are read while building.
 */
#include "scenes/profile_panels.h"

#include <functional>
#include <string>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_scene_rules.h"
#include "home/home_scene_settings.h"
#include "home/home_screen_feedback.h"
#include "home/home_screen_statistcs.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

const Color kNavy = Color::Bytes(40, 62, 84);

// Takes a plain ui::Button and replaces its look with a generated gloss sprite in the fill colour,
// Sliced so that the border keeps its thickness at different button sizes. The callback is moved
// into the subscription, so whatever it captured lives there. Callers that must restyle or hide
// the button later take its Image or GameObject from the result.
engine::Button* Gloss(GameObject* parent, const std::string& name, const ui::Place& place, const std::string& text,
                      Color fill, std::function<void()> onClick, int fontSize = 30) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), fontSize);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    image->type = engine::Image::Type::Sliced;
    button->onClick.Subscribe(std::move(onClick));
    return button;
}

using ui::Inset;

// Both anchors are the parent's middle, so x and y are offsets from there with y growing upwards:
// Centre(-440, 130, 250, 250) is a square of 250 to the left of and above the middle.
ui::Place Centre(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

// A caption on the left and its value on the right of one row; x is the row's centre.
engine::Text* FigureRow(GameObject* parent, const std::string& name, const std::string& caption, float x, float y,
                        float width = 380.0f) {
    // The caption gets 58% of the width and the value the rest, and the two labels meet without a
    // gap. With x = -440 and width = 360 the caption is 208.8 wide around -515.6 and the value
    // 151.2 wide around -335.6, together covering -620 to -260.
    const float captionW = width * 0.58f, valueW = width - captionW;
    ui::Label(parent, name + "Caption", Centre(x - width / 2.0f + captionW / 2.0f, y, captionW, 50.0f), caption, 26,
              engine::TextAnchor::MiddleLeft, Color::Bytes(200, 210, 200));
    // The value starts empty and is returned so that the caller can store it in the field through
    // which it is filled.
    return ui::Label(parent, name, Centre(x + width / 2.0f - valueW / 2.0f, y, valueW, 50.0f), "", 28,
                     engine::TextAnchor::MiddleRight, art::kGold);
}

// Binds a method and one fixed string to a click. The panel is held as an ObjectRef and tested at
// each press, so the call is skipped once the reference is empty. The string is captured by value
// and needs no lifetime beyond this call.
template <class P>
std::function<void()> Call(P* panel, void (P::*method)(const std::string&), std::string name) {
    engine::ObjectRef<P> ref = panel;
    return [ref, method, name] {
        if (ref) (ref.get()->*method)(name);
    };
}

// The same guard for methods without an argument; the method's signature and the number of
// arguments decide which overload is taken.
template <class P>
std::function<void()> Call(P* panel, void (P::*method)()) {
    engine::ObjectRef<P> ref = panel;
    return [ref, method] {
        if (ref) (ref.get()->*method)();
    };
}

}  // namespace

// Builds the player's column on the left, the two columns of figures, and last the editor box, so
// that the box is drawn over both. Avatar sprites are copied into the cells here, once; a later
// change of s->AvtarSprite does not reach them.
void BuildStatisticsPanel(HomeScreenStatistcs* s) {
    GameObject* v = s->panel;
    s->toastPanel = v;
    // The player: picture with the level's progress under it, name, level, balance, rank.
    Inset(v, "PictureFrame", Centre(-440.0f, 130.0f, 250.0f, 250.0f), Color::Bytes(20, 30, 24));
    s->playerimage = ui::Panel(v, "StatsPicture", Centre(-440.0f, 130.0f, 210.0f, 210.0f), Color::white());
    // Track and bar share one rectangle, and the track is created first so that it lies behind.
    // The Filled type shows progress by uncovering part of the bar, so its size never has to
    // change.
    ui::Panel(v, "StatsLevelTrack", Centre(-440.0f, -20.0f, 250.0f, 18.0f), Color(0, 0, 0, 0.6f));
    s->playerlevelprogress = ui::Panel(v, "StatsLevelProgress", Centre(-440.0f, -20.0f, 250.0f, 18.0f), art::kGold);
    s->playerlevelprogress->type = engine::Image::Type::Filled;
    s->playerlevelprogress->fillMethod = engine::Image::FillMethod::Horizontal;
    s->Playername = ui::Label(v, "StatsName", Centre(-440.0f, -70.0f, 380.0f, 56.0f), "", 40);
    s->PlayerLevel = FigureRow(v, "StatsLevel", "Level", -440.0f, -130.0f, 360.0f);
    s->PlayerBalance = FigureRow(v, "StatsBalance", "Balance", -440.0f, -180.0f, 360.0f);
    s->playerrank = FigureRow(v, "StatsRank", "Weekly rank", -440.0f, -230.0f, 360.0f);
    Gloss(v, "EditProfile", Centre(-440.0f, -300.0f, 260.0f, 70.0f), "EDIT PROFILE", kNavy,
          Call(s, &HomeScreenStatistcs::onEditBoxDIsplay), 26);

    // The figures, two columns.
    Inset(v, "FiguresFrame", Centre(220.0f, -40.0f, 820.0f, 560.0f), Color::Bytes(10, 40, 24));
    // Holds the address of the owner's Text pointer, not the pointer itself, so that the loops
    // below can store each new label straight into its field.
    struct Row {
        engine::Text** field;
        const char* name;
        const char* caption;
    };
    const Row left[] = {
        {&s->TotalRoundsNo, "StatsRounds", "Rounds played"}, {&s->TotalBets, "StatsTotalBets", "Total bets"},
        {&s->TotalWIns, "StatsTotalWins", "Total wins"},     {&s->WinRate, "StatsWinRate", "Win rate"},
        {&s->MaxBetNo, "StatsMaxBet", "Biggest bet"},        {&s->MaxWinNo, "StatsMaxWin", "Biggest win"}};
    const Row right[] = {{&s->TournmentBalance, "StatsTournamentWins", "Tournament wins"},
                         {&s->TableMP, "StatsTables", "Tables open"},
                         {&s->TableSP, "StatsTournaments", "Tournaments open"},
                         {&s->RewardsCompleteNotext, "StatsRewards", "Rewards done"},
                         {&s->TaskCompleteText, "StatsTasks", "Tasks done"}};
    // Rows go down in steps of 80, from 180 to -220. Columns at 20 and 420, each 380 wide, span
    // -170 to 210 and 230 to 610, inside the frame's -190 to 630. The bound 6 is the length of
    // left and must change with it.
    for (int i = 0; i < 6; ++i)
        *left[i].field = FigureRow(v, left[i].name, left[i].caption, 20.0f, 180.0f - 80.0f * static_cast<float>(i));
    // The bound 5 is the length of right. Its last row is at -140, which leaves room for the tasks
    // button at -250 in the same column.
    for (int i = 0; i < 5; ++i)
        *right[i].field = FigureRow(v, right[i].name, right[i].caption, 420.0f, 180.0f - 80.0f * static_cast<float>(i));
    Gloss(v, "StatsTasksButton", Centre(420.0f, -250.0f, 240.0f, 64.0f), "DAILY TASKS", kNavy,
          Call(s, &HomeScreenStatistcs::onTaskbuttonClick), 24);

    // The profile editor over the page.
    GameObject* box =
        Inset(v, "EditBox", Centre(0.0f, -20.0f, 1200.0f, 640.0f), Color::Bytes(16, 44, 30), true)->gameObject();
    s->EditBox = box;
    ui::Label(box, "EditTitle", Centre(0.0f, 260.0f, 800.0f, 60.0f), "EDIT PROFILE", 40,
              engine::TextAnchor::MiddleCenter, art::kGold);
    Inset(box, "PreviewFrame", Centre(-420.0f, 60.0f, 250.0f, 250.0f), Color::Bytes(20, 30, 24));
    s->previewImage = ui::Panel(box, "Preview", Centre(-420.0f, 60.0f, 210.0f, 210.0f), Color::white());
    // The name label and the input below occupy the same rectangle and would overlap if both were
    // active, so the input starts hidden.
    s->PlayernameEditbox = ui::Label(box, "EditName", Centre(-420.0f, -120.0f, 360.0f, 70.0f), "", 38);
    s->NameInput = ui::Input(box, "StatsNameInput", Centre(-420.0f, -120.0f, 360.0f, 70.0f),
                             engine::InputField::ContentType::Standard, 32);
    // With rich text off, tags typed into a name appear as plain characters and cannot change how
    // the text is drawn.
    s->NameInput->textComponent->richText = false;
    s->NameInput->gameObject()->SetActive(false);
    s->NameEditBtn = Gloss(box, "RenameButton", Centre(-420.0f, -200.0f, 220.0f, 60.0f), "RENAME", kNavy,
                           Call(s, &HomeScreenStatistcs::OnNameEditClick), 24)
                         ->gameObject();
    // The grid: five built-in avatars, no picture, the social picture.
    GameObject* grid = ui::Node(box, "AvatarGrid", Centre(200.0f, 40.0f, 700.0f, 300.0f));
    s->ImageGridParent = grid;
    // Indexed by cell: the first five have no caption because a picture identifies them, the last
    // two have a word instead.
    const char* captions[] = {"", "", "", "", "", "NONE", "SOCIAL"};
    for (int i = 0; i < 7; ++i) {
        // Four cells in the upper line, three in the lower, 180 apart. Cell 3 lands at (270, 70),
        // cell 4 wraps to (-270, -90) and cell 6 is at (90, -90).
        const float x = -270.0f + 180.0f * static_cast<float>(i % 4), y = i < 4 ? 70.0f : -90.0f;
        const std::string name = i == 5   ? "AvatarCellNone"
                                 : i == 6 ? "AvatarCellSocial"
                                          : "AvatarCell" + std::to_string(i);
        engine::Button* cell =
            ui::Button(grid, name, Centre(x, y, 140.0f, 140.0f), captions[i], Color::Bytes(50, 70, 60), 24);
        // With fewer than five sprites the remaining avatar cells keep their plain green fill. The
        // tint becomes white so that a sprite shows its own colours.
        if (i < 5 && static_cast<size_t>(i) < s->AvtarSprite.size()) {
            cell->GetComponent<engine::Image>()->sprite = s->AvtarSprite[static_cast<size_t>(i)];
            cell->GetComponent<engine::Image>()->color = Color::white();
        }
    }
    // The frame is 156 wide against the cell's 140, so it stands out by 8 on each side; its middle
    // is transparent.
    engine::Image* frame = ui::Panel(grid, "ImageSelector", Centre(0.0f, 0.0f, 156.0f, 156.0f), Color::white());
    frame->sprite = art::FramedPanel(Color(0, 0, 0, 0), art::kGold);
    frame->type = engine::Image::Type::Sliced;
    s->ImageSelector = frame->gameObject();
    // The first cell is child 0 because the cells were created before the frame. Passing false
    // keeps the local offset of zero, which centres the frame on that cell. The move also leaves
    // only the seven cells under the grid, so a child's index there equals its cell number.
    s->ImageSelector->transform()->SetParent(grid->transform()->GetChild(0), false);
    // As first sibling the frame is drawn before the cell's other children and so does not cover
    // the caption.
    s->ImageSelector->transform()->SetAsFirstSibling();
    Gloss(box, "SaveProfile", Centre(150.0f, -240.0f, 240.0f, 76.0f), "SAVE", Color::Bytes(46, 140, 72),
          Call(s, &HomeScreenStatistcs::SaveEditChanges));
    Gloss(box, "CancelProfile", Centre(430.0f, -240.0f, 240.0f, 76.0f), "CANCEL", art::kDeepRed,
          Call(s, &HomeScreenStatistcs::HideEditBox));
    // Hidden only after its contents are complete, so the page opens without the editor.
    box->SetActive(false);
}

// Puts the switches at the top, a line of three buttons below them, then the version and update
// line, and last the sign-in choice, which therefore covers the rest. Several buttons share
// OnUIButtonClick and differ only in the string they send, so a string changed here must be
// changed in that method too.
void BuildSettingsPanel(HomeSceneSettings* s) {
    GameObject* v = s->panel;
    s->toastPanel = v;
    // These two looks are stored for later use, not applied: the switches below are created navy
    // with the text OFF.
    s->onSprite = ButtonLook{art::GlossButton(Color::Bytes(46, 140, 72)), Color::white()};
    s->offSprite = ButtonLook{art::GlossButton(Color::Bytes(90, 90, 90)), Color::white()};
    // The object's name and the action sent by a click are separate: "ReminderSwitch" sends
    // "notifications".
    struct Switch {
        engine::Image** field;
        const char* name;
        const char* caption;
        const char* action;
    };
    const Switch switches[] = {{&s->Sound, "SoundSwitch", "Sound", "sounds"},
                               {&s->music, "MusicSwitch", "Music", "music"},
                               {&s->notification, "ReminderSwitch", "Reminders", "notifications"}};
    for (int i = 0; i < 3; ++i) {
        // The rows are at 170, 60 and -50, above the line of buttons at -170.
        const float y = 170.0f - 110.0f * static_cast<float>(i);
        ui::Label(v, std::string(switches[i].name) + "Caption", Centre(-260.0f, y, 380.0f, 70.0f), switches[i].caption,
                  38, engine::TextAnchor::MiddleLeft);
        *switches[i].field = Gloss(v, switches[i].name, Centre(180.0f, y, 200.0f, 80.0f), "OFF", kNavy,
                                   Call(s, &HomeSceneSettings::OnUIButtonClick, switches[i].action))
                                 ->GetComponent<engine::Image>();
    }
    // Two looks for the one button made below. That button sends "login" whichever look it has, so
    // the handler cannot tell signing in from signing out by the string.
    s->LoginImage = ButtonLook{art::GlossButton(Color::Bytes(40, 80, 170)), Color::white()};
    s->LogoutImage = ButtonLook{art::GlossButton(art::kDeepRed), Color::white()};
    s->fblogout = Gloss(v, "SignInButton", Centre(-330.0f, -170.0f, 280.0f, 80.0f), "SIGN IN", kNavy,
                        Call(s, &HomeSceneSettings::OnUIButtonClick, "login"), 28)
                      ->GetComponent<engine::Image>();
    Gloss(v, "SettingsRules", Centre(0.0f, -170.0f, 280.0f, 80.0f), "RULES", kNavy,
          Call(s, &HomeSceneSettings::OnUIButtonClick, "rules"), 28);
    Gloss(v, "SettingsFeedback", Centre(330.0f, -170.0f, 280.0f, 80.0f), "FEEDBACK", kNavy,
          Call(s, &HomeSceneSettings::OnUIButtonClick, "feedback"), 28);
    s->VersionNo = ui::Label(v, "VersionNo", Centre(-330.0f, -280.0f, 300.0f, 50.0f), "", 28,
                             engine::TextAnchor::MiddleCenter, Color::Bytes(200, 210, 200));
    Gloss(v, "UpdateButton", Centre(330.0f, -280.0f, 280.0f, 64.0f), "UPDATE", art::kGold,
          Call(s, &HomeSceneSettings::oNUpdateBtnClick), 26);
    // The sign-in choice.
    GameObject* pop =
        Inset(v, "Loginpop", Centre(0.0f, 0.0f, 700.0f, 360.0f), Color::Bytes(20, 30, 50), true)->gameObject();
    ui::Label(pop, "LoginTitle", Centre(0.0f, 110.0f, 600.0f, 60.0f), "Sign in with", 38);
    Gloss(pop, "SocialSignIn", Centre(0.0f, 10.0f, 360.0f, 84.0f), "SOCIAL ACCOUNT", Color::Bytes(40, 80, 170),
          Call(s, &HomeSceneSettings::onFaceBookButtonClick), 28);
    // Kept as a GameObject so that this choice can be shown or hidden on its own.
    s->ApplLoginBtn = Gloss(pop, "AppleSignIn", Centre(0.0f, -90.0f, 360.0f, 84.0f), "APPLE", Color::Bytes(30, 30, 30),
                            Call(s, &HomeSceneSettings::OnAppleLoginClick), 28)
                          ->gameObject();
    // Closing needs nothing from the settings object, so the callback holds only a checked
    // reference to the pop-up.
    engine::ObjectRef<GameObject> popRef = pop;
    // Anchored to the pop-up's upper right corner, hence the negative offsets: the button's centre
    // is 50 left of the corner and 50 below it.
    Gloss(pop, "LoginpopClose", {{1.0f, 1.0f}, {1.0f, 1.0f}, {-50.0f, -50.0f}, {70.0f, 64.0f}}, "X", art::kDeepRed,
          [popRef] {
              if (popRef) popRef->SetActive(false);
          });
    pop->SetActive(false);
}

// Lays out a fixed table from RulesPageRows and keeps no pointers, so the text does not change
// after building. There is no scrolling: each further row takes another 38 units of the panel's
// height.
void BuildRulesPanel(HomeSceneRules* r) {
    GameObject* v = r->panel;
    const auto rows = RulesPageRows();
    ui::Label(v, "RulesIntro", Centre(0.0f, 250.0f, 1180.0f, 50.0f),
              "Three dice are rolled. Every bet on a winning spot pays its stake back and wins:", 26,
              engine::TextAnchor::MiddleCenter, Color::Bytes(200, 210, 200));
    const float top = 200.0f, step = 38.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row 0 is at 200, row 1 at 162, row 2 at 124. Labels 36 high leave a gap of 2.
        const float y = top - step * static_cast<float>(i);
        const std::string n = std::to_string(i);
        ui::Label(v, "RuleBet" + n, Centre(-400.0f, y, 380.0f, 36.0f), rows[i].bet, 26, engine::TextAnchor::MiddleLeft,
                  art::kGold);
        ui::Label(v, "RuleWins" + n, Centre(60.0f, y, 540.0f, 36.0f), rows[i].winsOn, 24,
                  engine::TextAnchor::MiddleLeft);
        ui::Label(v, "RulePays" + n, Centre(450.0f, y, 220.0f, 36.0f), rows[i].pays, 26,
                  engine::TextAnchor::MiddleRight, art::kGold);
    }
    // The footer follows the number of rows: with 10 rows it is at 200 - 380 - 10 = -190.
    ui::Label(v, "RulesFoot", Centre(0.0f, top - step * static_cast<float>(rows.size()) - 10.0f, 1180.0f, 40.0f),
              "Small and Big lose on any triple.", 24, engine::TextAnchor::MiddleCenter, Color::Bytes(200, 210, 200));
}

// Builds a scrolling list, two templates for its entries, and the input with its send button. The
// list starts empty.
void BuildFeedbackPanel(HomeScreenFeedback* f) {
    GameObject* v = f->panel;
    f->toastPanel = v;
    // The conversation: the newest message at the top; the player's rows sit left, the operator's right.
    GameObject* view =
        Inset(v, "ChatView", Centre(0.0f, 20.0f, 1180.0f, 400.0f), Color::Bytes(10, 40, 24))->gameObject();
    // The mask clips rows that reach beyond the frame while the ScrollRect moves the content.
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    // The list starts with no height and hangs from the view's top edge. The pivot set below is at
    // its top, so when fitContent adjusts the height to the rows it grows downwards only.
    GameObject* content = ui::Node(view, "ChatList", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f}, {1140.0f, 0.0f}});
    content->rectTransform()->pivot = {0.5f, 1.0f};
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 4.0f;
    layout->fitContent = true;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    scroll->content = content->rectTransform();
    f->scrollView = scroll;
    f->RoomContainer = content;
    // The templates, kept out of the list.
    GameObject* templates = ui::Node(v, "ChatTemplates", Centre(0.0f, 0.0f, 0.0f, 0.0f));
    // Only the parent is inactive. The row and the spacer stay active themselves, so a copy placed
    // under the list is visible without being switched on.
    templates->SetActive(false);
    GameObject* row = ui::Node(templates, "ChatRow", Centre(0.0f, 0.0f, 1140.0f, 56.0f));
    ui::Label(row, "ChatText", Centre(0.0f, 0.0f, 1100.0f, 56.0f), "", 28, engine::TextAnchor::MiddleLeft);
    f->TableObject = row;
    f->emptyblock = ui::Node(templates, "ChatSpacer", Centre(0.0f, 0.0f, 1140.0f, 10.0f));
    // Writing and sending.
    f->feedbackText = ui::Input(v, "FeedbackInput", Centre(-140.0f, -250.0f, 880.0f, 80.0f),
                                engine::InputField::ContentType::Standard, 200);
    // Keeps tags typed into a message as plain text.
    f->feedbackText->textComponent->richText = false;
    f->feedbackText->textComponent->fontSize = 28;
    engine::Text* hint =
        ui::Label(f->feedbackText->gameObject(), "Placeholder", Centre(0.0f, 0.0f, 860.0f, 80.0f),
                  HomeScreenFeedback::kPrompt, 28, engine::TextAnchor::MiddleCenter, Color::Bytes(130, 130, 130));
    // The hint is a child of the input and becomes its placeholder by this assignment; its wording
    // comes from HomeScreenFeedback::kPrompt, so there is one copy to edit.
    f->feedbackText->placeholder = hint;
    Gloss(v, "SendFeedback", Centre(450.0f, -250.0f, 240.0f, 80.0f), "SEND", Color::Bytes(46, 140, 72),
          Call(f, &HomeScreenFeedback::OnUIButtonClick, "feedback"));
}

}  // namespace sicbo::scenes
