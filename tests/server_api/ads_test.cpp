// The house ads of the web API on every backend: a creative per unit, its picture, and the
// counts of what became of each view, which move forward once per stage and mint nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "api_fixture.h"
#include "common/settings.h"

namespace sicbo::testing {
namespace {

using json::Json;

// The explicit length of 8 takes just the PNG signature bytes, and "picture" follows as plain
// text. The result starts like a PNG but holds no image data, so the tests that accept it rely on
// the server not decoding pictures.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";

// Each promotion carries its index in its title and store link, so a test can tell which one was
// served. With 0 promotions the units still exist but have nothing to show, which the no-fill test
// uses.
server::HouseAdsOptions TwoUnits(size_t promotions) {
    server::HouseAdsOptions o;
    o.units = {{"house-rewarded-1", "rewarded"}, {"house-interstitial-1", "interstitial"}};
    for (size_t i = 0; i < promotions; ++i) {
        o.promotions.push_back(
            {"Promotion " + std::to_string(i), "https://store.example.invalid/apps/" + std::to_string(i), kPng});
    }
    return o;
}

class Ads : public ApiTest {
protected:
    void SetUp() override {
        // The ads must be set before the base SetUp, because that starts the server and the server
        // takes its configuration at that moment. A later change needs RestartServer().
        ads = TwoUnits(2);
        ApiTest::SetUp();
    }
    // Asking for a creative is itself what raises the unit's served count, so a test that compares
    // counts must allow for each call made here.
    std::string Serve(const std::string& unit) {
        auto reply = CallJson("GET", "/ads/7/" + unit);
        return reply["payload"]["view"].get<std::string>();
    }
    // Returns the raw reply instead of going through CallJson, since the tests expect refusals
    // such as 409 here. No key is sent: the view's token is all an event needs.
    server::FetchResult Event(const std::string& view, const std::string& event) {
        return Call("POST", "/adevent", Json{{"view", view}, {"event", event}}.dump());
    }
    Json Counts() { return CallJson("GET", "/operator/adcounts", "", operatorKey)["payload"]; }
    // A unit that was not served may have no row at all, so a zero row stands in for it. That row
    // has no "format", which is enough for FiguresOf() but not for a check of the whole row.
    Json CountsOf(const std::string& unit) {
        for (const auto& row : Counts()) {
            if (row["unit"] == unit) return row;
        }
        return Json{{"unit", unit}, {"served", 0}, {"impressions", 0}, {"completions", 0}, {"rewards", 0}};
    }
    static Json Figures(int64_t served, int64_t impressions, int64_t completions, int64_t rewards) {
        return Json{
            {"served", served}, {"impressions", impressions}, {"completions", completions}, {"rewards", rewards}};
    }
    // Rebuilds the row from its four counts alone, so a comparison with Figures() ignores the unit
    // and format fields.
    static Json FiguresOf(const Json& row) {
        return Figures(row["served"].get<int64_t>(), row["impressions"].get<int64_t>(),
                       row["completions"].get<int64_t>(), row["rewards"].get<int64_t>());
    }
};

TEST_P(Ads, ACreativeComesWithItsPictureAndTheUnitsPromotionsTakeTurns) {
    // The two requests go to different units. The first must get Promotion 0 and the second
    // Promotion 1, so the second unit does not start again from the first promotion.
    auto first = CallJson("GET", "/ads/7/house-rewarded-1");
    ASSERT_TRUE(first["success"].get<bool>());
    const auto& ad = first["payload"];
    EXPECT_EQ(ad["unit"], "house-rewarded-1");
    EXPECT_EQ(ad["format"], "rewarded");
    EXPECT_EQ(ad["title"], "Promotion 0");
    EXPECT_EQ(ad["store"], "https://store.example.invalid/apps/0");
    // The token's length matters to the event handler as well: the refusal test gets 400 for a
    // three-character view and 404 for an unknown one of 64 characters.
    EXPECT_EQ(ad["view"].get<std::string>().size(), 64u);
    // The picture comes as a path without its leading slash, so one is added before it can be
    // requested.
    auto picture = Call("GET", "/" + ad["picture"].get<std::string>());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.body, kPng);
    EXPECT_EQ(picture.headers["content-type"], "image/png");

    auto second = CallJson("GET", "/ads/7/house-interstitial-1")["payload"];
    EXPECT_EQ(second["format"], "interstitial");
    EXPECT_EQ(second["title"], "Promotion 1");
    EXPECT_NE(second["view"], ad["view"]);
}

TEST_P(Ads, EachStageOfAViewCountsOnceAndNoChipsMove) {
    const Player p = Register();
    Upload(p, Session("Ann", 1234));
    // Taken after the upload, so only ad traffic lies between the two snapshots. Any change of a
    // balance or any added ledger entry would show at the end.
    const std::string before = Snapshot();

    const std::string view = Serve("house-rewarded-1");
    // Serving alone moves only the first figure. The impression has to be reported by an event of
    // its own.
    EXPECT_EQ(FiguresOf(CountsOf("house-rewarded-1")), Figures(1, 0, 0, 0));
    EXPECT_EQ(Event(view, "impression").status, 200);
    EXPECT_EQ(Event(view, "impression").status, 409);
    EXPECT_EQ(Event(view, "completion").status, 200);
    EXPECT_EQ(Event(view, "reward").status, 200);
    // A repeated completion or reward changes nothing.
    EXPECT_EQ(Event(view, "completion").status, 409);
    EXPECT_EQ(Event(view, "reward").status, 409);
    // Three events were accepted and three repeats were refused with 409, so each figure stands at
    // 1 and not at 2.
    EXPECT_EQ(FiguresOf(CountsOf("house-rewarded-1")), Figures(1, 1, 1, 1));

    // An interstitial closed after its skip: shown and completed, never rewarded.
    const std::string shown = Serve("house-interstitial-1");
    EXPECT_EQ(Event(shown, "impression").status, 200);
    EXPECT_EQ(Event(shown, "completion").status, 200);
    EXPECT_EQ(FiguresOf(CountsOf("house-interstitial-1")), Figures(1, 1, 1, 0));
    // The interstitial's row comes first although the rewarded unit was served first, so the rows
    // are not in the order of serving.
    EXPECT_EQ(Counts()[0]["format"], "interstitial");
    EXPECT_EQ(Snapshot(), before);
}

TEST_P(Ads, BadRequestsAreRefusedAndCountNothing) {
    // The two views are left at different stages on purpose. The rewarded one has no event yet, so
    // its completion and reward are out of order (409). The interstitial is already completed, so
    // its refused reward (400) is about the format and not about a skipped stage.
    const std::string rewarded = Serve("house-rewarded-1");
    const std::string interstitial = Serve("house-interstitial-1");
    ASSERT_EQ(Event(interstitial, "impression").status, 200);
    ASSERT_EQ(Event(interstitial, "completion").status, 200);
    // Read after the setup events, so that only the bad requests below can make a difference.
    const Json before = Counts();
    struct Case {
        const char* name;
        const char* method;
        std::string target, body, key;
        int status;
    };
    const std::string longUnit(65, 'u');
    // The statuses tell the kinds of refusal apart: 400 for malformed input, 404 for a well-formed
    // name that does not exist, 409 for a stage out of order, 401 for a missing or wrong operator
    // key. With two promotions the pictures are 0 and 1, so picture 2 is the first past the end.
    const std::vector<Case> cases = {
        {"unit with a slash", "GET", "/ads/7/house%2Frewarded", "", "", 400},
        {"unit with a quote", "GET", "/ads/7/house'1", "", "", 400},
        {"unit of 65 bytes", "GET", "/ads/7/" + longUnit, "", "", 400},
        {"unknown unit", "GET", "/ads/7/house-banner-9", "", "", 404},
        {"picture not a number", "GET", "/adpicture/7/x1", "", "", 400},
        {"picture past the end", "GET", "/adpicture/7/2", "", "", 404},
        {"not JSON", "POST", "/adevent", "{", "", 400},
        {"no event", "POST", "/adevent", Json{{"view", rewarded}}.dump(), "", 400},
        {"view of the wrong length", "POST", "/adevent", Json{{"view", "abc"}, {"event", "impression"}}.dump(), "",
         400},
        {"unknown view", "POST", "/adevent", Json{{"view", std::string(64, 'f')}, {"event", "impression"}}.dump(), "",
         404},
        {"unknown event", "POST", "/adevent", Json{{"view", rewarded}, {"event", "click"}}.dump(), "", 400},
        {"completion before the impression", "POST", "/adevent",
         Json{{"view", rewarded}, {"event", "completion"}}.dump(), "", 409},
        {"reward before the completion", "POST", "/adevent", Json{{"view", rewarded}, {"event", "reward"}}.dump(), "",
         409},
        {"reward of an interstitial", "POST", "/adevent", Json{{"view", interstitial}, {"event", "reward"}}.dump(), "",
         400},
        {"counts without the operator key", "GET", "/operator/adcounts", "", "", 401},
        {"counts with a player's guess", "GET", "/operator/adcounts", "", "guess", 401},
    };
    for (const auto& c : cases) {
        auto r = Call(c.method, c.target, c.body, c.key);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        auto body = json::Parse(r.body);
        EXPECT_TRUE(body && body->is_object() && (*body)["success"] == false) << c.name;
    }
    // Compared once after the whole table, so a failure here says that some case counted but not
    // which one.
    EXPECT_EQ(Counts(), before);
}

TEST_P(Ads, NoPromotionIsNoFillAndStoresNoView) {
    ads = TwoUnits(0);
    // SetUp has already started a server with two promotions, so the emptied list takes effect
    // only through a restart.
    RestartServer();
    auto r = Call("GET", "/ads/7/house-rewarded-1");
    EXPECT_EQ(r.status, 404);
    EXPECT_NE(r.body.find("no fill"), std::string::npos);
    // An empty list, not a row of zeros: a request that found no promotion must not leave a view
    // behind.
    EXPECT_TRUE(Counts().empty());
}

TEST_P(Ads, ServingIsPacedPerAddress) {
    // With these numbers two requests pass and the third, sent right after them, gets 429. All
    // requests of the fixture come from one address, so they share one allowance.
    adRequests = server::RateLimit{2, 0.001};
    RestartServer();
    Serve("house-rewarded-1");
    Serve("house-rewarded-1");
    auto r = Call("GET", "/ads/7/house-rewarded-1");
    EXPECT_EQ(r.status, 429);
    // The refused third request must not count as served, so the figure stays at 2.
    EXPECT_EQ(FiguresOf(CountsOf("house-rewarded-1")), Figures(2, 0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Backends, Ads, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

// The settings' units and promotions: what does not pass is left out.
TEST(AdSettings, UnitsAndPromotionsOutsideTheirBoundsAreLeftOut) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("sicbo-ads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the settings are read. Binary mode keeps the line-end bytes inside the PNG signature as
        // they are.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    };
    write("good.png", kPng);
    // Starts with a valid signature and is 15 bytes over the limit (8 of signature and 7 of text),
    // so its size is the only reason to drop it.
    write("big.png", kPng + std::string(server::kMaxAdPictureBytes, 'x'));
    write("text.png", "not a picture");
    Settings s;
    s.Set("links.siblingApps", Json{{"roulette", "https://store.example.invalid/apps/roulette"}});
    // Only the first unit may pass. The others fail by a space in the name, a name of 65 bytes,
    // and a format that is neither of the two known ones.
    s.Set("server.api.ads.units", Json{{"good_unit-1", "rewarded"},
                                       {"bad unit", "rewarded"},
                                       {std::string(65, 'u'), "interstitial"},
                                       {"banner", "banner"}});
    const std::string longTitle(server::kMaxAdTitleChars + 1, 't');
    // The first entry is good and each later one breaks a single rule, so none can hide behind
    // another's fault. In the broken title, C3 opens a two-byte UTF-8 sequence that 28 cannot
    // continue.
    s.Set("server.api.ads.promotions",
          Json::array({
              {{"title", "Roulette"}, {"store", "roulette"}, {"picture", "good.png"}},
              {{"title", longTitle}, {"store", "roulette"}, {"picture", "good.png"}},
              {{"title", "\xC3\x28 broken"}, {"store", "roulette"}, {"picture", "good.png"}},
              {{"title", ""}, {"store", "roulette"}, {"picture", "good.png"}},
              {{"title", "Big"}, {"store", "roulette"}, {"picture", "big.png"}},
              {{"title", "Text"}, {"store", "roulette"}, {"picture", "text.png"}},
              {{"title", "Missing"}, {"store", "roulette"}, {"picture", "missing.png"}},
              {{"title", "Script"}, {"store", "javascript:alert(1)"}, {"picture", "good.png"}},
          }));
    auto o = server::HouseAdsFromSettings(s, dir.string());
    // Removed before the assertions, because a failing ASSERT returns at once and would leave the
    // directory behind. The picture check below therefore also shows that the bytes were loaded
    // and not just the path kept.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(o.units.size(), 1u);
    EXPECT_EQ(o.units.begin()->first, "good_unit-1");
    ASSERT_EQ(o.promotions.size(), 1u);
    EXPECT_EQ(o.promotions[0].title, "Roulette");
    // The promotion named only "roulette"; the link comes from links.siblingApps.
    EXPECT_EQ(o.promotions[0].store, "https://store.example.invalid/apps/roulette");
    EXPECT_EQ(o.promotions[0].picture, kPng);
}

// The promotions the game ships with pass their own bounds.
TEST(AdSettings, TheShippedPromotionsAllLoad) {
    Settings s;
    ASSERT_TRUE(s.Load(Settings::DefaultPath()));
    // Picture names are looked up relative to the directory of the settings file, so that
    // directory is passed along.
    auto o = server::HouseAdsFromSettings(s, std::filesystem::path(Settings::DefaultPath()).parent_path().string());
    EXPECT_EQ(o.units.size(), 2u);
    // The loader drops bad entries without failing, so only comparing the counts reveals a shipped
    // promotion that was left out.
    EXPECT_EQ(o.promotions.size(), s.Get("server.api.ads.promotions").size());
}

}  // namespace
}  // namespace sicbo::testing
