// The rankings and the sign-out as a player meets them, through the desktop loop's own turn
// (real SDL clicks on the window): the web API and the social network run in this process on
// loopback, with accounts of four players, two of them the player's friends on the network.
// A stand-in web API serves broken board answers, which the panel refuses.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "common/json_record.h"
#include "common/settings.h"
#include "engine/clock.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "game_run.h"
#include "home/home_scene_ranking.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "scenes/scene_builders.h"
#include "server/api/api_server.h"
#include "server/api/http_fetch.h"
#include "server/api/http_server.h"
#include "server/api/social_check.h"
#include "server/social/social_service.h"
#include "server/social/social_store.h"
#include "social/core_facebook.h"
#include "tests/social/social_servers.h"
#include "webapi/core_web_api.h"
#include "webapi/records.h"

namespace sicbo::testing {
namespace {

namespace fs = std::filesystem;

engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }

// A missing object and a hidden one both give false, so EXPECT_FALSE(Showing(...)) also passes for
// a name that no longer exists in the scene.
bool Showing(const std::string& name) {
    auto* go = Find(name);
    return go && go->activeInHierarchy();
}

// The rows of a board's container, in order.
std::vector<engine::GameObject*> Rows(const std::string& container) {
    // A missing container gives an empty list, the same as a container without rows. The pointers
    // are the scene's own objects, so the tests fetch the list anew whenever they turn to another
    // board.
    std::vector<engine::GameObject*> rows;
    if (auto* c = Find(container))
        for (engine::Transform* t : c->transform()->children()) rows.push_back(t->gameObject());
    return rows;
}

engine::Text* LabelOf(engine::GameObject* row, const std::string& child) {
    engine::Transform* t = row ? row->transform()->Find("RowFrame/" + child) : nullptr;
    return t ? t->gameObject()->GetComponent<engine::Text>() : nullptr;
}

std::string TextOf(engine::GameObject* row, const std::string& child) {
    auto* t = LabelOf(row, child);
    return t ? t->text : "<none>";
}

// The whole chain of parents counts: a child that is switched on under a hidden row is not
// showing.
bool ChildShowing(engine::GameObject* row, const std::string& child) {
    engine::Transform* t = row ? row->transform()->Find("RowFrame/" + child) : nullptr;
    return t && t->gameObject()->activeInHierarchy();
}

// Looks the label up by name over the scene, for the countdown and the card; TextOf is for labels
// that repeat in each row.
std::string Label(const std::string& name) {
    auto* go = Find(name);
    auto* t = go ? go->GetComponent<engine::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// The window point of an object's centre (a row's frame is its button).
std::optional<glm::vec2> PointOf(engine::GameObject* go) {
    // Hidden objects give no point, so a click can't be aimed at something the player would not
    // see.
    if (!go || !go->activeInHierarchy() || !go->rectTransform()) return std::nullopt;
    const glm::vec2 c = go->rectTransform()->ScreenCenter();
    // The centre is measured from the bottom of the screen and window points from the top, so y is
    // turned over: in a window 720 high, a centre at 700 becomes 20.
    return glm::vec2(c.x, static_cast<float>(engine::Screen::height) - c.y);
}

// The expected amounts go through the program's own shortening, so the tests compare which figure
// is shown and do not check the shortening itself.
std::string Money(int64_t v) { return CSharpExtensions::ToKMBT(v); }

// Join makes a player on both servers, StartSignedInAs writes that player into the profile the
// game starts with, and the click helpers then work the window. StartServers has to run before any
// of these, because they reach the servers through social_ and api_.
class WindowRankings : public GameRun {
public:
    // What one player has on the boards. The tournament figure is uploaded as multibalance, and
    // stats is a JSON text of its own, empty for a player without any.
    struct Figures {
        std::string name;
        int64_t balance, tournament;
        int level, avatar;
        std::string stats;
    };

protected:
    // The identity of one player on two servers: id and key belong to the web API, socialId and
    // token to the social network. The key authorizes calls, the token proves the social user when
    // the accounts are linked.
    struct Account {
        int64_t id = 0;
        std::string key, socialId, token;
    };
    void StartServers() {
        servers_.Start(folder / "servers");
        // A fatal assertion leaves only the function it stands in, so a failed start has to be
        // looked for here before the server pointers are used.
        if (::testing::Test::HasFatalFailure()) return;
        social_ = servers_.social.get();
        api_ = servers_.api.get();
        UseSocialNetwork(social_->baseUrl());
    }
    // The base must end in a slash, since the paths are appended to it as they are. The settings
    // are global, so they have to be in place before the game starts.
    static void UseSocialNetwork(const std::string& base) {
        Settings& s = Settings::Global();
        s.Set("social.graphUrl", base);
        s.Set("social.authorizeUrl", base + "oauth/authorize");
        s.Set("social.tokenUrl", base + "oauth/access_token");
        s.Set("social.browser", "false");
    }
    void TearDown() override {
        // The base fixture's teardown comes first, so that the servers are still running while it
        // does its work.
        GameRun::TearDown();
        servers_.Stop();
        if (stand_) stand_->Stop();
        // The settings outlive the test, so social.graphUrl must not keep the address of a server
        // that has been stopped.
        Settings::Global().Set("social.graphUrl", "http://127.0.0.1:8091/");
    }

    // The path is relative, without a leading slash: it is joined straight to the base address. An
    // empty key sends no Authorization header and an empty body no Content-Type. The header list
    // is a copy, so the additions do not reach the caller.
    server::FetchResult Call(const std::string& method, const std::string& path, const std::string& body,
                             const std::string& key, server::HeaderList headers = {}) {
        if (!key.empty()) headers.emplace_back("Authorization", "Bearer " + key);
        if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
        return server::Fetch(method, api_->baseUrl() + path, body, headers);
    }
    // A user of the social network with an account of the web API linked to it, its figures
    // uploaded as a session.
    Account Join(const Figures& f) {
        // ASSERT macros need a function that returns void, so failures here are EXPECTs followed
        // by an early return of the account as far as it got.
        Account a;
        auto user = social_->store().CreateUser(f.name, "", 1);
        EXPECT_TRUE(user);
        if (!user) return a;
        // Outside its store the user goes by the public id; Befriend has to find the store's own
        // id again by name.
        a.socialId = server::social::PublicId(user->id);
        a.token = social_->service().IssueToken(user->id);
        // The account starts as a plain guest. The id and key in this answer are what the link and
        // the upload below are made with, so the order of the three calls is fixed.
        auto reg = json::FromJson<webapi::UserRegistrationHeader>(
            Call("POST", "usercreate", R"({"username":"Guest","appid":"7"})", "").body);
        EXPECT_TRUE(reg && reg->success);
        if (!reg) return a;
        a.id = reg->payload.id;
        a.key = reg->payload.apikey;
        // The link carries both proofs: the account's key as the bearer and the social token in
        // its own header.
        auto link = Call("GET", "userfblogin/7/" + a.socialId, "", a.key, {{"X-Social-Token", a.token}});
        EXPECT_EQ(link.status, 200) << link.body;
        // The figures travel as decimal text; userid alone is a number, so the social id has to
        // consist of digits or stoll throws.
        webapi::UserSession s;
        s.username = f.name;
        s.balance = std::to_string(f.balance);
        s.multibalance = std::to_string(f.tournament);
        s.level = std::to_string(f.level);
        s.appid = "7";
        s.platform = "ANDROID";
        s.avatar_id = std::to_string(f.avatar);
        s.userstats = f.stats;
        s.userid = std::stoll(a.socialId);
        auto up = Call("PATCH", "usersession/" + std::to_string(a.id), json::ToJson(s), a.key);
        EXPECT_EQ(up.status, 200) << up.body;
        return a;
    }
    // Both accounts must already be in named_, and under different names, because the store's
    // users are looked up by the names kept there.
    void Befriend(const Account& a, const Account& b) {
        auto ua = social_->store().UserNamed(NameOf(a)), ub = social_->store().UserNamed(NameOf(b));
        ASSERT_TRUE(ua && ub);
        ASSERT_TRUE(social_->store().Befriend(ua->id, ub->id));
    }
    std::string NameOf(const Account& a) const {
        for (const auto& [name, acc] : named_)
            if (acc.id == a.id) return name;
        return "";
    }

    // The game signed in as `a` (a profile of an earlier sign-in on this device).
    void StartSignedInAs(const Account& a, const Figures& f, const std::function<void()>& more = nullptr) {
        // The callback fills the profile, and holds copies of the account and figures so it does
        // not depend on the caller's variables.
        StartGame(api_->baseUrl(),
                  [a, f, more] {
                      LocalPlayer::serverID = std::to_string(a.id);
                      LocalPlayer::facebookID = a.socialId;
                      LocalPlayer::isLoggedIn = true;
                      LocalPlayer::fbIDonserve = true;
                      LocalPlayer::name = f.name;
                      LocalPlayer::balance = f.balance;
                      LocalPlayer::tournmentwin = f.tournament;
                      LocalPlayer::level = f.level;
                      LocalPlayer::avatarindex = f.avatar;
                      // Runs after the figures and before the save, so a test can add to or
                      // replace them and still have its values in the profile.
                      if (more) more();
                      LocalPlayer::SaveLocalPlayer();
                      // The account key and the social token are not part of LocalPlayer; they are
                      // stored under the preference names that CoreWebAPI and CoreFacebook
                      // declare.
                      engine::PlayerPrefs::SetString(CoreWebAPI::kAccountKeyPref, a.key);
                      engine::PlayerPrefs::SetString(CoreFacebook::kAccessTokenPref, a.token);
                      engine::PlayerPrefs::Save();
                  },
                  {1280, 720});
    }
    void AtHomeOnline() {
        ASSERT_TRUE(FramesUntil(
            [] { return engine::SceneManager::GetActiveScene().name == scenes::kHomeScene && GameVar::isConneccted; },
            30.0))
            << "the home scene did not open online";
    }
    // The click is only queued by PushClick; the frame after it handles it, so a test can check
    // the effect on its next line.
    void Click(const std::string& button) {
        auto p = ButtonWindowPoint(button);
        ASSERT_TRUE(p.has_value()) << button << " is not showing";
        PushClick(*p);
        ASSERT_TRUE(Frame());
    }
    void ClickRow(engine::GameObject* row) {
        engine::Transform* frame = row ? row->transform()->Find("RowFrame") : nullptr;
        auto p = PointOf(frame ? frame->gameObject() : nullptr);
        ASSERT_TRUE(p.has_value()) << "the row is not showing";
        PushClick(*p);
        ASSERT_TRUE(Frame());
    }
    // A game second is 40 frames here, so Wait(1.5) runs 60 frames; a remaining part of a frame is
    // dropped.
    void Wait(double gameSeconds) {
        for (int i = 0; i < static_cast<int>(gameSeconds * 40); ++i) ASSERT_TRUE(Frame());
    }
    // The count has to match exactly and the loading sign has to be gone, so a board with a row
    // too many times out just like one with a row too few.
    bool UntilRows(const std::string& container, size_t n) {
        return FramesUntil([&] { return Rows(container).size() == n && !Showing("RankingLoading"); }, 30.0);
    }
    // Pictures are written only when SICBO_E2E_SHOTS names a folder; otherwise this does nothing.
    void KeepScreenshot(const std::string& name) {
        const char* dir = std::getenv("SICBO_E2E_SHOTS");
        if (dir && *dir) fe->Screenshot().WritePng((fs::path(dir) / (name + ".png")).string());
    }

    SocialServers servers_;
    // social_ and api_ point into servers_, which owns the servers. They are null until
    // StartServers and must not be used after the servers stop.
    server::social::SocialServer* social_ = nullptr;
    server::ApiServer* api_ = nullptr;
    std::unique_ptr<server::HttpServer> stand_;
    // Kept in the order of joining, because the tests pick accounts out by index.
    std::vector<std::pair<std::string, Account>> named_;
};

// The four players of the boards: Dan (not a friend), Bo and Cid (friends) and Ann (the player).
const WindowRankings::Figures kDan{"Dan Morrow", 900000, 0,
                                   12,           3,      R"({"TRoundNo":40,"TBetAmt":120000,"Winrate":"48"})"};
// Second by balance but first by winnings, so the weekly and tournament boards cannot pass with
// each other's order. The stats leave out TBetAmt, which Dan's have, for the check that the card
// does not carry it over.
const WindowRankings::Figures kBo{"Bo Kendrick", 500000, 2500000, 8, -2, R"({"TRoundNo":7,"RewardNo":2})"};
const WindowRankings::Figures kCid{"Cid", 20000, 40000, 3, 1, ""};
// Last by balance yet ahead of Dan's 0 in winnings: rank 4 on the weekly board and rank 3 on the
// tournament board.
const WindowRankings::Figures kAnn{"Ann Lee", 10000, 7000, 2, 0, ""};

TEST_F(WindowRankings, TheBoardsShowTheRanksOfAllPlayersAndOfFriends) {
    StartServers();
    // Joined in the order Dan, Bo, Cid, Ann, which the indices on the next line rely on.
    for (const auto* f : {&kDan, &kBo, &kCid, &kAnn}) named_.emplace_back(f->name, Join(*f));
    const Account bo = named_[1].second, cid = named_[2].second, ann = named_[3].second;
    Befriend(ann, bo);
    Befriend(ann, cid);
    StartSignedInAs(ann, kAnn);
    // A skip inside StartGame returns only from StartGame, so the test has to stop itself here.
    if (IsSkipped()) return;
    AtHomeOnline();

    // The week's start as the server counts it: the clock goes to an hour before the week ends.
    auto week = json::FromJson<webapi::DashboardHeader>(
        Call("GET", "userleaderboard/7/" + std::to_string(ann.id), "", "").body);
    // The week's start comes in the field called timeleft, and this board is read without an
    // account key.
    ASSERT_TRUE(week);
    auto start = engine::ParseDateTime(week->timeleft);
    ASSERT_TRUE(start) << week->timeleft;
    // 6 days and 23 hours are 167 of the week's 168 hours, which leaves the one hour the countdown
    // is checked against. The clock is set before the panel opens, so the panel sees this time
    // from the start.
    harness->clock().Set(*start + std::chrono::days(6) + std::chrono::hours(23));

    Click("RankingButton");
    ASSERT_TRUE(Showing("RankingPanel"));
    ASSERT_TRUE(UntilRows("WeeklyGlobalContainer", 4)) << Rows("WeeklyGlobalContainer").size() << " rows";
    auto rows = Rows("WeeklyGlobalContainer");
    // The shown name is a name's first word, or its second when the first is short.
    const struct {
        // In order of balance: 900000, 500000, 20000, 10000. "Bo" with two letters gives way to
        // "Kendrick", while "Cid" and "Ann" with three are kept.
        const char* shown;
        const Figures* f;
    } weekly[] = {{"Dan", &kDan}, {"Kendrick", &kBo}, {"Cid", &kCid}, {"Ann", &kAnn}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(weekly[i].shown);
        EXPECT_EQ(TextOf(rows[i], "Name"), weekly[i].shown);
        EXPECT_EQ(TextOf(rows[i], "Level"), "LEVEL : " + std::to_string(weekly[i].f->level));
        EXPECT_EQ(TextOf(rows[i], "Balance"), "$" + Money(weekly[i].f->balance));
        // A row shows either a medal or its rank number: indices 0 to 2 have the medal, index 3
        // the text "#4".
        EXPECT_EQ(ChildShowing(rows[i], "Medal"), i < 3) << "medals on ranks 1 to 3";
        EXPECT_EQ(ChildShowing(rows[i], "Rank"), i >= 3);
    }
    EXPECT_EQ(TextOf(rows[3], "Rank"), "#4");
    const auto yellow = engine::Color(1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(LabelOf(rows[3], "Name")->color, yellow) << "the player's own row";
    // Without this, a board that painted every name yellow would pass the check above.
    EXPECT_NE(LabelOf(rows[0], "Name")->color, yellow);
    // The player's own row is a separate object beside the list and is filled on its own, so it is
    // checked apart from rows[3].
    auto* own = Find("WeeklyOwnRank");
    EXPECT_EQ(TextOf(own, "Rank"), "#4");
    EXPECT_EQ(TextOf(own, "Name"), "Ann");
    EXPECT_EQ(TextOf(own, "Balance"), "$" + Money(kAnn.balance));

    // An hour left, counted down in the panel.
    EXPECT_EQ(Label("DaysLeft"), "0 Days");
    EXPECT_EQ(Label("HoursLeft"), "01");
    EXPECT_EQ(Label("MinutesLeft"), "00");
    EXPECT_EQ(Label("SecondsLeft"), "00");
    // From 3600 seconds, 1.5 seconds later leaves 3598.5. Whether that reads 59:58 or 59:59
    // depends on where the ticks fall, so both are accepted.
    Wait(1.5);
    EXPECT_EQ(Label("DaysLeft"), "0 Days");
    EXPECT_EQ(Label("HoursLeft"), "00");
    EXPECT_EQ(Label("MinutesLeft"), "59");
    const std::string seconds = Label("SecondsLeft");
    EXPECT_TRUE(seconds == "58" || seconds == "59") << seconds;
    Wait(1.0);
    EXPECT_NE(Label("SecondsLeft"), seconds) << "the seconds run down";

    // Two seconds after the list, the card shows rank 1; a click shows another row.
    ASSERT_TRUE(FramesUntil([] { return Label("CardRank") == "#1"; }, 20.0)) << Label("CardRank");
    // The card shows the full name, where the rows show one word of it.
    EXPECT_EQ(Label("CardName"), kDan.name);
    EXPECT_EQ(Label("CardBalance"), "$" + Money(kDan.balance));
    EXPECT_EQ(Label("CardRounds"), "40");
    EXPECT_EQ(Label("CardWinRate"), "48%");
    ClickRow(rows[1]);
    EXPECT_EQ(Label("CardName"), kBo.name);
    EXPECT_EQ(Label("CardRank"), "#2");
    EXPECT_EQ(Label("CardLevel"), "8");
    EXPECT_EQ(Label("CardRounds"), "7");
    // Dan's card was filled first, with bets of 120000; a field that is missing from Bo's stats
    // must be reset and not left standing.
    EXPECT_EQ(Label("CardBets"), "$0") << "a figure Bo's row leaves out is not Dan's";
    EXPECT_EQ(Label("CardRewards"), "2");
    EXPECT_TRUE(ChildShowing(rows[1], "Selfselect"));
    EXPECT_FALSE(ChildShowing(rows[0], "Selfselect"));
    // Bo shows the social network's picture (avatar -2), Cid the built-in avatar 1.
    ASSERT_TRUE(FramesUntil(
        [&] {
            // The picture arrives some frames after the row, so its sprite is waited for.
            auto* t = rows[1]->transform()->Find("RowFrame/Picture");
            return t && t->gameObject()->GetComponent<engine::Image>()->sprite != nullptr;
        },
        20.0))
        << "no social picture on Bo's row";
    auto* cidPicture = rows[2]->transform()->Find("RowFrame/Picture")->gameObject()->GetComponent<engine::Image>();
    ASSERT_TRUE(HomeSceneUIHandler::instance && HomeSceneUIHandler::instance->AvtarSprite.size() > 1);
    // Compares the sprite objects themselves; the size check above keeps index 1 within the list.
    EXPECT_EQ(cidPicture->sprite, HomeSceneUIHandler::instance->AvtarSprite[1]);
    Wait(1.0);
    KeepScreenshot("rankings");

    // The friends board: exactly the friends and the player, by balance.
    Click("WeeklyFriendsTab");
    ASSERT_TRUE(UntilRows("WeeklySocialContainer", 3));
    rows = Rows("WeeklySocialContainer");
    // Dan, the richest, is left out, and the rest keep the order of their balances: 500000, 20000,
    // 10000.
    const char* friends[] = {"Kendrick", "Cid", "Ann"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(TextOf(rows[i], "Name"), friends[i]);
        // Rows of the friends board write the rank as a plain number for every place, "LEVEL 8"
        // without a colon and a space after the dollar sign; the board of all players has "#4",
        // "LEVEL : 8" and "$".
        EXPECT_EQ(TextOf(rows[i], "Rank"), std::to_string(i + 1));
    }
    EXPECT_EQ(TextOf(rows[0], "Level"), "LEVEL 8");
    EXPECT_EQ(TextOf(rows[0], "Balance"), "$ " + Money(kBo.balance));
    KeepScreenshot("rankings-friends");

    // The tournament boards rank by tournament winnings.
    Click("TournamentTab");
    ASSERT_TRUE(UntilRows("TournamentGlobalContainer", 4));
    rows = Rows("TournamentGlobalContainer");
    // By winnings: 2500000, 40000, 7000, 0, so Dan drops from first to last.
    const char* byWinnings[] = {"Kendrick", "Cid", "Ann", "Dan"};
    const int64_t winnings[] = {kBo.tournament, kCid.tournament, kAnn.tournament, kDan.tournament};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(TextOf(rows[i], "Name"), byWinnings[i]);
        EXPECT_EQ(TextOf(rows[i], "Balance"), "$" + Money(winnings[i]));
    }
    auto* ownTour = Find("TournamentOwnRank");
    EXPECT_EQ(TextOf(ownTour, "Rank"), "#3");
    EXPECT_EQ(TextOf(ownTour, "Balance"), "$" + Money(kAnn.tournament));
    EXPECT_FALSE(Showing("WeekCountdown")) << "the countdown belongs to the weekly page";
    ASSERT_TRUE(FramesUntil([] { return Label("CardRank") == "#1"; }, 20.0));
    // Bo's balance is 500000 and his winnings 2500000, so the amount tells which of the two the
    // card took.
    EXPECT_EQ(Label("CardBalance"), "$" + Money(kBo.tournament)) << "the tournament tab's card shows winnings";
    Click("TournamentFriendsTab");
    ASSERT_TRUE(UntilRows("TournamentSocialContainer", 3));
    rows = Rows("TournamentSocialContainer");
    // The same three names serve again because the friends' winnings, 2500000, 40000 and 7000,
    // give the same order as their balances.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(TextOf(rows[i], "Name"), friends[i]);

    // The back key closes the panel and asks nothing.
    PushKey(SDLK_ESCAPE);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Showing("RankingPanel"));
    // A back key that went on to the scene behind would leave a question with a Yes button.
    EXPECT_FALSE(ButtonWindowPoint("Yes").has_value());

    // The tournament panel's standings are the rankings' tournament board.
    Click("TournmentButton");
    Click("StandingsButton");
    ASSERT_TRUE(Showing("RankingPanel"));
    ASSERT_TRUE(UntilRows("TournamentGlobalContainer", 4));
    EXPECT_TRUE(Showing("TournamentGlobal"));
    EXPECT_EQ(TextOf(Rows("TournamentGlobalContainer")[0], "Name"), "Kendrick");
    // The panel's own close button.
    auto* close = Find("RankingPanel")->transform()->Find("Close")->gameObject();
    // The button was looked up under the panel and not by name over the scene, so a Close of
    // another panel cannot be hit instead.
    auto at = PointOf(close);
    ASSERT_TRUE(at.has_value());
    PushClick(*at);
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(Showing("RankingPanel"));
    EXPECT_FALSE(HomeSceneRanking::instance->isActive);
    EXPECT_TRUE(Showing("TournamentPanel")) << "the tournaments stay open behind it";
}

// A stand-in web API whose weekly board answers what the test puts there; the panel refuses
// every answer a board cannot be, shows nothing of it, and shows the next good one.
TEST_F(WindowRankings, BrokenBoardAnswersAreRefusedAndTheNextGoodOneShows) {
    // The server's threads read the board text while the test replaces it, so both sides take this
    // lock; the counter is atomic because the test polls it without the lock.
    std::mutex lock;
    std::string board;
    std::atomic<int> asked{0};
    server::HttpServerOptions o;
    o.threads = 2;
    stand_ = std::make_unique<server::HttpServer>(o, [&](const server::HttpRequest& r) {
        server::HttpResponse answer;
        if (r.target == "/health") {
            answer.body = "{}";
        } else if (r.target.rfind("/userleaderboard/7/", 0) == 0) {
            std::lock_guard<std::mutex> hold(lock);
            answer.body = board;
            // Counted after the text has been copied, so a higher count means an answer was
            // already made from the board of that moment.
            ++asked;
        } else {
            // All other paths, usercreate among them, get a 404, so this server hands out no
            // account.
            answer.status = 404;
            answer.body = R"({"message":"no such path","success":false})";
        }
        return answer;
    });
    std::string error;
    ASSERT_TRUE(stand_->Start(&error)) << error;
    StartGame("http://127.0.0.1:" + std::to_string(stand_->port()) + "/", nullptr, {1280, 720});
    if (IsSkipped()) return;
    AtHomeOnline();

    // The figures are passed as text, which lets a case send "12abc" or a number too long for 64
    // bits.
    auto row = [](const std::string& name, const std::string& level, const std::string& balance,
                  const std::string& avatar, const std::string& userid) {
        json::Json r = json::Json::object();
        r["username"] = name;
        r["level"] = level;
        r["balance"] = balance;
        r["multibalance"] = "0";
        r["avatar_id"] = avatar;
        r["userid"] = userid;
        r["id"] = 5;
        return r;
    };
    // The message carries the player's own rank: "2" reads as one, while the "second" used further
    // down does not.
    auto answer = [](std::vector<json::Json> rows, const std::string& message = "2") {
        json::Json a = json::Json::object();
        a["message"] = message;
        a["payload"] = rows;
        a["success"] = true;
        a["timeleft"] = "2024-04-29 00:00:00";
        return a;
    };
    const json::Json good = row("Mia Stone", "4", "25000", "1", "");
    // The brackets balance, 200 opened and 200 closed, so this is valid JSON and only its depth is
    // wrong.
    std::string deep(200, '[');
    deep += std::string(200, ']');
    json::Json huge = answer({good});
    // The padding alone fills the limit, so the whole answer is over it although its single row is
    // good.
    huge["padding"] = std::string(CoreWebAPI::kMaxBoardReplyBytes, 'x');
    // Each case breaks one thing in an otherwise acceptable answer, close to the limit where there
    // is one: one row more than kMaxBoardRows, a name of 65 bytes against 64. The "12abc" case
    // puts a good row first, which shows that one bad row refuses the whole answer.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"not JSON", "{\"payload\": [{\"username\": "},
        {"nested deeper than any answer", deep},
        {"more rows than a board holds", answer(std::vector<json::Json>(ranking::kMaxBoardRows + 1, good)).dump()},
        {"a balance that is not a number", answer({good, row("Rex", "3", "12abc", "1", "")}).dump()},
        {"a balance beyond 64 bits", answer({row("Rex", "3", "99999999999999999999", "1", "")}).dump()},
        {"a level of 0", answer({row("Rex", "0", "100", "1", "")}).dump()},
        {"a name above 64 bytes", answer({row(std::string(65, 'n'), "3", "100", "1", "")}).dump()},
        {"an avatar out of range", answer({row("Rex", "3", "100", "500", "")}).dump()},
        {"a social id that is a path", answer({row("Rex", "3", "100", "-2", "../../me")}).dump()},
        {"an answer larger than a board", huge.dump()},
    };
    Click("RankingButton");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> hold(lock);
            board = c.body;
        }
        // Read after the new text is in place and before the click, so a rise proves that this
        // case's answer was served.
        const int before = asked;
        Click("WeeklyAllTab");
        ASSERT_TRUE(FramesUntil([&] { return asked > before; }, 10.0)) << "the board was not asked for";
        // The request has been answered but the reply still has to reach the panel; these 40
        // frames give it time, otherwise the empty board below would prove nothing.
        Wait(1.0);
        EXPECT_TRUE(Rows("WeeklyGlobalContainer").empty()) << "nothing of a refused answer shows";
        EXPECT_TRUE(Showing("RankingLoading")) << "the board stays loading";
        EXPECT_EQ(TextOf(Find("WeeklyOwnRank"), "Rank"), "#0") << "the own row keeps the player's own data";
    }

    // A good board whose own rank does not read: its rows show, the own row stays as it was.
    {
        std::lock_guard<std::mutex> hold(lock);
        board = answer({good, row("Ty", "2", "900", "-1", "0")}, "second").dump();
    }
    Click("WeeklyAllTab");
    // The same tab after a run of refusals: they must not keep a later good answer from showing.
    ASSERT_TRUE(UntilRows("WeeklyGlobalContainer", 2));
    EXPECT_EQ(TextOf(Rows("WeeklyGlobalContainer")[0], "Name"), "Mia");
    EXPECT_EQ(TextOf(Find("WeeklyOwnRank"), "Rank"), "#0");

    // The friends board needs the social sign-in: the dialog says so and the board stays.
    Click("WeeklyFriendsTab");
    ASSERT_TRUE(FramesUntil(
        [] {
            // The dialog is recognised by its text among all the scene's labels, and only while
            // active, since a hidden one may hold the same words.
            for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
                if (t->text == HomeSceneRanking::kNeedSignIn && t->gameObject()->activeInHierarchy()) return true;
            return false;
        },
        20.0))
        << "no sign-in dialog";
    // The page must not change before the sign-in, so the board of all players is still the one in
    // view.
    EXPECT_TRUE(Showing("WeeklyGlobal"));
    EXPECT_FALSE(Showing("WeeklySocial"));
    Click("Ok");
    EXPECT_FALSE(ButtonWindowPoint("Ok").has_value());
}

// Signing out from the settings: the server account gets the last figures, the device keeps
// its retention values and nothing else, and a new guest account is registered.
TEST_F(WindowRankings, SigningOutInTheSettingsStartsAFreshGuestAndKeepsTheTimers) {
    StartServers();
    named_.emplace_back(kAnn.name, Join(kAnn));
    const Account ann = named_[0].second;
    // Three different times, so that a value kept under the wrong name would be noticed.
    const std::string bonus = "2024-04-30 09:00:00", spin = "2024-04-30 08:00:00", mystery = "2024-05-01 12:00:00";
    // The balance and level differ from the ones Join uploaded, 123456 against 10000, so the
    // server can hold the new balance at the end only if the game sent it.
    StartSignedInAs(ann, Figures{"Ann Lee", 123456, 7000, 5, -2, ""}, [&] {
        LocalPlayer::lastBouns = bonus;
        LocalPlayer::spinwheeltime = spin;
        LocalPlayer::mystrytime = mystery;
        LocalPlayer::logincount = 9;
        LocalPlayer::gameplayedoffline = 31;
        LocalPlayer::gameplayedonline = 4;
        LocalPlayer::haddisplayednamePop = true;
    });
    if (IsSkipped()) return;
    AtHomeOnline();
    // Read after the start and not taken as the 9 from the profile, because starting raises it.
    const int64_t logins = LocalPlayer::logincount;  // the start-up counted this start too
    Click("SettingsButton");
    // The pointer is kept, and the same label is read again after the sign-out.
    auto* label = Find("SignInButton")->GetComponentInChildren<engine::Text>();
    ASSERT_EQ(label->text, "SIGN OUT");
    Click("SignInButton");
    ASSERT_TRUE(FramesUntil(
        [&] {
            // An empty server id is a state between the two accounts, and the old id means nothing
            // has happened yet. Waiting for signingOut to end as well keeps the checks below from
            // seeing a half-finished sign-out.
            return !LocalPlayer::serverID.empty() && LocalPlayer::serverID != std::to_string(ann.id) &&
                   CoreFacebook::instance && !CoreFacebook::instance->signingOut();
        },
        20.0))
        << "no new guest account";
    EXPECT_FALSE(static_cast<bool>(LocalPlayer::isLoggedIn));
    EXPECT_TRUE(LocalPlayer::facebookID.empty());
    EXPECT_NE(LocalPlayer::balance.value(), 123456);
    // The profile started with -2, the social network's picture.
    EXPECT_EQ(LocalPlayer::avatarindex, -1) << "the social picture is gone with the account";
    EXPECT_EQ(label->text, "SIGN IN") << "the settings show the signed-out state";
    EXPECT_TRUE(Showing("FacebookLoginButton"));
    // The retention values, in memory and in the saved profile.
    EXPECT_EQ(LocalPlayer::lastBouns, bonus);
    EXPECT_EQ(LocalPlayer::spinwheeltime, spin);
    EXPECT_EQ(LocalPlayer::mystrytime, mystery);
    EXPECT_EQ(LocalPlayer::logincount, logins);
    EXPECT_EQ(LocalPlayer::gameplayedoffline, 31);
    EXPECT_EQ(LocalPlayer::gameplayedonline, 4);
    EXPECT_TRUE(LocalPlayer::haddisplayednamePop);
    EXPECT_TRUE(engine::PlayerPrefs::GetString(CoreFacebook::kAccessTokenPref, "").empty());
    // Registering the new guest must not leave Ann's key in the profile, or later calls would go
    // out under her account.
    EXPECT_NE(engine::PlayerPrefs::GetString(CoreWebAPI::kAccountKeyPref, ""), ann.key);
    // The old account holds the figures of the moment of signing out.
    auto old =
        json::FromJson<webapi::OtherPlayerHeader>(Call("GET", "otherplayer/7/" + std::to_string(ann.id), "", "").body);
    ASSERT_TRUE(old);
    // Signing out leaves the account on the server; Join had put 10000 there, so this balance came
    // from the game.
    EXPECT_EQ(old->payload.balance, "123456");
}

}  // namespace
}  // namespace sicbo::testing
