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

ui::Place At(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

engine::Button* TabButton(GameObject* parent, const std::string& name, ui::Place place, const std::string& text,
                          std::function<void()> onClick) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), 28);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(kBoardNavy);
    image->type = engine::Image::Type::Sliced;
    button->onClick.Subscribe(std::move(onClick));
    return button;
}

// A call of the panel with a number (a tab's index).
std::function<void()> OnPanel(HomeSceneRanking* panel, void (HomeSceneRanking::*method)(int), int index) {
    engine::ObjectRef<HomeSceneRanking> ref = panel;
    return [ref, method, index] {
        if (ref) (ref.get()->*method)(index);
    };
}

// A scrolling list of rows; its content is the board's row container.
GameObject* BoardList(GameObject* page, const std::string& name, ui::Place place) {
    GameObject* view = ui::Inset(page, name + "View", place, Color::Bytes(10, 40, 24))->gameObject();
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    GameObject* content =
        ui::Node(view, name, {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -12.0f}, {place.size.x - 30.0f, 0.0f}});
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
GameObject* RowTemplate(GameObject* parent) {
    GameObject* row = ui::Node(parent, "RankRow", At(0.0f, 0.0f, 1040.0f, 80.0f));
    auto* element = row->AddComponent<RankElement>();
    engine::Button* bar = ui::Button(row, "RowFrame", At(0.0f, 0.0f, 1040.0f, 80.0f), "", Color::white(), 20);
    auto* barImage = bar->GetComponent<engine::Image>();
    barImage->sprite = art::FramedPanel(art::kFelt, Color::Bytes(120, 100, 50));
    barImage->type = engine::Image::Type::Sliced;
    element->InfoBtn = bar;
    GameObject* frame = bar->gameObject();
    engine::Image* marker = ui::Panel(frame, "Selfselect", At(0.0f, 0.0f, 1040.0f, 80.0f), Color::white());
    marker->sprite = art::FramedPanel(Color(0.3f, 0.25f, 0.05f, 0.6f), art::kGold);
    marker->type = engine::Image::Type::Sliced;
    marker->gameObject()->SetActive(false);
    element->rankBackground = {art::Chip(art::kGold), art::Chip(Color::Bytes(190, 190, 205)),
                               art::Chip(Color::Bytes(176, 110, 50))};
    element->rannkbgobject = ui::Panel(frame, "Medal", At(-470.0f, 0.0f, 64.0f, 64.0f), Color::white());
    element->rannkbgobject->gameObject()->SetActive(false);
    element->playerrank = ui::Label(frame, "Rank", At(-470.0f, 0.0f, 100.0f, 60.0f), "", 30);
    engine::Image* ring = ui::Panel(frame, "PictureRing", At(-380.0f, 0.0f, 70.0f, 70.0f), Color::white());
    ring->sprite = art::Chip(kBoardNavy);
    element->playerimg = ui::Panel(frame, "Picture", At(-380.0f, 0.0f, 58.0f, 58.0f), Color(0, 0, 0, 0));
    element->playername = ui::Label(frame, "Name", At(-170.0f, 0.0f, 320.0f, 60.0f), "", 32,
                                    engine::TextAnchor::MiddleLeft);
    element->playerlevel = ui::Label(frame, "Level", At(120.0f, 0.0f, 240.0f, 60.0f), "", 26,
                                     engine::TextAnchor::MiddleCenter, kBoardPale);
    element->playerbalance = ui::Label(frame, "Balance", At(370.0f, 0.0f, 260.0f, 60.0f), "", 32,
                                       engine::TextAnchor::MiddleRight, art::kGold);
    return row;
}

// A fixed own-rank row of a global page, under its list.
RankElement* OwnRankRow(GameObject* page, GameObject* rowTemplate, const std::string& name) {
    ui::Label(page, name + "Caption", At(-260.0f, -288.0f, 1080.0f, 30.0f), "YOUR RANK", 22,
              engine::TextAnchor::MiddleLeft, art::kGold);
    GameObject* own = engine::Instantiate(rowTemplate, page);
    own->name = name;
    own->SetActive(true);
    own->rectTransform()->anchoredPosition = {-260.0f, -340.0f};
    auto* element = own->GetComponent<RankElement>();
    element->PlayerRank = true;
    return element;
}

// One tab's page: its inner tabs (0 friends, 1 all players), the all-players page with its
// list and own-rank row, the friends page with its list.
struct Page {
    GameObject* root;
    std::array<engine::Image*, 2> inner;
    GameObject *global, *social, *globalList, *socialList;
    RankElement* own;
};

Page BuildPage(HomeSceneRanking* r, GameObject* visual, GameObject* rowTemplate, bool tournament) {
    const std::string prefix = tournament ? "Tournament" : "Weekly";
    Page p{};
    p.root = ui::Node(visual, prefix + "Page", At(0.0f, 0.0f, 0.0f, 0.0f));
    auto method = tournament ? &HomeSceneRanking::onIneerTabClickTournment : &HomeSceneRanking::onIneerTabClickWeekly;
    p.inner[1] = TabButton(p.root, prefix + "AllTab", At(-650.0f, 200.0f, 250.0f, 64.0f), "ALL PLAYERS",
                           OnPanel(r, method, 1))
                     ->GetComponent<engine::Image>();
    p.inner[0] = TabButton(p.root, prefix + "FriendsTab", At(-390.0f, 200.0f, 250.0f, 64.0f), "FRIENDS",
                           OnPanel(r, method, 0))
                     ->GetComponent<engine::Image>();
    p.global = ui::Node(p.root, prefix + "Global", At(0.0f, 0.0f, 0.0f, 0.0f));
    p.globalList = BoardList(p.global, prefix + "GlobalContainer", At(-260.0f, -40.0f, 1100.0f, 420.0f));
    p.own = OwnRankRow(p.global, rowTemplate, prefix + "OwnRank");
    p.social = ui::Node(p.root, prefix + "Social", At(0.0f, 0.0f, 0.0f, 0.0f));
    p.socialList = BoardList(p.social, prefix + "SocialContainer", At(-260.0f, -90.0f, 1100.0f, 520.0f));
    p.social->SetActive(false);
    return p;
}

engine::Text* CardRow(GameObject* card, const std::string& name, const std::string& caption, float y) {
    ui::Label(card, name + "Caption", At(-100.0f, y, 240.0f, 44.0f), caption, 24, engine::TextAnchor::MiddleLeft,
              kBoardPale);
    return ui::Label(card, name, At(110.0f, y, 200.0f, 44.0f), "", 28, engine::TextAnchor::MiddleRight, art::kGold);
}

}  // namespace

void BuildRankingPanel(HomeSceneRanking* r) {
    GameObject* visual = r->panel;
    GameObject* templates = ui::Node(visual, "RankTemplates", At(0.0f, 0.0f, 0.0f, 0.0f));
    templates->SetActive(false);
    GameObject* rowTemplate = RowTemplate(templates);
    r->rankingElement = rowTemplate;

    r->TabSprites = {ButtonLook{art::GlossButton(art::kGold), Color::white()},
                     ButtonLook{art::GlossButton(kBoardNavy), Color::white()}};
    r->IneerTabSprites = {ButtonLook{art::GlossButton(Color::Bytes(46, 140, 72)), Color::white()},
                          ButtonLook{art::GlossButton(Color::Bytes(30, 40, 50)), Color::white()}};
    r->TabsImage[0] = TabButton(visual, "WeeklyTab", At(-650.0f, 290.0f, 250.0f, 76.0f), "WEEKLY",
                                OnPanel(r, &HomeSceneRanking::onTabClick, 0))
                          ->GetComponent<engine::Image>();
    r->TabsImage[1] = TabButton(visual, "TournamentTab", At(-390.0f, 290.0f, 250.0f, 76.0f), "TOURNAMENT",
                                OnPanel(r, &HomeSceneRanking::onTabClick, 1))
                          ->GetComponent<engine::Image>();

    const Page weekly = BuildPage(r, visual, rowTemplate, false);
    const Page tournament = BuildPage(r, visual, rowTemplate, true);
    tournament.root->SetActive(false);
    r->TabsObject = {weekly.root, tournament.root};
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
    GameObject* clock = ui::Node(weekly.root, "WeekCountdown", At(60.0f, 245.0f, 420.0f, 130.0f));
    ui::Label(clock, "WeekEndsCaption", At(0.0f, 40.0f, 420.0f, 40.0f), "WEEK ENDS IN", 24,
              engine::TextAnchor::MiddleCenter, kBoardPale);
    r->dayLeftText = ui::Label(clock, "DaysLeft", At(-130.0f, -20.0f, 160.0f, 56.0f), "", 34,
                               engine::TextAnchor::MiddleRight, art::kGold);
    r->timeLeftHrText = ui::Label(clock, "HoursLeft", At(-10.0f, -20.0f, 60.0f, 56.0f), "", 34);
    ui::Label(clock, "ColonHM", At(30.0f, -20.0f, 20.0f, 56.0f), ":", 34);
    r->timeLeftMinText = ui::Label(clock, "MinutesLeft", At(70.0f, -20.0f, 60.0f, 56.0f), "", 34);
    ui::Label(clock, "ColonMS", At(110.0f, -20.0f, 20.0f, 56.0f), ":", 34);
    r->timeLeftSecText = ui::Label(clock, "SecondsLeft", At(150.0f, -20.0f, 60.0f, 56.0f), "", 34);

    // The loading label over the lists (it catches no touch).
    r->loadingtext =
        ui::Label(visual, "RankingLoading", At(-260.0f, -40.0f, 600.0f, 70.0f), "LOADING...", 40,
                  engine::TextAnchor::MiddleCenter, art::kGold)
            ->gameObject();

    // The player card beside the lists.
    GameObject* card = ui::Inset(visual, "PlayerCard", At(560.0f, -40.0f, 480.0f, 700.0f), Color::Bytes(20, 30, 50))
                           ->gameObject();
    engine::Image* ring = ui::Panel(card, "CardRing", At(0.0f, 240.0f, 184.0f, 184.0f), Color::white());
    ring->sprite = art::Chip(art::kGold);
    r->OtherPlayerImage = ui::Panel(card, "CardPicture", At(0.0f, 240.0f, 150.0f, 150.0f), Color(0, 0, 0, 0));
    r->otherplayerRank = ui::Label(card, "CardRank", At(0.0f, 115.0f, 400.0f, 56.0f), "", 44,
                                   engine::TextAnchor::MiddleCenter, art::kGold);
    r->otherPlayerName = ui::Label(card, "CardName", At(0.0f, 60.0f, 440.0f, 50.0f), "", 36);
    r->otherPlayerLevel = ui::Label(card, "CardLevel", At(0.0f, 15.0f, 440.0f, 40.0f), "", 28,
                                    engine::TextAnchor::MiddleCenter, kBoardPale);
    r->otherPlayerBalance = ui::Label(card, "CardBalance", At(0.0f, -30.0f, 440.0f, 50.0f), "", 36,
                                      engine::TextAnchor::MiddleCenter, art::kGold);
    r->otherRoundsPlayedNo = CardRow(card, "CardRounds", "ROUNDS", -100.0f);
    r->otherBetAmount = CardRow(card, "CardBets", "TOTAL BETS", -148.0f);
    r->otherWinAmount = CardRow(card, "CardWins", "TOTAL WINS", -196.0f);
    r->otherWinRate = CardRow(card, "CardWinRate", "WIN RATE", -244.0f);
    r->otherRewardsCompleteNo = CardRow(card, "CardRewards", "REWARDS", -292.0f);
}

}  // namespace sicbo::scenes
