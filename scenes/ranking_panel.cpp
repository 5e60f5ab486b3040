/*
 * Builds the ranking panel: weekly and tournament pages, each with an all-players and a friends
 * list, plus a player card shared by both. One row template is made first; the fixed own-rank rows
 * are copied from it, and it is handed to HomeSceneRanking for the lists. BuildBoardPage makes
 * each page and returns its parts in a BoardPage, which BuildRankingPanel spreads over the
 * matching fields of HomeSceneRanking. Clicks return to that object with a tab index, so the
 * indices must agree with the order of the arrays stored there.
 */
#include "scenes/ranking_panel.h"

#include <functional>
#include <string>

#include "engine/ui.h"
#include "home/home_scene_ranking.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"

namespace sicbo::scenes {
namespace {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

const Color kBoardNavy = Color::Bytes(40, 62, 84);
const Color kBoardPale = Color::Bytes(200, 210, 200);

// Offsets count from the parent's middle. A node of zero size at (0, 0) is therefore a pure group:
// its children use the same coordinates as if they lay directly on the panel.
ui::Place BoardAt(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

// Creates tabs in the dark look, whichever is selected at first. Callers keep the tab's Image so
// that its look can be exchanged later.
engine::Button* BoardTab(GameObject* parent, const std::string& name, ui::Place place, const std::string& text,
                         std::function<void()> onClick) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), 28);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(kBoardNavy);
    image->type = engine::Image::Type::Sliced;
    button->onClick.Subscribe(std::move(onClick));
    return button;
}

// A call of the panel with a number (a tab's index).
std::function<void()> OnRankingPanel(HomeSceneRanking* panel, void (HomeSceneRanking::*method)(int), int index) {
    // The reference is checked at each click, so the call is skipped once it is empty.
    engine::ObjectRef<HomeSceneRanking> ref = panel;
    return [ref, method, index] {
        if (ref) (ref.get()->*method)(index);
    };
}

// A scrolling list of rows; its content is the board's row container.
GameObject* BoardScroll(GameObject* page, const std::string& name, ui::Place place) {
    // Two nested objects: the outer "View" clips and scrolls, the inner one bears the plain name
    // and receives the rows. The inner one is returned, so callers never hold the view.
    GameObject* view = ui::Inset(page, name + "View", place, Color::Bytes(10, 40, 24))->gameObject();
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    // The content is 30 narrower than the view: 1100 gives 1070, enough for rows of 1040.
    GameObject* content =
        ui::Node(view, name, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -12.0f}, {place.size.x - 30.0f, 0.0f}});
    // A pivot at the top makes the list grow downwards from the view's upper edge as fitContent
    // follows the number of rows.
    content->rectTransform()->pivot = {0.5f, 1.0f};
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = 6.0f;
    layout->fitContent = true;
    layout->childAlignment = engine::TextAnchor::UpperCenter;
    scroll->content = content->rectTransform();
    return content;
}

// The row template: a framed bar (its button) holding the "Selfselect" marker, the medal or
// rank, the picture, the name, the level and the balance.
GameObject* RankRowTemplate(GameObject* parent) {
    // Everything visible is a child of the button's frame, and the RankElement on the row holds
    // pointers to the parts that vary. Creation order is drawing order here, so backgrounds come
    // before the texts and pictures that lie on them.
    GameObject* row = ui::Node(parent, "RankRow", BoardAt(0.0f, 0.0f, 1040.0f, 80.0f));
    auto* element = row->AddComponent<RankElement>();
    engine::Button* bar = ui::Button(row, "RowFrame", BoardAt(0.0f, 0.0f, 1040.0f, 80.0f), "", Color::white(), 20);
    auto* barImage = bar->GetComponent<engine::Image>();
    barImage->sprite = art::FramedPanel(art::kFelt, Color::Bytes(120, 100, 50));
    barImage->type = engine::Image::Type::Sliced;
    element->InfoBtn = bar;
    GameObject* frame = bar->gameObject();
    // Covers the whole bar but is created before the other children, so it tints the row without
    // hiding its contents. It starts switched off.
    engine::Image* marker = ui::Panel(frame, "Selfselect", BoardAt(0.0f, 0.0f, 1040.0f, 80.0f), Color::white());
    marker->sprite = art::FramedPanel(Color(0.3f, 0.25f, 0.05f, 0.6f), art::kGold);
    marker->type = engine::Image::Type::Sliced;
    marker->gameObject()->SetActive(false);
    // Three medal backgrounds by index: gold, silver grey and bronze.
    element->rankBackground = {art::Chip(art::kGold), art::Chip(Color::Bytes(190, 190, 205)),
                               art::Chip(Color::Bytes(176, 110, 50))};
    // Medal and rank text share the same centre. The medal is created first, so a number can
    // appear on top of it, and it is hidden until a row needs it.
    element->rannkbgobject = ui::Panel(frame, "Medal", BoardAt(-470.0f, 0.0f, 64.0f, 64.0f), Color::white());
    element->rannkbgobject->gameObject()->SetActive(false);
    element->playerrank = ui::Label(frame, "Rank", BoardAt(-470.0f, 0.0f, 100.0f, 60.0f), "", 30);
    // The ring is 70 wide and the picture 58, which leaves a rim of 6. The picture starts fully
    // transparent, so the plain ring shows until its colour is changed.
    engine::Image* ring = ui::Panel(frame, "PictureRing", BoardAt(-380.0f, 0.0f, 70.0f, 70.0f), Color::white());
    ring->sprite = art::Chip(kBoardNavy);
    element->playerimg = ui::Panel(frame, "Picture", BoardAt(-380.0f, 0.0f, 58.0f, 58.0f), Color(0, 0, 0, 0));
    element->playername =
        ui::Label(frame, "Name", BoardAt(-170.0f, 0.0f, 320.0f, 60.0f), "", 32, engine::TextAnchor::MiddleLeft);
    element->playerlevel = ui::Label(frame, "Level", BoardAt(120.0f, 0.0f, 240.0f, 60.0f), "", 26,
                                     engine::TextAnchor::MiddleCenter, kBoardPale);
    element->playerbalance = ui::Label(frame, "Balance", BoardAt(370.0f, 0.0f, 260.0f, 60.0f), "", 32,
                                       engine::TextAnchor::MiddleRight, art::kGold);
    return row;
}

// A fixed own-rank row of a global page, under its list.
RankElement* OwnRankCopy(GameObject* page, GameObject* rowTemplate, const std::string& name) {
    ui::Label(page, name + "Caption", BoardAt(-260.0f, -288.0f, 1080.0f, 30.0f), "YOUR RANK", 22,
              engine::TextAnchor::MiddleLeft, art::kGold);
    // Copies the finished template, so the own-rank row looks like the list's rows; the template
    // must be complete before this call. The copy goes on the page, not into the list, and so
    // stays in place while the list scrolls.
    GameObject* own = engine::Instantiate(rowTemplate, page);
    own->name = name;
    own->SetActive(true);
    own->rectTransform()->anchoredPosition = {-260.0f, -340.0f};
    auto* element = own->GetComponent<RankElement>();
    // Set on these fixed copies only, which lets RankElement tell them from the template and its
    // other copies.
    element->PlayerRank = true;
    return element;
}

// One tab's page: its inner tabs (0 friends, 1 all players), the all-players page with its
// list and own-rank row, the friends page with its list.
struct BoardPage {
    GameObject* root;
    std::array<engine::Image*, 2> inner;
    GameObject *global, *social, *globalList, *socialList;
    RankElement* own;
};

// Makes one page; the prefix keeps the object names of the two pages apart. Both pages use the
// same positions, so only one may be active at a time.
BoardPage BuildBoardPage(HomeSceneRanking* r, GameObject* visual, GameObject* rowTemplate, bool tournament) {
    const std::string prefix = tournament ? "Tournament" : "Weekly";
    BoardPage p{};
    p.root = ui::Node(visual, prefix + "Page", BoardAt(0.0f, 0.0f, 0.0f, 0.0f));
    // Chosen once, so that both inner tabs of a page report to the same handler, with 1 for all
    // players and 0 for friends.
    auto method = tournament ? &HomeSceneRanking::onIneerTabClickTournment : &HomeSceneRanking::onIneerTabClickWeekly;
    p.inner[1] = BoardTab(p.root, prefix + "AllTab", BoardAt(-650.0f, 200.0f, 250.0f, 64.0f), "ALL PLAYERS",
                          OnRankingPanel(r, method, 1))
                     ->GetComponent<engine::Image>();
    p.inner[0] = BoardTab(p.root, prefix + "FriendsTab", BoardAt(-390.0f, 200.0f, 250.0f, 64.0f), "FRIENDS",
                          OnRankingPanel(r, method, 0))
                     ->GetComponent<engine::Image>();
    p.global = ui::Node(p.root, prefix + "Global", BoardAt(0.0f, 0.0f, 0.0f, 0.0f));
    // This list is 420 high around -40, the friends list 520 around -90. Both have their upper
    // edge at 170; the shorter one ends at -250 and leaves room for the own-rank row.
    p.globalList = BoardScroll(p.global, prefix + "GlobalContainer", BoardAt(-260.0f, -40.0f, 1100.0f, 420.0f));
    p.own = OwnRankCopy(p.global, rowTemplate, prefix + "OwnRank");
    p.social = ui::Node(p.root, prefix + "Social", BoardAt(0.0f, 0.0f, 0.0f, 0.0f));
    p.socialList = BoardScroll(p.social, prefix + "SocialContainer", BoardAt(-260.0f, -90.0f, 1100.0f, 520.0f));
    // The page starts on all players; both lists lie in the same area and would overlap.
    p.social->SetActive(false);
    return p;
}

// Returns only the value's label, since the caption never changes. The y is relative to the card's
// middle.
engine::Text* RankCardRow(GameObject* card, const std::string& name, const std::string& caption, float y) {
    ui::Label(card, name + "Caption", BoardAt(-100.0f, y, 240.0f, 44.0f), caption, 24, engine::TextAnchor::MiddleLeft,
              kBoardPale);
    return ui::Label(card, name, BoardAt(110.0f, y, 200.0f, 44.0f), "", 28, engine::TextAnchor::MiddleRight,
                     art::kGold);
}

}  // namespace

// Needs r->panel to be set. The template comes first because the pages copy it, and the pages come
// before the loading label, which is drawn over them.
void BuildRankingPanel(HomeSceneRanking* r) {
    GameObject* visual = r->panel;
    GameObject* templates = ui::Node(visual, "RankTemplates", BoardAt(0.0f, 0.0f, 0.0f, 0.0f));
    templates->SetActive(false);
    GameObject* rowTemplate = RankRowTemplate(templates);
    r->rankingElement = rowTemplate;
    // The panel's close button is its "back" button.
    if (engine::Transform* close = visual->transform()->Find("Close")) {
        auto* button = close->gameObject()->GetComponent<engine::Button>();
        engine::ObjectRef<HomeSceneRanking> ref = r;
        // Removes the subscriptions the button already had; otherwise a press would run them as
        // well as the ranking's own "back" handling. If the panel has no child named "Close", this
        // whole step is skipped.
        button->onClick.Clear();
        button->onClick.Subscribe([ref] {
            if (ref) ref->OnRankingBtnClick("back");
        });
    }

    // Index 0 is the bright look and 1 the dark one, in the outer and the inner tabs alike.
    r->TabSprites = {ButtonLook{art::GlossButton(art::kGold), Color::white()},
                     ButtonLook{art::GlossButton(kBoardNavy), Color::white()}};
    r->IneerTabSprites = {ButtonLook{art::GlossButton(Color::Bytes(46, 140, 72)), Color::white()},
                          ButtonLook{art::GlossButton(Color::Bytes(30, 40, 50)), Color::white()}};
    // Index 0 is weekly and 1 tournament, in TabsImage, in the click's argument and in TabsObject
    // below. Reordering one means reordering all three.
    r->TabsImage[0] = BoardTab(visual, "WeeklyTab", BoardAt(-650.0f, 290.0f, 250.0f, 76.0f), "WEEKLY",
                               OnRankingPanel(r, &HomeSceneRanking::onTabClick, 0))
                          ->GetComponent<engine::Image>();
    r->TabsImage[1] = BoardTab(visual, "TournamentTab", BoardAt(-390.0f, 290.0f, 250.0f, 76.0f), "TOURNAMENT",
                               OnRankingPanel(r, &HomeSceneRanking::onTabClick, 1))
                          ->GetComponent<engine::Image>();

    const BoardPage weekly = BuildBoardPage(r, visual, rowTemplate, false);
    const BoardPage tournament = BuildBoardPage(r, visual, rowTemplate, true);
    // The weekly page is the one visible at first.
    tournament.root->SetActive(false);
    r->TabsObject = {weekly.root, tournament.root};
    // Copies the pair of inner tab images, indexed as in the clicks: 0 friends, 1 all players.
    r->WeekelyIneerTabImage = weekly.inner;
    r->TournmentIneerTabimage = tournament.inner;
    r->WGLobalTab = weekly.global;
    r->WSocialTab = weekly.social;
    r->TGLobalTab = tournament.global;
    r->TSocialTab = tournament.social;
    r->WGlobalContainer = weekly.globalList;
    r->WSocialContainer = weekly.socialList;
    r->TGlobalContainer = tournament.globalList;
    r->TSocialContainer = tournament.socialList;
    r->localRank = weekly.own;
    r->Tournmentrank = tournament.own;

    // The week's countdown, on the weekly page.
    GameObject* clock = ui::Node(weekly.root, "WeekCountdown", BoardAt(60.0f, 245.0f, 420.0f, 130.0f));
    ui::Label(clock, "WeekEndsCaption", BoardAt(0.0f, 40.0f, 420.0f, 40.0f), "WEEK ENDS IN", 24,
              engine::TextAnchor::MiddleCenter, kBoardPale);
    // The days are right-aligned and end at -50, next to the hours, which begin at -40. From there
    // the fields and colons touch: hours to 20, colon to 40, minutes to 100, colon to 120, seconds
    // to 180.
    r->dayLeftText = ui::Label(clock, "DaysLeft", BoardAt(-130.0f, -20.0f, 160.0f, 56.0f), "", 34,
                               engine::TextAnchor::MiddleRight, art::kGold);
    r->timeLeftHrText = ui::Label(clock, "HoursLeft", BoardAt(-10.0f, -20.0f, 60.0f, 56.0f), "", 34);
    ui::Label(clock, "ColonHM", BoardAt(30.0f, -20.0f, 20.0f, 56.0f), ":", 34);
    r->timeLeftMinText = ui::Label(clock, "MinutesLeft", BoardAt(70.0f, -20.0f, 60.0f, 56.0f), "", 34);
    ui::Label(clock, "ColonMS", BoardAt(110.0f, -20.0f, 20.0f, 56.0f), ":", 34);
    r->timeLeftSecText = ui::Label(clock, "SecondsLeft", BoardAt(150.0f, -20.0f, 60.0f, 56.0f), "", 34);

    // The loading label over the lists (it catches no touch).
    r->loadingtext = ui::Label(visual, "RankingLoading", BoardAt(-260.0f, -40.0f, 600.0f, 70.0f), "LOADING...", 40,
                               engine::TextAnchor::MiddleCenter, art::kGold)
                         ->gameObject();

    // The player card beside the lists.
    GameObject* card =
        ui::Inset(visual, "PlayerCard", BoardAt(560.0f, -40.0f, 480.0f, 700.0f), Color::Bytes(20, 30, 50))
            ->gameObject();
    engine::Image* ring = ui::Panel(card, "CardRing", BoardAt(0.0f, 240.0f, 184.0f, 184.0f), Color::white());
    ring->sprite = art::Chip(art::kGold);
    // Transparent at first, so only the gold ring is seen until a picture is shown.
    r->OtherPlayerImage = ui::Panel(card, "CardPicture", BoardAt(0.0f, 240.0f, 150.0f, 150.0f), Color(0, 0, 0, 0));
    r->otherplayerRank = ui::Label(card, "CardRank", BoardAt(0.0f, 115.0f, 400.0f, 56.0f), "", 44,
                                   engine::TextAnchor::MiddleCenter, art::kGold);
    r->otherPlayerName = ui::Label(card, "CardName", BoardAt(0.0f, 60.0f, 440.0f, 50.0f), "", 36);
    r->otherPlayerLevel = ui::Label(card, "CardLevel", BoardAt(0.0f, 15.0f, 440.0f, 40.0f), "", 28,
                                    engine::TextAnchor::MiddleCenter, kBoardPale);
    r->otherPlayerBalance = ui::Label(card, "CardBalance", BoardAt(0.0f, -30.0f, 440.0f, 50.0f), "", 36,
                                      engine::TextAnchor::MiddleCenter, art::kGold);
    // The rows go down in steps of 48, from -100 to -292; the last one ends at -314, inside the
    // card's lower edge at -350.
    r->otherRoundsPlayedNo = RankCardRow(card, "CardRounds", "ROUNDS", -100.0f);
    r->otherBetAmount = RankCardRow(card, "CardBets", "TOTAL BETS", -148.0f);
    r->otherWinAmount = RankCardRow(card, "CardWins", "TOTAL WINS", -196.0f);
    r->otherWinRate = RankCardRow(card, "CardWinRate", "WIN RATE", -244.0f);
    r->otherRewardsCompleteNo = RankCardRow(card, "CardRewards", "REWARDS", -292.0f);
}

}  // namespace sicbo::scenes
