/*
 * Shows four leaderboards, weekly and tournament, each in a global and a friends form, with a card
 * for one chosen player. Choosing a tab empties its list, notes the awaited board in pending_ and
 * asks the web API; friends boards first fetch the friend list and get their answer through the
 * API hooks. The answers meet in BuildBoard, which checks the data, keeps it in Playerinfo and
 * clones one row per entry. A click on a row, or the first row by itself, fills the card from
 * Playerinfo. Counters such as countdown_ and cardPicture_ make routines and downloads of an
 * earlier state end without effect.
 */
#include "home/home_scene_ranking.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "common/json_record.h"
#include "engine/clock.h"
#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "single/profile_picture.h"
#include "webapi/core_web_api.h"
#include "webapi/text_forms.h"

namespace sicbo {
namespace {

using engine::Color;

// Size limits in bytes that CheckBoard sets on the texts of a row.
constexpr size_t kRankNameBytes = 64, kRankStatsBytes = 1024, kRankSocialIdBytes = 64;

// Accepts 1 to 64 bytes of letters, digits, dot, underscore and hyphen. Ids that pass may later be
// handed to the picture download.
bool RankSocialIdForm(const std::string& id) {
    return !id.empty() && id.size() <= kRankSocialIdBytes && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// A whole number from `low` up (the server writes levels from 1 and balances from 0).
bool RankWholeFrom(const std::string& text, int64_t low) {
    // Text that does not parse fails the test just as a number below the bound does.
    const auto v = webapi::ParseInt64(text);
    return v && *v >= low;
}

// "avatar_id" as a number: empty counts as -1.
int32_t RankAvatarOf(const std::string& text) {
    if (text.empty()) return -1;
    // Unreadable text also gives -1, which RankShowAvatar draws as no picture. For board rows
    // CheckBoard has already limited the number to -2..99, so the narrowing loses nothing.
    const auto v = webapi::ParseInt64(text);
    return v ? static_cast<int32_t>(*v) : -1;
}

std::string RankShort(const std::string& digits) {
    // Text that does not parse is shown as the short form of 0.
    const auto v = webapi::ParseInt64(digits);
    return CSharpExtensions::ToKMBT(v ? *v : 0);
}

// Pads to two digits for the countdown: 7 gives 07, 59 stays 59, and a negative value gives 00.
std::string RankTwo(int64_t v) {
    std::string s = std::to_string(std::max<int64_t>(v, 0));
    return s.size() < 2 ? "0" + s : s;
}

void RankShow(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void RankText(engine::Text* t, const std::string& text) {
    if (t) t->text = text;
}

// The chosen tab takes look 0, the other look 1.
void RankTabLook(const std::array<engine::Image*, 2>& images, const std::array<ButtonLook, 2>& looks, int chosen) {
    for (int i = 0; i < 2; ++i) looks[i == chosen ? 0 : 1].ApplyTo(images[static_cast<size_t>(i)]);
}

// A picture of a row or the card: the social picture (id set, avatar -2), else the built-in
// avatar 0..4, else nothing.
void RankShowAvatar(engine::Image* image, int32_t avatar) {
    if (!image) return;
    const auto* ranking = HomeSceneRanking::instance;
    // The checks accept avatar numbers up to 99, but just 0 to 4 have a picture, and the list is
    // empty while there is no home UI handler. Anything else turns the image fully transparent,
    // since an image without a sprite could still draw its colour.
    if (avatar >= 0 && avatar <= 4 && ranking && static_cast<size_t>(avatar) < ranking->Avatars().size()) {
        image->sprite = ranking->Avatars()[static_cast<size_t>(avatar)];
        image->color = Color::white();
    } else {
        image->sprite = nullptr;
        image->color = Color(0, 0, 0, 0);
    }
}

// An id of 0 counts as no id, as it does in CheckBoard.
bool RankWantsSocialPicture(const std::string& fbID, int32_t avatar) {
    return !fbID.empty() && fbID != "0" && avatar == -2;
}

}  // namespace

// ---- checks and forms ----

namespace ranking {

// Picks one word of a name to fit a row. The added blank guarantees at least one piece, so
// words[0] exists even for an empty name.
std::string ShownName(const std::string& name) {
    // The pieces of the name with a blank after it, split at each blank (empty pieces count).
    const std::string text = name + " ";
    std::vector<std::string> words;
    for (size_t start = 0, at; (at = text.find(' ', start)) != std::string::npos; start = at + 1)
        words.push_back(text.substr(start, at - start));
    // A first word of one or two bytes gives way to a longer second one: Mr Brown shows Brown,
    // Maria Lopez shows Maria, and Al Bo stays Al because Bo is no longer than two. Sizes are
    // bytes, so a short word in a non-Latin script can count as long.
    if (words[0].size() <= 2 && words.size() > 1 && words[1].size() > 2) return words[1];
    return words[0];
}

// Returns the first problem found, or an empty text when the whole board can be shown. One bad row
// refuses the entire board, and rows are counted from 1 in the message.
std::string CheckBoard(const webapi::DashboardHeader& board) {
    if (board.payload.size() > kMaxBoardRows) return "more than " + std::to_string(kMaxBoardRows) + " rows";
    for (size_t i = 0; i < board.payload.size(); ++i) {
        const auto& row = board.payload[i];
        const std::string at = "row " + std::to_string(i + 1) + ": ";
        if (row.username.size() > kRankNameBytes) return at + "name above 64 bytes";
        if (!RankWholeFrom(row.level, 1)) return at + "level is not a whole number from 1";
        if (!RankWholeFrom(row.balance, 0)) return at + "balance is not a whole number from 0";
        // An empty figure is allowed here; BuildBoard shows it as 0.
        if (!row.multibalance.empty() && !RankWholeFrom(row.multibalance, 0))
            return at + "tournament winnings are not a whole number from 0";
        if (!row.avatar_id.empty()) {
            const auto a = webapi::ParseInt64(row.avatar_id);
            if (!a || *a < -2 || *a > 99) return at + "avatar outside -2..99";
        }
        if (!row.userid.empty() && row.userid != "0" && !RankSocialIdForm(row.userid)) return at + "bad social id";
        if (row.userstats.size() > kRankStatsBytes) return at + "statistics above 1024 bytes";
        if (row.id < 0) return at + "negative server id";
    }
    return "";
}

// Builds the JSON array the friends boards are asked with, or returns nothing when the reply does
// not parse. The own id goes last and outside the limit, so the list is never empty and holds at
// most kMaxFriends + 1 ids.
std::optional<std::string> FriendListFor(const std::string& graphReply, const std::string& ownId) {
    auto header = json::FromJson<webapi::Facebookheader>(graphReply);
    if (!header) return std::nullopt;
    json::Json list = json::Json::array();
    for (const auto& f : header->data) {
        if (list.size() >= kMaxFriends) break;
        list.push_back(f.id);
    }
    list.push_back(ownId);
    return list.dump();
}

}  // namespace ranking

// ---- a row ----

void RankElement::OnCloned(const engine::CloneMap& map) {
    // A fresh copy still points at the template's parts. Without this mapping, filling a row would
    // write into the template.
    rannkbgobject = map.MapAs(rannkbgobject);
    playerimg = map.MapAs(playerimg);
    for (engine::Text** t : {&playername, &playerlevel, &playerbalance, &playerrank}) *t = map.MapAs(*t);
    InfoBtn = map.MapAs(InfoBtn);
}

// ClearRows deactivates a row before removing it, so this also cancels an OpenLater still waiting
// in it; otherwise a row of the old list could open the card on the new one.
void RankElement::OnDisable() { StopAllCoroutines(); }

void RankElement::SetBlockInfo(int32_t rank, const std::string& fbID, const std::string& name, const std::string& level,
                               const std::string& balance, int32_t avatarID, bool istounment,
                               const std::string& serverid) {
    // The last argument is the board number that a click passes on to OnPlayerInfoClick: 0 or 2
    // here, 1 or 3 for the friends form below.
    Fill(rank, fbID, name, level, balance, avatarID, serverid, false, istounment ? 2 : 0);
}

void RankElement::SetSocialBlockInfo(int32_t rank, const std::string& fbID, const std::string& name,
                                     const std::string& level, const std::string& balance, int32_t avatarID,
                                     bool istounment, const std::string& serverid) {
    Fill(rank, fbID, name, level, balance, avatarID, serverid, true, istounment ? 3 : 1);
}

// Common to list rows and the player's own row. Where PlayerRank is set, the medal and the opening
// by itself are skipped, and the info button too unless the row is a friends row.
void RankElement::Fill(int32_t rank, const std::string& fbID, const std::string& name, const std::string& level,
                       const std::string& balance, int32_t avatarID, const std::string& serverid, bool social,
                       int type) {
    if (!PlayerRank && rannkbgobject) {
        // Ranks 1 to 3 take rankBackground 0 to 2 and hide the number; from rank 4 on the number
        // shows instead. The test also keeps the index inside the array.
        const bool medal = rank >= 1 && rank <= 3;
        rannkbgobject->gameObject()->SetActive(medal);
        if (medal) rannkbgobject->sprite = rankBackground[static_cast<size_t>(rank - 1)];
        if (playerrank) playerrank->gameObject()->SetActive(!medal);
    }
    // Marks the player's own entry in yellow. The check for an empty id keeps a row without a
    // server id from matching a player who has none either.
    if (!serverid.empty() && serverid == LocalPlayer::serverID) {
        for (engine::Text* t : {playername, playerlevel, playerbalance, playerrank})
            if (t) t->color = Color(1.0f, 1.0f, 0.0f, 1.0f);
    }
    RankText(playerrank, social ? std::to_string(rank) : "#" + std::to_string(rank));
    RankText(playername, ranking::ShownName(name));
    RankText(playerlevel, (social ? "LEVEL " : "LEVEL : ") + level);
    RankText(playerbalance, (social ? "$ " : "$") + RankShort(balance));

    // The row's picture.
    const int request = ++pictureRequest_;
    // The request number rises with each fill, so when a row is filled again before its download
    // ends, the older picture is ignored.
    if (RankWantsSocialPicture(fbID, avatarID)) {
        engine::ObjectRef<RankElement> self = this;
        FetchSocialProfilePicture(fbID, [self, request](std::shared_ptr<engine::Sprite> sprite) {
            // A failed download leaves the picture as it was.
            if (!self || !sprite || self->pictureRequest_ != request || !self->playerimg) return;
            self->playerimg->sprite = sprite;
            self->playerimg->color = Color::white();
        });
    } else {
        RankShowAvatar(playerimg, avatarID);
    }

    if (PlayerRank && !social) return;
    if (InfoBtn) {
        // A row can be filled more than once, and without clearing, one click would then run
        // several handlers.
        InfoBtn->onClick.Clear();
        InfoBtn->onClick.Subscribe([rank, serverid, fbID, type] {
            if (auto* panel = HomeSceneRanking::instance) panel->OnPlayerInfoClick(rank, serverid, fbID, type);
        });
    }
    // The first row opens by itself (only a row on show can: a hidden row's routine would end).
    if (rank == 1 && !PlayerRank && gameObject()->activeInHierarchy())
        StartCoroutine(OpenLater(rank, serverid, fbID, type));
}

// The ids are taken by value because the routine outlives the call that started it.
engine::Routine RankElement::OpenLater(int32_t rank, std::string serverid, std::string fbID, int type) {
    co_await engine::WaitForSeconds{2};
    if (auto* panel = HomeSceneRanking::instance) panel->OnPlayerInfoClick(rank, serverid, fbID, type);
}

// ---- the panel ----

void HomeSceneRanking::Awake() {
    instance = this;
    // The hooks capture no object and look up instance when they are called, so they reach
    // whichever panel is registered then.
    CoreWebAPI::hooks.OnSocialRankeingLeaderBoard = [](const webapi::DashboardHeader& h) {
        if (instance) instance->OnSocialRankeingLeaderBoard(h);
    };
    CoreWebAPI::hooks.OnSocialTournmentRankeingLeaderBoard = [](const webapi::DashboardHeader& h) {
        if (instance) instance->OnSocialTournmentRankeingLeaderBoard(h);
    };
}

void HomeSceneRanking::OnDestroy() {
    // If another panel has taken over, the hooks are its own by now and must stay.
    if (instance != this) return;
    instance = nullptr;
    CoreWebAPI::hooks.OnSocialRankeingLeaderBoard = nullptr;
    CoreWebAPI::hooks.OnSocialTournmentRankeingLeaderBoard = nullptr;
}

void HomeSceneRanking::Update() {
    // The text should show exactly while data is missing, so equal flags mean it is in the wrong
    // state. Comparing first avoids setting it again in each frame.
    if (loadingtext && isActive && loadingtext->activeSelf() == isDataLoaded) loadingtext->SetActive(!isDataLoaded);
}

const std::vector<std::shared_ptr<engine::Sprite>>& HomeSceneRanking::Avatars() const {
    // The function returns a reference, so the empty list has to outlive the call.
    static const std::vector<std::shared_ptr<engine::Sprite>> none;
    auto* home = HomeSceneUIHandler::instance;
    return home ? home->AvtarSprite : none;
}

void HomeSceneRanking::Display() {
    isActive = true;
    isWsocial = true;
    istournment = false;
    isDataLoaded = false;
    // Drops a card picture still on its way from an earlier showing.
    ++cardPicture_;
    HomePanel::Display();
    isActive = true;
    RankShow(loadingtext, true);
    OtherplayerStats = PlayerStatistics{};
    Playerinfo.clear();
    ClearRows(WGlobalContainer);
    // Starts the request for the weekly global board, so the clearing above has to come first.
    onTabClick(0);
    for (engine::Text* t : {timeLeftHrText, timeLeftMinText, timeLeftSecText, dayLeftText}) RankText(t, "");
    // Rank 0 stands in the own row until the answer brings the real one.
    if (localRank && localRank->gameObject()->activeInHierarchy()) FillOwnRank(localRank, 0, false);
}

void HomeSceneRanking::Hide() {
    isActive = false;
    PlayFx("close_button_sound");
    // WeekCountdown compares this number with the one it started with, so raising it ends the
    // running loop at its next turn.
    ++countdown_;
    HomePanel::Hide();
    isActive = false;
}

// Closes the panel as Hide does, but with the ordinary button sound; other names are ignored.
void HomeSceneRanking::OnRankingBtnClick(const std::string& btnName) {
    if (btnName != "back") return;
    PlayFx("buttonclick");
    ++countdown_;
    HomePanel::Hide();
    isActive = false;
}

void HomeSceneRanking::onTabClick(int tabindex) {
    PlayFx("buttonclick");
    if (tabindex != 0 && tabindex != 1) return;
    RankTabLook(TabsImage, TabSprites, tabindex);
    RankShow(TabsObject[0], tabindex == 0);
    RankShow(TabsObject[1], tabindex == 1);
    // FillCard reads this flag to choose between the two balances. Both outer tabs open on their
    // global list, inner index 1.
    istournment = tabindex == 1;
    if (istournment)
        onIneerTabClickTournment(1);
    else
        onIneerTabClickWeekly(1);
}

void HomeSceneRanking::onIneerTabClickWeekly(int index) { InnerTab(false, index); }
void HomeSceneRanking::onIneerTabClickTournment(int index) { InnerTab(true, index); }

// Inner index 1 is the global list and 0 the friends list. Board numbers follow from both choices:
// 0 weekly global, 1 weekly friends, 2 tournament global, 3 tournament friends. Container,
// BuildBoard and the type of a row use the same numbers.
void HomeSceneRanking::InnerTab(bool tournament, int index) {
    ClearCard();
    engine::GameObject* global = tournament ? TGLobalTab : WGLobalTab;
    engine::GameObject* social = tournament ? TSocialTab : WSocialTab;
    const auto& images = tournament ? TournmentIneerTabimage : WeekelyIneerTabImage;
    auto* api = CoreWebAPI::instance;
    if (index == 1) {
        RankShow(global, true);
        RankShow(social, false);
        // The global tab is image 1 of the pair and the friends tab image 0, matching the inner
        // index.
        RankTabLook(images, IneerTabSprites, 1);
        const int board = tournament ? 2 : 0;
        ClearRows(Container(board));
        isDataLoaded = false;
        // Set before the request starts, so that even an immediate answer is accepted. If the same
        // tab is pressed twice, the first answer builds the list and sets pending_ to -1, and the
        // second is then dropped.
        pending_ = board;
        if (!api) return;
        // The request runs on the web API object and can outlast this panel, so its callback holds
        // a checked reference.
        engine::ObjectRef<HomeSceneRanking> self = this;
        auto onReady = [self, tournament](const webapi::DashboardHeader& h) {
            if (!self) return;
            if (tournament)
                self->OnTournmentRankingReady(h);
            else
                self->OnRankingReady(h);
        };
        if (tournament)
            api->StartCoroutine(api->TournmentLeaderboard(onReady));
        else
            api->StartCoroutine(api->UpdateDashboard(onReady));
        return;
    }
    if (index != 0) return;
    // Tested before anything switches: a player who is refused keeps the global list and its
    // awaited answer, although the card has been cleared.
    if (!GameVar::isConneccted || !static_cast<bool>(LocalPlayer::isLoggedIn)) {
        if (auto* fx = GeneralFX::instance) fx->ShowNonDestroyDialog(kNeedSignIn, [] {});
        return;
    }
    RankShow(social, true);
    RankShow(global, false);
    isWsocial = !tournament;
    RankTabLook(images, IneerTabSprites, 0);
    const int board = tournament ? 3 : 1;
    ClearRows(Container(board));
    isDataLoaded = false;
    pending_ = board;
    if (!GetPlayerFriendsData) return;
    engine::ObjectRef<HomeSceneRanking> self = this;
    // isWsocial is read when the reply arrives, so the list goes to the friends board that was
    // chosen last.
    GetPlayerFriendsData([self](const std::string& reply) {
        if (self) self->OnFriendList(self->isWsocial, reply);
    });
}

// Second step of a friends board. The request made here takes no callback; its result comes back
// through the hooks set in Awake.
void HomeSceneRanking::OnFriendList(bool weekly, const std::string& reply) {
    auto list = ranking::FriendListFor(reply, LocalPlayer::facebookID);
    if (!list) {
        GameVar::LogString("friends board: the friend list does not read");
        return;
    }
    auto* api = CoreWebAPI::instance;
    if (!api) return;
    if (weekly)
        api->StartCoroutine(api->GetFaceBookLeaderboard(*list));
    else
        api->StartCoroutine(api->GetTournmentSocialLeaderboard(*list));
}

void HomeSceneRanking::OnRankingReady(const webapi::DashboardHeader& header) { BuildBoard(0, header); }
void HomeSceneRanking::OnTournmentRankingReady(const webapi::DashboardHeader& header) { BuildBoard(2, header); }
void HomeSceneRanking::OnSocialRankeingLeaderBoard(const webapi::DashboardHeader& header) { BuildBoard(1, header); }
void HomeSceneRanking::OnSocialTournmentRankeingLeaderBoard(const webapi::DashboardHeader& header) {
    BuildBoard(3, header);
}

engine::GameObject* HomeSceneRanking::Container(int board) const {
    switch (board) {
        case 0: return WGlobalContainer;
        case 1: return WSocialContainer;
        case 2: return TGlobalContainer;
        case 3: return TSocialContainer;
        default: return nullptr;
    }
}

void HomeSceneRanking::ClearRows(engine::GameObject* container) {
    if (!container) return;
    // A copy, because detaching a row below changes the children of the container.
    const std::vector<engine::Transform*> rows = container->transform()->children();
    for (engine::Transform* row : rows) {
        // Gone from the list at once (its pending opening with it); destroyed at the phase's end.
        row->gameObject()->SetActive(false);
        // Rows are found by position, so old ones must leave at once. Were they still attached,
        // the marker for rank 1 would go to child 0, an old row, instead of the first new one.
        row->SetParent(nullptr);
        engine::Destroy(row->gameObject());
    }
}

void HomeSceneRanking::BuildBoard(int board, const webapi::DashboardHeader& header) {
    // The player has moved to another board since asking, or this board was already built.
    if (board != pending_) {
        GameVar::LogString("board " + std::to_string(board) + ": an answer no longer awaited");
        return;
    }
    // A refused answer changes nothing: the rows, Playerinfo and pending_ stay as they were, and
    // the loading text remains.
    if (const std::string why = ranking::CheckBoard(header); !why.empty()) {
        GameVar::LogString("board " + std::to_string(board) + " refused: " + why);
        return;
    }
    pending_ = -1;
    const bool tournament = board >= 2, social = board == 1 || board == 3;
    // FillCard looks up rank r as entry r - 1 here, so this list and the rows have to be replaced
    // together.
    Playerinfo = header.payload;
    engine::GameObject* container = Container(board);
    ClearRows(container);
    if (board == 0) {
        ++countdown_;  // the countdown of an earlier answer stops
        StartCoroutine(WeekCountdown(header.timeleft));
    }
    if (container && rankingElement) {
        for (size_t i = 0; i < Playerinfo.size(); ++i) {
            const auto& row = Playerinfo[i];
            const auto rank = static_cast<int32_t>(i + 1);
            auto* element = engine::Instantiate(rankingElement, container)->GetComponent<RankElement>();
            if (!element) continue;
            // The row must be active before it is filled, since Fill starts the first row's
            // delayed opening just for a row on show.
            element->gameObject()->SetActive(true);
            const std::string balance =
                tournament ? (row.multibalance.empty() ? std::string("0") : row.multibalance) : row.balance;
            const std::string id = std::to_string(row.id);
            if (social)
                element->SetSocialBlockInfo(rank, row.userid, row.username, row.level, balance,
                                            RankAvatarOf(row.avatar_id), tournament, id);
            else
                element->SetBlockInfo(rank, row.userid, row.username, row.level, balance, RankAvatarOf(row.avatar_id),
                                      tournament, id);
        }
    }
    if (!social) {
        RankElement* own = tournament ? Tournmentrank : localRank;
        // A rank that is not a whole number leaves the own row as it was; the rows still show.
        const auto rank = webapi::ParseInt64(header.message);
        // The bound keeps the narrowing below from changing the number.
        if (rank && *rank >= 0 && *rank <= INT32_MAX)
            FillOwnRank(own, static_cast<int32_t>(*rank), tournament);
        else
            GameVar::LogString("board " + std::to_string(board) + ": the own rank does not read");
    }
    // Update hides the loading text once this is set.
    isDataLoaded = true;
}

void HomeSceneRanking::FillOwnRank(RankElement* row, int32_t rank, bool tournament) {
    if (!row) return;
    // Without a sign-in no social id is passed, so no social picture is fetched for the own row.
    const std::string fb = static_cast<bool>(LocalPlayer::isLoggedIn) ? LocalPlayer::facebookID : std::string();
    const int64_t balance = tournament ? LocalPlayer::tournmentwin.value() : LocalPlayer::balance.value();
    // The empty server id keeps the own row from being coloured yellow.
    row->SetBlockInfo(rank, fb, LocalPlayer::name, std::to_string(LocalPlayer::level.value()), std::to_string(balance),
                      LocalPlayer::avatarindex, tournament, "");
}

// Despite its name, timeleft is read as the start of the week, and the countdown runs to seven
// days after it. The text is taken by value because the routine outlives the caller's header.
engine::Routine HomeSceneRanking::WeekCountdown(std::string timeleft) {
    const int run = countdown_;
    const auto start = engine::ParseDateTime(timeleft);
    if (!start) {
        GameVar::LogString("weekly board: the week's start does not read");
        co_return;
    }
    const engine::DateTime end = *start + std::chrono::days(7);
    // Ends when the panel closes or a newer countdown starts. The remaining time is worked out
    // from the clock on each turn, so late wake-ups do not add up.
    while (run == countdown_ && isActive) {
        // A week already over shows zeros rather than a negative span.
        const int64_t left = std::max<int64_t>((end - engine::Clock::now()).count(), 0);
        // With 93784 seconds left, the four texts read 02 hours, 03 minutes, 04 seconds and 1
        // Days.
        RankText(timeLeftHrText, RankTwo(left / 3600 % 24));
        RankText(timeLeftMinText, RankTwo(left / 60 % 60));
        RankText(timeLeftSecText, RankTwo(left % 60));
        RankText(dayLeftText, std::to_string(left / 86400) + " Days");
        co_await engine::WaitForSeconds{0.5};
    }
}

// Moves the selection marker to the clicked row and refills the card. The type selects just the
// list whose markers change; the card itself comes from the board built last.
void HomeSceneRanking::OnPlayerInfoClick(int32_t Rank, const std::string& serverid, const std::string& Fbid, int type) {
    (void)serverid;
    (void)Fbid;
    if (type < 0 || type > 3) {
        GameVar::LogString("selector type was invalid: " + std::to_string(type));
    } else if (engine::GameObject* container = Container(type)) {
        const auto rows = container->transform()->children();
        for (size_t i = 0; i < rows.size(); ++i) {
            engine::Transform* first = rows[i]->childCount() > 0 ? rows[i]->GetChild(0) : nullptr;
            engine::Transform* marker = first ? first->Find("Selfselect") : nullptr;
            // Ranks count from 1 and children from 0. Setting the marker on all rows also removes
            // it from the one selected before.
            if (marker) marker->gameObject()->SetActive(static_cast<int64_t>(i) == static_cast<int64_t>(Rank) - 1);
        }
    }
    ClearCard();
    FillCard(Rank);
}

void HomeSceneRanking::ClearCard() {
    RankText(otherPlayerName, " ----");
    RankText(otherPlayerLevel, "LEVEL : --");
    RankText(otherPlayerBalance, " $----");
    RankText(otherplayerRank, "#--");
    // Outdates a download or delayed avatar still under way, which would otherwise appear on the
    // emptied card.
    ++cardPicture_;
    if (OtherPlayerImage) {
        OtherPlayerImage->sprite = nullptr;
        OtherPlayerImage->color = Color(0, 0, 0, 0);
    }
    RankText(otherRoundsPlayedNo, " --");
    RankText(otherBetAmount, " $--");
    RankText(otherWinAmount, " $--");
    RankText(otherWinRate, " --%");
    RankText(otherRewardsCompleteNo, "--");
}

void HomeSceneRanking::FillCard(int32_t r) {
    // A rank outside the list, such as the 0 of an own row not yet ranked, leaves the placeholders
    // of ClearCard in place.
    if (r < 1 || static_cast<size_t>(r) > Playerinfo.size()) return;
    const auto& row = Playerinfo[static_cast<size_t>(r - 1)];
    RankText(otherPlayerName, row.username);
    RankText(otherPlayerLevel, row.level);
    RankText(otherPlayerBalance, "$" + RankShort(istournment ? row.multibalance : row.balance));
    RankText(otherplayerRank, "#" + std::to_string(r));
    // Each card starts from an empty record: a figure a row leaves out is that player's 0, not
    // the figure of the row shown before.
    OtherplayerStats = PlayerStatistics{};
    if (!row.userstats.empty()) json::FromJsonOverwrite(row.userstats, OtherplayerStats);
    RankText(otherRoundsPlayedNo, std::to_string(OtherplayerStats.TRoundNo));
    RankText(otherBetAmount, "$" + CSharpExtensions::ToKMBT(OtherplayerStats.TBetAmt));
    RankText(otherWinAmount, "$" + CSharpExtensions::ToKMBT(OtherplayerStats.TwinAmt));
    RankText(otherWinRate, OtherplayerStats.Winrate + "%");
    RankText(otherRewardsCompleteNo, std::to_string(OtherplayerStats.RewardNo));

    // ClearCard and this line both raise the number. If one click ends at 9, the next ends at 11,
    // and a picture still carrying 9 is ignored.
    const int request = ++cardPicture_;
    const int32_t avatar = RankAvatarOf(row.avatar_id);
    if (RankWantsSocialPicture(row.userid, avatar)) {
        engine::ObjectRef<HomeSceneRanking> self = this;
        FetchSocialProfilePicture(row.userid, [self, request](std::shared_ptr<engine::Sprite> sprite) {
            // A failed download leaves the image transparent, as ClearCard made it.
            if (!self || !sprite || self->cardPicture_ != request || !self->OtherPlayerImage) return;
            self->OtherPlayerImage->sprite = sprite;
            self->OtherPlayerImage->color = Color::white();
        });
    } else {
        StartCoroutine(CardPictureLater(request, avatar));
    }
}

engine::Routine HomeSceneRanking::CardPictureLater(int request, int32_t avatar) {
    co_await engine::WaitForSeconds{1.5};
    // Another row may have been chosen during the wait of 1.5 s, and its picture must not be
    // replaced by this one.
    if (request == cardPicture_) RankShowAvatar(OtherPlayerImage, avatar);
}

}  // namespace sicbo
